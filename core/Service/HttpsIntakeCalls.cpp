// The intake calls of the HTTPS client: the usage setting, usage events and crash reports.

#include "core/Service/HttpsIntakeCalls.hpp"
#include "core/Service/ReportsWire.hpp"

namespace tallowmere {

ServiceResult<bool> HttpsIntakeCalls::usageReporting(const std::string& accessToken) {
  return https_.call<bool>("GET", "v1/account/settings", std::nullopt, accessToken, Wire::accountSettingsAnswer);
}

// The returned value is read from the answer, not copied from `on`, so the caller should keep the
// result as the setting.
ServiceResult<bool> HttpsIntakeCalls::setUsageReporting(const std::string& accessToken, bool on) {
  return https_.call<bool>("PUT", "v1/account/settings", Wire::accountSettings(on), accessToken,
                           Wire::accountSettingsAnswer);
}

// Without an access token the request still goes out, just with no Authorization header.
ServiceResult<EventsAnswer> HttpsIntakeCalls::sendEvents(const std::optional<std::string>& accessToken,
                                                         const EventBatch& batch) {
  return https_.call<EventsAnswer>("POST", "v1/events", Wire::eventsBody(batch), accessToken, Wire::eventsAnswer);
}

ServiceResult<DiagnosticsAnswer> HttpsIntakeCalls::postDiagnostics(const CrashReport& report,
                                                                   const std::optional<std::string>& accessToken) {
  // The body has to be checked before it is passed on: the request step takes an optional body,
  // and an empty one would go out as a POST with none. The caller sees that failure as
  // unreachable, the same as a lost connection.
  auto body = Wire::diagnosticsBody(report);
  if (!body) return serviceUnreachable();  // never sent without its report
  return https_.call<DiagnosticsAnswer>("POST", "v1/diagnostics", *body, accessToken, Wire::diagnosticsAnswer);
}

}  // namespace tallowmere
