#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Reports/ReportModelMaker.hpp"

namespace base {
class MainQueue;
class SerialQueue;
}  // namespace base

namespace tallowmere {
class AppModel;
class ReportSender;
class ReportsAccount;
}  // namespace tallowmere

namespace tallowmere::app {

// The report models of the running program, built here over what the application model offers
// until the application model makes them itself: one report sender for the run (its deliveries
// and retries on the queue "app.tallowmere.reports"), the drafts under the data folder, the
// person's account through `ShellReportsAccount`, the microphone of the capture engine, the
// platform's image codecs, and the diagnostics file from the maker the settings window uses.
// There is no reports watch yet: My Reports refreshes when it opens and when a report was sent.
class ShellReportModels final : public reports::ReportModelMaker {
 public:
  // Makes the diagnostics text, blocking; run on the reports queue.
  using MakeDiagnostics = std::function<std::optional<std::string>()>;

  ShellReportModels(std::shared_ptr<AppModel> app, base::MainQueue& mainQueue, std::function<MakeDiagnostics()> diagnostics);
  ~ShellReportModels() override;

  std::shared_ptr<ReportDraftModel> makeReportDraftModel() override;
  std::shared_ptr<MyReportsModel> makeMyReportsModel() override;
  std::shared_ptr<ReportSender> reportSender() override { return sender_; }

 private:
  std::weak_ptr<AppModel> app_;
  base::MainQueue& mainQueue_;
  std::function<MakeDiagnostics()> diagnostics_;
  std::shared_ptr<base::SerialQueue> queue_;
  std::shared_ptr<ReportsAccount> account_;
  std::shared_ptr<ReportSender> sender_;
};

}  // namespace tallowmere::app
