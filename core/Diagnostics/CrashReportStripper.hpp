#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/UUID.hpp"
#include "core/Diagnostics/CrashReport.hpp"
#include "packages/formats/Timestamp.hpp"

namespace marlowgate {
class JSONValue;
}

namespace tallowmere {

// What may leave this computer of a crash, a hang or a stall. A payload (the JSON the crash
// collector makes of a capture) is read through an allow-list: only the facts named here are
// copied, the running program's facts come from the caller's context, and everything else of the
// payload (its own version texts included) is dropped. Pure functions, callable from any thread.
namespace CrashReportStripper {

// The running program's facts that every report carries.
struct Context {
  base::UUID installID;
  std::optional<base::UUID> accountID;
  std::string appVersion;
  std::string build;    // a diagnostic of any other build is never kept
  std::string channel;  // "beta", else the report says "release"
  std::string osVersion;
  marlowgate::Timestamp occurredAt;
  std::set<std::string> ownBinaryNames;  // the program's own files; kept in frames even with spaces
  std::function<base::UUID()> makeID;    // a random id per report when not given
};

inline constexpr int mostThreads = 64;
inline constexpr int mostFramesPerThread = 512;  // over every nesting level
inline constexpr int deepest = 256;              // root frames are level 1
inline constexpr double shortestHang = 2.0;
// The program's own executable, whatever the folder it was installed in.
std::set<std::string> defaultOwnBinaryNames();

// The payload was not a JSON object.
struct Unreadable {
  bool operator==(const Unreadable&) const = default;
};

// Crash reports first, then hang reports, each group in payload order.
[[nodiscard]] std::expected<std::vector<CrashReport>, Unreadable> reports(std::string_view payloadJSON,
                                                                          const Context& context);
// A stall report for a stall of at least two seconds; none for a shorter or non-finite length.
std::optional<CrashReport> stallReport(double seconds, const Context& context);

// The steps, open for their own tests.
std::string versionText(std::string_view text);
std::optional<std::int64_t> whole(const marlowgate::JSONValue* value);
std::optional<std::string> terminationReason(const marlowgate::JSONValue* value);
std::optional<double> hangSeconds(const marlowgate::JSONValue* value);
std::vector<CrashReport::Thread> stacks(const marlowgate::JSONValue* callStackTree, const Context& context);

}  // namespace CrashReportStripper
}  // namespace tallowmere
