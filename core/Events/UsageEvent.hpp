#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "packages/logging/LogName.hpp"

namespace tallowmere {

using EventValue = std::variant<bool, std::int64_t, double, std::string>;

// One usage event: its snake_case name and its properties. The program's own events and the
// events the maker's applications share are both made here. The name is written in the source,
// so it can also be logged as a word.
struct UsageEvent {
  marlowgate::LogToken nameLiteral{"unnamed"};
  std::map<std::string, EventValue> properties;

  static UsageEvent usageReportingTurnedOff() { return {"usage_reporting_turned_off", {}}; }
  static UsageEvent termsAccepted(std::int64_t termsVersion, std::int64_t policyVersion) {
    return {"terms_accepted", {{"termsVersion", termsVersion}, {"policyVersion", policyVersion}}};
  }
  static UsageEvent accountCreated(std::string method) { return {"account_created", {{"method", std::move(method)}}}; }
  static UsageEvent exportCompleted(std::string format, std::optional<bool> withRecording) {
    UsageEvent event{"export_completed", {{"format", std::move(format)}}};
    if (withRecording) event.properties.emplace("withRecording", *withRecording);
    return event;
  }

  bool operator==(const UsageEvent&) const = default;
};

}  // namespace tallowmere
