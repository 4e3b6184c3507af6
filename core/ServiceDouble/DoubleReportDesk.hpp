#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/ServiceDouble/DoublePart.hpp"

namespace tallowmere {

// Problem reports held by the double, for the staff side and scripting.
class DoubleReportDesk final : public DoublePart {
 public:
  using DoublePart::DoublePart;

  // Problem reports held, newest first; the staff side and scripting.
  std::vector<DoubleReport> heldReports() const;
  void dropPendingReportAttachments(const base::UUID& reportID);
  // A stored report of the address's account, numbered from the same counter; none without one.
  std::optional<base::UUID> seedReport(const std::string& email, const std::string& text, ReportStatus status,
                                       std::optional<DoubleMoment> createdAt, bool withAudio,
                                       const std::vector<base::Bytes>& images);
  void replyToReport(const base::UUID& reportID, const std::string& body);
  void setReportStatus(const base::UUID& reportID, ReportStatus status, const std::optional<ReportFix>& fix);
};

}  // namespace tallowmere
