#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace tallowmere {

// The allowance a transcription reply of the maker's service reports in its header
// "X-Tallowmere-Allowance": the seconds used in the current period, a slash, the seconds allowed
// ("90/600").
struct AllowanceHeader {
  static constexpr const char* name = "X-Tallowmere-Allowance";

  std::int64_t usedSeconds = 0;
  std::int64_t capSeconds = 0;

  // The header among a reply's headers (its name compared ignoring case), or nothing when it is
  // absent or malformed: exactly two whole decimal numbers, neither negative, around one or more
  // slashes, spaces and tabs around them allowed.
  static std::optional<AllowanceHeader> read(const std::map<std::string, std::string>& headers);

  bool operator==(const AllowanceHeader&) const = default;
};

}  // namespace tallowmere
