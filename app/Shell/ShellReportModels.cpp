#include "app/Shell/ShellReportModels.hpp"

#include "core/App/AppModel.hpp"
#include "core/Reports/MyReportsModel.hpp"
#include "core/Reports/ReportDraftModel.hpp"
#include "core/Reports/ReportSender.hpp"

namespace tallowmere::app {

ShellReportModels::ShellReportModels(std::shared_ptr<AppModel> app) : app_(app) {}

std::shared_ptr<ReportDraftModel> ShellReportModels::makeReportDraftModel() {
  auto app = app_.lock();
  return app ? app->makeReportDraftModel() : nullptr;
}

std::shared_ptr<MyReportsModel> ShellReportModels::makeMyReportsModel() {
  auto app = app_.lock();
  return app ? app->makeMyReportsModel() : nullptr;
}

std::shared_ptr<ReportSender> ShellReportModels::reportSender() {
  auto app = app_.lock();
  return app ? app->reportSender() : nullptr;
}

}  // namespace tallowmere::app
