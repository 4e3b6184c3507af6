#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "app/Hosts/HostedWindow.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/Updates/UpdateAvailable.hpp"

class QMessageBox;

namespace tallowmere {
class AppUpdates;
class UpdatesModel;
}  // namespace tallowmere

namespace tallowmere::app {

// The shell's three update windows (the offer, About, the release notes), each one hosted window
// made on its first showing and kept, and the required-update question. One offer is shown at a
// time: a new offer postpones the one shown before (its "later" runs, no decline is recorded).
// Choosing later, Escape or the close box declines the shown offer once; installing does not.
class UpdateWindows {
  // The tests' way to its parts (app/Updates/tests/UpdateWindowsParts.hpp).
  friend class UpdateWindowsParts;

 public:
  UpdateWindows(std::shared_ptr<AppUpdates> model, std::shared_ptr<UpdatesModel> updates, const L10n::Strings& strings,
                Appearance appearance, std::string appName);

  void showUpdateWindow(const UpdateAvailable& update, std::function<void()> install, std::function<void()> later);
  // The waiting update, from the panel's band: installing goes through the updates model.
  void showWaiting();
  void openAbout();
  void showReleaseNotes();

  // The question for a required update the feed offers; none when no such update is required.
  // Answering "update now" installs; "later" declines the minimum build.
  std::unique_ptr<QMessageBox> requiredUpdateQuestion();
  void answerRequiredUpdate(bool updateNow);
  // Asks it modally, once, when needed.
  void askRequiredUpdateIfNeeded();

 private:
  QString words(std::string_view key) const;

  std::shared_ptr<AppUpdates> model_;
  std::shared_ptr<UpdatesModel> updates_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  std::string appName_;
  HostedWindow update_;
  base::Observation updateClosedHeard_;  // the offer shown now
  HostedWindow about_;
  HostedWindow notes_;
  std::function<void()> updateWindowLater_;
};

}  // namespace tallowmere::app
