#pragma once

#include <optional>
#include <string>

#include "core/Diagnostics/CrashReport.hpp"
#include "core/Service/ServiceReports.hpp"
#include "core/Service/ServiceResult.hpp"

namespace tallowmere {

// What the service takes in beside the records: the account's usage setting, usage events and
// crash reports.
//
// Every call blocks its caller until answered, keeps no state, never retries and never refreshes a
// token; any number may be in flight at once. A token argument is the access token of a signed-in
// call. A call an implementation does not carry answers `ServiceUnreachable` at once.
class IntakeService {
 public:
  IntakeService() = default;
  IntakeService(const IntakeService&) = delete;
  IntakeService& operator=(const IntakeService&) = delete;
  virtual ~IntakeService() = default;

  [[nodiscard]] virtual ServiceResult<bool> usageReporting(const std::string& accessToken);
  [[nodiscard]] virtual ServiceResult<bool> setUsageReporting(const std::string& accessToken, bool on);
  [[nodiscard]] virtual ServiceResult<EventsAnswer> sendEvents(const std::optional<std::string>& accessToken,
                                                               const EventBatch& batch);
  [[nodiscard]] virtual ServiceResult<DiagnosticsAnswer> postDiagnostics(const CrashReport& report,
                                                                         const std::optional<std::string>& accessToken);
};

}  // namespace tallowmere
