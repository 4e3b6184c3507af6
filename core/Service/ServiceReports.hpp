#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Diagnostics/CrashReport.hpp"
#include "core/Service/WireFields.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere {

// One delivery of queued usage events. Each event is already in the queue's own JSON form and is
// sent unchanged, in order.
struct EventBatch {
  std::chrono::system_clock::time_point sentAt;
  std::vector<marlowgate::JSONObject> events;
  bool operator==(const EventBatch&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("sentAt", &EventBatch::sentAt),
                                         Wire::wireField("events", &EventBatch::events)};
};

struct RejectedEvent {
  base::UUID eventID;
  std::string reason;
  bool operator==(const RejectedEvent&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("eventID", &RejectedEvent::eventID),
                                         Wire::wireField("reason", &RejectedEvent::reason)};
};

// What the service did with a batch of events; an event whose id does not read is left out.
struct EventsAnswer {
  std::vector<base::UUID> accepted;
  std::vector<RejectedEvent> rejected;
  std::optional<bool> usageReporting;  // the account's switch on the service, when it says
  bool operator==(const EventsAnswer&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("accepted", &EventsAnswer::accepted),
                                         Wire::wireField("rejected", &EventsAnswer::rejected, Wire::leftOutWhenUnread),
                                         Wire::wireField("usageReporting", &EventsAnswer::usageReporting)};
};

// One crash report as sent, in the diagnostics file's own form.
struct DiagnosticsRequest {
  CrashReport report;
  bool operator==(const DiagnosticsRequest&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("report", &DiagnosticsRequest::report, Wire::formatsCoded)};
};

// What the service did with one crash report.
struct DiagnosticsAnswer {
  bool stored = false;
  std::optional<bool> usageReporting;
  bool operator==(const DiagnosticsAnswer&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("stored", &DiagnosticsAnswer::stored),
                                         Wire::wireField("usageReporting", &DiagnosticsAnswer::usageReporting)};
};

// The answers of the remote-configuration call.
struct ConfigurationEnvelope {
  base::Bytes body;  // the signed envelope, unread
  bool operator==(const ConfigurationEnvelope&) const = default;
};
struct ConfigurationNotModified {
  bool operator==(const ConfigurationNotModified&) const = default;
};
struct ConfigurationNotPublished {
  bool operator==(const ConfigurationNotPublished&) const = default;
};
using ConfigurationAnswer = std::variant<ConfigurationEnvelope, ConfigurationNotModified, ConfigurationNotPublished>;

// The signed-in account's transcription allowance for this month.
struct TranscriptionAllowanceAnswer {
  std::int64_t usedSeconds = 0;
  std::int64_t capSeconds = 0;
  std::chrono::system_clock::time_point monthEndsAt;

  static constexpr std::tuple wireFields{Wire::wireField("usedSeconds", &TranscriptionAllowanceAnswer::usedSeconds),
                                         Wire::wireField("capSeconds", &TranscriptionAllowanceAnswer::capSeconds),
                                         Wire::wireField("monthEndsAt", &TranscriptionAllowanceAnswer::monthEndsAt)};

  // The first moment of the calendar month after the one holding `date`, in UTC.
  static std::chrono::system_clock::time_point monthEnd(std::chrono::system_clock::time_point date) {
    using namespace std::chrono;
    year_month_day day{floor<days>(date)};
    auto next = year_month{day.year(), day.month()} + months{1};
    return sys_days{next / 1};
  }

  bool operator==(const TranscriptionAllowanceAnswer&) const = default;
};

// The account's switch for usage reporting, as set and as answered.
struct UsageReportingSetting {
  bool usageReporting = false;
  bool operator==(const UsageReportingSetting&) const = default;
  static constexpr std::tuple wireFields{Wire::wireField("usageReporting", &UsageReportingSetting::usageReporting)};
};

}  // namespace tallowmere
