/*
 * Opens the update, About and release-notes windows and turns the way an offer is left into an
 * install or a recorded decline. The offer's state is updateWindowLater_, which holds a callback
 * while the offer is undecided. Whichever path empties it first settles the offer, and the close
 * handler does nothing once it is empty. The required-update question runs beside this as a modal
 * box and reads the app model afresh before and after.
 */
#include "app/Updates/UpdateWindows.hpp"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <utility>

#include "app/Updates/UpdateViews.hpp"
#include "core/App/AppUpdates.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Updates/UpdateNotices.hpp"
#include "core/Updates/UpdatesModel.hpp"

namespace tallowmere::app {

// The About title reads the member appName_, because the parameter has been moved from by then;
// appName_ must therefore stay declared before about_.
UpdateWindows::UpdateWindows(std::shared_ptr<AppUpdates> model, std::shared_ptr<UpdatesModel> updates,
                             const L10n::Strings& strings, Appearance appearance, std::string appName)
    : model_(std::move(model)),
      updates_(std::move(updates)),
      strings_(strings),
      appearance_(appearance),
      appName_(std::move(appName)),
      update_(QString::fromStdString(strings.words(L10n::updateWindowTitle)), "update.window", 480),
      about_(QString::fromStdString(strings.fill(L10n::menuAboutFormat, {L10n::Argument::text("app", appName_)})),
             "about.window", 300),
      notes_(QString::fromStdString(strings.words(L10n::notesTitle)), "notes.window", 480) {}

QString UpdateWindows::words(std::string_view key) const { return QString::fromStdString(strings_.words(key)); }

// A decline is recorded on closing only if later is non-empty, so a caller with nothing to do must
// still pass a callable.
void UpdateWindows::showUpdateWindow(const UpdateAvailable& update, std::function<void()> install,
                                     std::function<void()> later) {
  auto earlier = std::exchange(updateWindowLater_, std::move(later));
  if (earlier) earlier();  // the offer shown until now is postponed, not declined
  updateClosedHeard_ = update_.closed.listen([this, build = update.build] {
    // Emptying the callback before acting means a repeated close finds nothing and cannot decline
    // the build twice.
    auto taken = std::exchange(updateWindowLater_, nullptr);
    if (!taken) return;
    updates_->declined(build);
    taken();
  });
  auto installing = [this, install = std::move(install)] {
    // Must come before the close, which runs the handler above: otherwise installing build 120
    // would first record build 120 as declined.
    updateWindowLater_ = nullptr;
    if (auto* window = update_.window()) window->close();
    if (install) install();
  };
  auto postponing = [this] {
    if (auto* window = update_.window()) window->close();  // runs `closed`
  };
  update_.show(new UpdateWindowView(update, *updates_, model_->appInfo(), std::move(installing), std::move(postponing),
                                    strings_, appearance_));
}

// The later callback is an empty lambda, not nullptr, so that closing this window still records
// the decline.
void UpdateWindows::showWaiting() {
  const auto waiting = updates_->waiting();
  if (!waiting) return;
  showUpdateWindow(
      *waiting, [updates = updates_] { updates->installNow(); }, [] {});
}

void UpdateWindows::openAbout() {
  about_.show(new AboutView(
      model_->appInfo(), appName_, [this] { showReleaseNotes(); }, strings_, appearance_));
}

// Each call builds a new view, so the notes are read again from the model.
void UpdateWindows::showReleaseNotes() { notes_.show(new ReleaseNotesView(*updates_, strings_, appearance_)); }

std::unique_ptr<QMessageBox> UpdateWindows::requiredUpdateQuestion() {
  const auto required = model_->requiredUpdate();
  if (!required || !required->available) return nullptr;
  auto box = std::make_unique<QMessageBox>();
  box->setObjectName("alert.requiredUpdate");
  box->setTextFormat(Qt::PlainText);
  box->setIcon(QMessageBox::Warning);
  box->setText(words(L10n::requiredAlertTitle.literal));
  const auto body =
      strings_.fill(L10n::requiredAlertBodyFormat, {L10n::Argument::text("version", model_->appInfo().version)});
  // The reason is the configuration's own words: plain text, like everything in the box.
  box->setInformativeText(
      QString::fromStdString(requiredUpdateDetail(body, required->reason, strings_.words(L10n::requiredAlertNote))));
  auto* now = box->addButton(words(L10n::updateNow.literal), QMessageBox::AcceptRole);
  now->setObjectName("alert.requiredUpdate.now");
  auto* later = box->addButton(words(L10n::requiredAlertLater.literal), QMessageBox::RejectRole);
  later->setObjectName("alert.requiredUpdate.later");
  box->setDefaultButton(now);
  box->setEscapeButton(later);
  return box;
}

// The requirement is looked up again because it can change while the box is open; if it is gone,
// the answer has no effect.
void UpdateWindows::answerRequiredUpdate(bool updateNow) {
  const auto required = model_->requiredUpdate();
  if (!required) return;
  if (updateNow) return updates_->installNow();
  updates_->declined(required->minimumBuild);
}

void UpdateWindows::askRequiredUpdateIfNeeded() {
  auto box = requiredUpdateQuestion();
  if (!box) return;
  box->exec();
  // Any result other than the default button, Escape included, counts as later.
  answerRequiredUpdate(box->clickedButton() == box->defaultButton());
}

}  // namespace tallowmere::app
