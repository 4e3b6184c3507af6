#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/ServiceDouble/FakeService.hpp"

namespace tallowmere {

// Problem reports held by the double, for the staff side and scripting.
class DoubleReportDesk final {
 public:
  explicit DoubleReportDesk(FakeService& service) : service_(service) {}
  DoubleReportDesk(const DoubleReportDesk&) = delete;
  DoubleReportDesk& operator=(const DoubleReportDesk&) = delete;

  // Problem reports held, newest first; the staff side and scripting.
  std::vector<DoubleReport> heldReports() const;
  void dropPendingReportAttachments(const base::UUID& reportID);
  // A stored report of the address's account, numbered from the same counter; none without one.
  std::optional<base::UUID> seedReport(const std::string& email, const std::string& text, ReportStatus status,
                                       std::optional<DoubleMoment> createdAt, bool withAudio,
                                       const std::vector<base::Bytes>& images);
  void replyToReport(const base::UUID& reportID, const std::string& body);
  void setReportStatus(const base::UUID& reportID, ReportStatus status, const std::optional<ReportFix>& fix);

 private:
  FakeService& service_;
};

}  // namespace tallowmere
