#pragma once

#include <vector>

#include "base/Bytes.hpp"
#include "core/Service/IntakeService.hpp"
#include "core/ServiceRules/IntakeDeskHost.hpp"
#include "core/ServiceRules/RulesPart.hpp"

namespace tallowmere {

// What the double's intake took in: usage events and crash reports, and the bodies sent.
class RulesIntake final : public RulesPart, public IntakeService {
 public:
  RulesIntake(RulesGate& gate, IntakeDeskHost& host) : RulesPart(gate), host_(host) {}

  // The service's calls: the account's usage setting, usage events and crash reports.
  ServiceResult<bool> usageReporting(const std::string& accessToken) override;
  ServiceResult<bool> setUsageReporting(const std::string& accessToken, bool on) override;
  ServiceResult<EventsAnswer> sendEvents(const std::optional<std::string>& accessToken,
                                         const EventBatch& batch) override;
  ServiceResult<DiagnosticsAnswer> postDiagnostics(const CrashReport& report,
                                                   const std::optional<std::string>& accessToken) override;

  std::vector<marlowgate::JSONObject> storedEvents() const;
  std::vector<base::Bytes> sentEventBodies() const;
  std::vector<CrashReport> storedCrashReports() const;
  std::vector<base::Bytes> sentDiagnosticsBodies() const;

 private:
  IntakeDeskHost& host_;
};

}  // namespace tallowmere
