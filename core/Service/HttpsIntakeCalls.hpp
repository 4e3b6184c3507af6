#pragma once

#include "core/Service/HttpsRequests.hpp"
#include "core/Service/IntakeService.hpp"

namespace tallowmere {

// The HTTPS calls of the usage setting, usage events and crash reports, one request each through the client's shared
// request step.
class HttpsIntakeCalls final : public IntakeService {
 public:
  explicit HttpsIntakeCalls(HttpsRequests& https) : https_(https) {}

  ServiceResult<bool> usageReporting(const std::string& accessToken) override;
  ServiceResult<bool> setUsageReporting(const std::string& accessToken, bool on) override;
  ServiceResult<EventsAnswer> sendEvents(const std::optional<std::string>& accessToken,
                                         const EventBatch& batch) override;
  ServiceResult<DiagnosticsAnswer> postDiagnostics(const CrashReport& report,
                                                   const std::optional<std::string>& accessToken) override;

 private:
  HttpsRequests& https_;
};

}  // namespace tallowmere
