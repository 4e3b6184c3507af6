#pragma once

#include <memory>

#include "app/Reports/ReportModelMaker.hpp"

namespace tallowmere {
class AppSenders;
}  // namespace tallowmere

namespace tallowmere::app {

// The report windows' models, made by the application model's senders (which own the run's report
// sender, the drafts and the report parts' view of the account). Answers none once the model is gone.
class ShellReportModels final : public reports::ReportModelMaker {
 public:
  explicit ShellReportModels(std::shared_ptr<AppSenders> senders);

  std::shared_ptr<ReportDraftModel> makeReportDraftModel() override;
  std::shared_ptr<MyReportsModel> makeMyReportsModel() override;
  std::shared_ptr<ReportSender> reportSender() override;

 private:
  std::weak_ptr<AppSenders> senders_;
};

}  // namespace tallowmere::app
