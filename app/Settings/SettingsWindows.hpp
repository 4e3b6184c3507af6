#pragma once

#include <functional>
#include <memory>

#include "app/Settings/AcknowledgementsWindow.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace base {
class MainQueue;
}

namespace tallowmere {
class AppModel;
}  // namespace tallowmere

namespace tallowmere::app::settings {

class DiagnosticsLink;
class SettingsWindow;

// The settings and acknowledgements windows as the running program holds them: each made on first
// use and kept for the rest of the run, with the live desktop's choosers and browser, the product
// site's legal pages, the notices file beside the program and the program's diagnostics file;
// the account tab's list of people sharing is shown by `showPeopleSharing`.
class SettingsWindows {
 public:
  SettingsWindows(std::shared_ptr<AppModel> model, const L10n::Strings& strings, base::MainQueue& mainQueue,
                  std::shared_ptr<DiagnosticsLink> diagnostics, std::function<void()> showPeopleSharing);
  ~SettingsWindows();

  SettingsWindow& settings();
  void showAcknowledgements(AcknowledgementsWindow::Source source);

 private:
  Look look() const;

  std::shared_ptr<AppModel> model_;
  const L10n::Strings& strings_;
  base::MainQueue& mainQueue_;
  std::shared_ptr<DiagnosticsLink> diagnostics_;
  std::function<void()> showPeopleSharing_;
  std::unique_ptr<AcknowledgementsWindow> acknowledgements_;
  std::unique_ptr<SettingsWindow> settings_;
};

}  // namespace tallowmere::app::settings
