#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "base/UUID.hpp"

class QWidget;

namespace tallowmere {
class AppModel;
class UpdatesModel;
namespace L10n {
class Strings;
}  // namespace L10n
}  // namespace tallowmere

namespace tallowmere::app {

class ShellReportModels;
namespace reports {
class MyReportsWindowController;
class ReportWindowController;
class WindowOrder;
}  // namespace reports

// The shell's part of the problem-report and My Reports windows: their models, the order of the
// program's windows for the report's screenshots, and the ways between the two windows and the rest.
class ShellReports {
 public:
  // What the windows reach outside them.
  struct Hooks {
    std::function<void()> closePanel;
    // Making an account, and the account itself, live in the settings window's account tab.
    std::function<void()> makeAccount;
    std::function<void()> openAccount;
    std::function<void()> showReleaseNotes;
    // The panel is never in a report's screenshot.
    std::function<bool(const QWidget&)> isPanel;
  };

  ShellReports(std::shared_ptr<AppModel> model, std::shared_ptr<UpdatesModel> updates, const L10n::Strings& strings,
               Hooks hooks);
  ~ShellReports();
  ShellReports(const ShellReports&) = delete;
  ShellReports& operator=(const ShellReports&) = delete;

  // Each closes the panel first.
  void openReportWindow();
  void openMyReports(std::optional<base::UUID> report);

 private:
  void makeReportWindow(bool noService);
  void makeMyReports(bool noService);

  std::shared_ptr<AppModel> model_;
  std::shared_ptr<UpdatesModel> updates_;
  const L10n::Strings& strings_;
  Hooks hooks_;
  std::unique_ptr<reports::WindowOrder> windowOrder_;
  std::shared_ptr<ShellReportModels> models_;
  std::unique_ptr<reports::ReportWindowController> reportWindow_;
  std::unique_ptr<reports::MyReportsWindowController> myReports_;
};

}  // namespace tallowmere::app
