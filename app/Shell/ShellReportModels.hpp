#pragma once

#include <memory>

#include "app/Reports/ReportModelMaker.hpp"

namespace tallowmere {
class AppModel;
}  // namespace tallowmere

namespace tallowmere::app {

// The report windows' models, made by the application model (which owns the run's report sender,
// the drafts and the report parts' view of the account). Answers none once the model is gone.
class ShellReportModels final : public reports::ReportModelMaker {
 public:
  explicit ShellReportModels(std::shared_ptr<AppModel> app);

  std::shared_ptr<ReportDraftModel> makeReportDraftModel() override;
  std::shared_ptr<MyReportsModel> makeMyReportsModel() override;
  std::shared_ptr<ReportSender> reportSender() override;

 private:
  std::weak_ptr<AppModel> app_;
};

}  // namespace tallowmere::app
