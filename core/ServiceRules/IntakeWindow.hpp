#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "core/ServiceRules/RulesRecords.hpp"

namespace tallowmere {

// The intake taken within the last hour (usage events, crash reports, problem reports and their
// attachments, which need no account or are sent before one is known): when each request came,
// by the address it came from and in all, so that one address cannot fill the service's disk and
// many cannot together. Held in memory only: a start begins a fresh hour.
struct IntakeWindow {
  static constexpr std::int64_t windowSeconds = 3600;
  static constexpr std::size_t perAddress = 240;  // a computer sends a few an hour
  static constexpr std::size_t inAll = 2400;

  std::map<std::string, std::deque<RulesMoment>> byAddress;
  std::deque<RulesMoment> all;
  // The bounds of this window; another count of requests (web hand-overs redeemed) sets its own.
  std::size_t addressLimit = perAddress;
  std::size_t allLimit = inAll;
  bool operator==(const IntakeWindow&) const = default;

  // Counts a request from the address at `now` and answers nothing, or refuses it: the whole
  // seconds until the address (or the service) may send again. A call in process (no address) is
  // not counted.
  std::optional<std::int64_t> admit(const std::string& address, RulesMoment now);
};

}  // namespace tallowmere
