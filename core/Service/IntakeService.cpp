/*
 * Gives each intake call a default that answers unreachable and ignores its arguments, so an
 * implementation that overrides only some of them fails the others like a lost connection.
 */
#include "core/Service/IntakeService.hpp"

namespace tallowmere {

ServiceResult<bool> IntakeService::usageReporting(const std::string&) { return serviceUnreachable(); }
ServiceResult<bool> IntakeService::setUsageReporting(const std::string&, bool) { return serviceUnreachable(); }
ServiceResult<EventsAnswer> IntakeService::sendEvents(const std::optional<std::string>&, const EventBatch&) {
  return serviceUnreachable();
}
ServiceResult<DiagnosticsAnswer> IntakeService::postDiagnostics(const CrashReport&, const std::optional<std::string>&) {
  return serviceUnreachable();
}

}  // namespace tallowmere
