#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "packages/formats/CodingDeclarations.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

struct KeptCrashReport;

// One crash, hang or main-thread stall as it is kept on disk and sent to the service. Only the
// stripping rules (CrashReportStripper) make one, and they copy nothing but identifiers, cleaned
// version texts, a few codes and call stacks reduced to binary names, build ids and offsets.
struct CrashReport {
  enum class Kind { crash, hang, stall };

  struct Frame {
    std::string binaryName;   // a plain file name, 1 to 64 characters
    std::string binaryUUID;   // upper-case UUID text
    std::int64_t offset = 0;  // into the binary's text segment
    std::optional<std::int64_t> address;
    std::optional<std::int64_t> sampleCount;
    std::vector<Frame> subFrames;

    static std::vector<std::string> fieldPaths();
    bool operator==(const Frame&) const = default;
  };

  struct Thread {
    bool attributed = false;
    std::vector<Frame> frames;

    bool operator==(const Thread&) const = default;
  };

  base::UUID reportID;
  base::UUID installID;
  std::optional<base::UUID> accountID;
  marlowgate::Timestamp occurredAt;
  std::string appVersion;
  std::int64_t build = 0;
  std::string channel;  // "release" or "beta"
  std::string osVersion;
  std::string platform;  // "linux"
  Kind kind = Kind::crash;
  std::optional<std::int64_t> exceptionType;
  std::optional<std::int64_t> exceptionCode;
  std::optional<std::int64_t> signal;
  std::optional<std::string> terminationReason;
  std::optional<double> hangSeconds;
  std::vector<Thread> stacks;

  const base::UUID& id() const { return reportID; }

  // The stored document: "crash-report", version 1, no upgrade steps.
  static const marlowgate::FileKind<KeptCrashReport>& documentKind();
  // The documented paths of the stored and sent form, each beginning with "report.".
  static std::vector<std::string> fieldPaths();

  bool operator==(const CrashReport&) const = default;
};

// The stored document holds the report under "report", beside the envelope.
struct KeptCrashReport {
  CrashReport report;
  bool operator==(const KeptCrashReport&) const = default;
};

void decode(marlowgate::ObjectReader& in, CrashReport::Frame& frame);
void encode(marlowgate::ObjectWriter& out, const CrashReport::Frame& frame);
void decode(marlowgate::ObjectReader& in, CrashReport::Thread& thread);
void encode(marlowgate::ObjectWriter& out, const CrashReport::Thread& thread);
void decode(marlowgate::ObjectReader& in, CrashReport& report);
void encode(marlowgate::ObjectWriter& out, const CrashReport& report);
void decode(marlowgate::ObjectReader& in, KeptCrashReport& kept);
void encode(marlowgate::ObjectWriter& out, const KeptCrashReport& kept);

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::CrashReport::Kind> {
  static constexpr std::array<std::pair<tallowmere::CrashReport::Kind, std::string_view>, 3> cases{
      {{tallowmere::CrashReport::Kind::crash, "crash"},
       {tallowmere::CrashReport::Kind::hang, "hang"},
       {tallowmere::CrashReport::Kind::stall, "stall"}}};
};
