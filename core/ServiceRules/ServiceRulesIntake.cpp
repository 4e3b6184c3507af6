// The double's remote configuration, the account's usage setting, and the intake of usage events
// and crash reports.

#include <algorithm>
#include <mutex>

#include "base/Overloaded.hpp"
#include "core/Service/ReportsWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/RequestPeer.hpp"
#include "core/ServiceRules/ServiceRules.hpp"

namespace tallowmere {

namespace {

// Serves the remote configuration, reads and sets an account's usage setting, and takes in usage
// events and crash reports. Both intakes go the same way: the encoded body comes from the gate,
// then under the lock come the size limit, the rate window, the account if a token was sent, and
// the storing. They share one `intakeWindow`, so events and crash reports of one peer draw on the
// same allowance. The setting that `setUsageReporting` writes decides in both what is kept.
std::string fakeServiceEventText(const marlowgate::JSONObject& event, const std::string& key) {
  auto member = event.find(key);
  if (member == event.end() || !member->second.string()) return {};
  return *member->second.string();
}

}  // namespace

ServiceResult<ConfigurationAnswer> ServiceRules::configuration(const std::optional<std::string>& entityTag) {
  if (auto logged = take("GET", "/v1/configuration", std::nullopt); !logged) return std::unexpected(logged.error());
  std::lock_guard held(lock_);
  const auto served = knobs_->servedConfiguration();
  // Asked before the tag is compared: with nothing published, even a caller that sends a tag hears
  // so.
  if (!served) return ConfigurationNotPublished{};
  if (entityTag && *entityTag == served->version) return ConfigurationNotModified{};
  return ConfigurationEnvelope{served->envelope};
}

ServiceResult<bool> RulesIntake::usageReporting(const std::string& accessToken) {
  if (auto logged = gate_.take("GET", "/v1/account/settings", std::nullopt); !logged)
    return std::unexpected(logged.error());
  return gate_.underLockAsAccount(accessToken, true, [&](AccountRules::Found& found) -> ServiceResult<bool> {
    return found.account->usageReporting;
  });
}

ServiceResult<bool> RulesIntake::setUsageReporting(const std::string& accessToken, bool on) {
  if (auto logged = gate_.take("PUT", "/v1/account/settings", Wire::accountSettings(on)); !logged)
    return std::unexpected(logged.error());
  return gate_.underLockAsAccount(accessToken, true, [&](AccountRules::Found& found) -> ServiceResult<bool> {
    found.account->usageReporting = on;
    return on;
  });
}

ServiceResult<EventsAnswer> RulesIntake::sendEvents(const std::optional<std::string>& accessToken,
                                                    const EventBatch& batch) {
  auto body = gate_.takeBody("POST", "/v1/events", Wire::eventsBody(batch));
  if (!body) return std::unexpected(body.error());
  std::lock_guard held(gate_.lock());
  // A body of exactly the limit passes. The check stands before the window, so a body that is too
  // large uses none of the peer's allowance.
  if (body->size() > ServiceRules::eventsBodyLimit) return rulesRefusal(413, "FST_ERR_CTP_BODY_TOO_LARGE");
  // Keyed by peer and asked before the token, so senders without an account are limited too. A
  // value means refused, and says how long to wait.
  if (const auto wait = host_.reportTables().intakeWindow.admit(RequestPeer::current(), gate_.now()))
    return rulesRefusal(429, "events.rate_limited", *wait);
  // Stays empty without a token, which the answer passes on; the loop below then stores events as
  // if reporting were on.
  std::optional<bool> setting;
  if (accessToken) {
    auto found = gate_.rules().account(*accessToken, true);
    if (!found) return std::unexpected(found.error());
    setting = found->account->usageReporting;
  }

  EventsReject rejecting;
  bool answerNothing = false;
  std::optional<ServiceError> refused;
  std::visit(base::Overloaded{
                 [&](const EventsRefuse& refuse) {
                   // A scripted 503 reaches the caller as an unreachable service, while a scripted
                   // 400 keeps its status, code and wait.
                   refused = refuse.status >= 500
                                 ? ServiceError(ServiceUnreachable{})
                                 : ServiceError(ServiceRefused{refuse.status, refuse.code, refuse.retryAfter});
                 },
                 [&](const EventsReject& reject) { rejecting = reject; },
                 [&](const EventsStore&) {},
                 [&](const EventsAnswerNothing&) { answerNothing = true; },
             },
             gate_.ruleKnobs().eventsScript());
  if (refused) return std::unexpected(*refused);
  EventsAnswer answer;
  answer.usageReporting = setting;
  // The account's setting is still answered, but no event is listed or stored.
  if (answerNothing) return answer;

  for (const auto& event : batch.events) {
    const std::string name = fakeServiceEventText(event, "name");
    // An event whose id cannot be read appears in neither list of the answer, though it may still
    // be stored.
    const auto eventID = Wire::id(fakeServiceEventText(event, "eventID"));
    if (rejecting.names.contains(name)) {
      if (eventID) answer.rejected.push_back({*eventID, rejecting.reason});
      continue;
    }
    // Accepted does not mean kept: with reporting off, the id is listed here while the event
    // itself is dropped below.
    if (eventID) answer.accepted.push_back(*eventID);
    // An account that turned usage reporting off keeps only the event that records turning it off.
    if (setting.value_or(true) || name == "usage_reporting_turned_off")
      host_.accountTables().storedEvents.push_back(event);
  }
  return answer;
}

ServiceResult<DiagnosticsAnswer> RulesIntake::postDiagnostics(const CrashReport& report,
                                                              const std::optional<std::string>& accessToken) {
  auto body = gate_.takeBody("POST", "/v1/diagnostics", Wire::diagnosticsBody(report));
  if (!body) return std::unexpected(body.error());
  // Outside the lock: the knobs may call the rules back.
  gate_.ruleKnobs().diagnosticsReceived(*body);

  std::lock_guard held(gate_.lock());
  if (body->size() > ServiceRules::diagnosticsBodyLimit) return rulesRefusal(413, "diagnostics.request_too_large");
  if (const auto wait = host_.reportTables().intakeWindow.admit(RequestPeer::current(), gate_.now()))
    return rulesRefusal(429, "diagnostics.rate_limited", *wait);
  // The scripted refusal follows the limits above, and as with events a status of 500 or more
  // turns into an unreachable service.
  if (const auto refusal = gate_.ruleKnobs().diagnosticsRefusal()) {
    if (refusal->status >= 500) return rulesUnreachable();
    return rulesRefusal(refusal->status, refusal->code);
  }
  // The encoder leaves "/" unescaped, so any path or address left in the report shows here.
  if (std::ranges::find(*body, static_cast<std::uint8_t>('/')) != body->end())
    return rulesRefusal(400, "diagnostics.invalid");
  std::optional<bool> setting;
  if (accessToken) {
    auto found = gate_.rules().account(*accessToken, false);
    if (!found) return std::unexpected(found.error());
    // Reporting turned off is no error: the answer says that nothing was stored and that the
    // setting is off.
    if (!found->account->usageReporting) return DiagnosticsAnswer{false, false};
    setting = true;
  }
  // The search covers the reports of all senders, so a report id is stored once in total. A repeat
  // succeeds but answers that it was not stored.
  const bool repeated = std::ranges::any_of(host_.accountTables().storedCrashReports,
                                            [&](const CrashReport& kept) { return kept.reportID == report.reportID; });
  if (repeated) return DiagnosticsAnswer{false, setting};
  host_.accountTables().storedCrashReports.push_back(report);
  return DiagnosticsAnswer{true, setting};
}

}  // namespace tallowmere
