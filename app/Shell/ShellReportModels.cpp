/*
 * Gets the report windows their models from the application model's senders, which are held
 * weakly: each call locks them for its own length, and a null result means they are gone, so
 * callers must check for it.
 */
#include "app/Shell/ShellReportModels.hpp"

#include "core/App/AppSenders.hpp"
#include "core/Reports/MyReportsModel.hpp"
#include "core/Reports/ReportDraftModel.hpp"
#include "core/Reports/ReportSender.hpp"

namespace tallowmere::app {

ShellReportModels::ShellReportModels(std::shared_ptr<AppSenders> senders) : senders_(senders) {}

std::shared_ptr<ReportDraftModel> ShellReportModels::makeReportDraftModel() {
  auto senders = senders_.lock();
  return senders ? senders->makeReportDraftModel() : nullptr;
}

std::shared_ptr<MyReportsModel> ShellReportModels::makeMyReportsModel() {
  auto senders = senders_.lock();
  return senders ? senders->makeMyReportsModel() : nullptr;
}

std::shared_ptr<ReportSender> ShellReportModels::reportSender() {
  auto senders = senders_.lock();
  return senders ? senders->reportSender() : nullptr;
}

}  // namespace tallowmere::app
