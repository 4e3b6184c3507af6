#pragma once

#include <string>

#include "base/UUID.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesReportRecords.hpp"

namespace tallowmere {

// What the reports desk (`RulesReportDesk`) is lent besides the gate: the reports' tables, where
// their uploads and reads are addressed, the reading gate and the views of one report, and the
// account's settings (whether it gets report e-mails). Everything but the settings with the gate's
// lock held.
class ReportDeskHost {
 public:
  virtual RulesReportTables& reportTables() = 0;
  // Where report uploads and reads are addressed ("https://reports.double.invalid/", or the front's).
  virtual const std::string& reportBase() const = 0;
  // The report under the id when it is the caller's, after the gate of the report reads.
  virtual ServiceResult<RulesReport*> ownReport(const std::string& accessToken, const base::UUID& reportID) = 0;
  virtual ServiceResult<base::UUID> reportReader(const std::string& accessToken) = 0;
  virtual ReportCreated created(RulesReport& report) = 0;
  virtual ReportSummary summary(const RulesReport& report) const = 0;
  virtual ReportDetail detail(const RulesReport& report) = 0;
  // Both settings of the caller's account, as the accounts desk reads them; takes the lock.
  virtual ServiceResult<RulesAccounts::AccountSettings> accountSettings(const std::string& accessToken) = 0;

 protected:
  ~ReportDeskHost() = default;
};

}  // namespace tallowmere
