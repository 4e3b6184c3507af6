#pragma once

#include <optional>
#include <string>

#include "core/Diagnostics/CrashReport.hpp"
#include "core/Service/ServicePart.hpp"
#include "core/Service/ServiceReports.hpp"
#include "core/Service/ServiceResult.hpp"

namespace tallowmere {

// What the service takes in beside the records: the account's usage setting, usage events and
// crash reports.
// Every call keeps `ServicePart`'s rules.
class IntakeService : public ServicePart {
 public:
  [[nodiscard]] virtual ServiceResult<bool> usageReporting(const std::string& accessToken);
  [[nodiscard]] virtual ServiceResult<bool> setUsageReporting(const std::string& accessToken, bool on);
  [[nodiscard]] virtual ServiceResult<EventsAnswer> sendEvents(const std::optional<std::string>& accessToken,
                                                               const EventBatch& batch);
  [[nodiscard]] virtual ServiceResult<DiagnosticsAnswer> postDiagnostics(const CrashReport& report,
                                                                         const std::optional<std::string>& accessToken);
};

}  // namespace tallowmere
