/*
 * Turns a route into an open window and takes the previous one down first. `present` calls `end`,
 * has `makeSheet` build the content, and opens the window without waiting for it. The sheets do
 * not close themselves: they clear the route, and the presenter ends the window when it is given
 * the empty route. `open_` is the one record of what is on screen, either an `AccountSheetWindow`
 * with its content or the delete-all dialog.
 */
#include "app/Settings/Account/AccountSheetPresenter.hpp"

#include "app/Settings/Account/AccountApprovalSheet.hpp"
#include "app/Settings/Account/AccountChangePasswordSheet.hpp"
#include "app/Settings/Account/AccountCreateSheet.hpp"
#include "app/Settings/Account/AccountDeleteSheet.hpp"
#include "app/Settings/Account/AccountEnterKeySheet.hpp"
#include "app/Settings/Account/AccountForgotSheet.hpp"
#include "app/Settings/Account/AccountNewPasswordSheet.hpp"
#include "app/Settings/Account/AccountRecoveryKeySheets.hpp"
#include "app/Settings/Account/AccountSignInSheet.hpp"
#include "app/Settings/Account/SyncQuestionSheet.hpp"
#include "app/Settings/DeleteAllDataSheet.hpp"
#include "app/UI/AccountSheetWindow.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app::settings {

using Route = AccountSheets::Route;

AccountSheetPresenter::AccountSheetPresenter(QWidget& window, AccountSheetContext context, Hooks hooks)
    : window_(window), context_(context), hooks_(std::move(hooks)) {}

// Ending the sheet here also retires it, so answers that arrive afterwards change nothing on it.
AccountSheetPresenter::~AccountSheetPresenter() { end(); }

// The delete-all dialog has no separate content, so the dialog itself is returned. With nothing
// open the cast gives null and so does the result.
QWidget* AccountSheetPresenter::openContent() const {
  if (auto* sheet = dynamic_cast<AccountSheetWindow*>(open_.data())) return sheet->content();
  return open_.data();
}

DeleteAllDataSheet* AccountSheetPresenter::deleteAllSheet() const {
  return dynamic_cast<DeleteAllDataSheet*>(open_.data());
}

void AccountSheetPresenter::end() {
  if (!open_) return;
  // Must come before `open_` is cleared, because `openContent` reads it. Content that is not an
  // `AccountSheet` has no retired state to set.
  if (auto* sheet = dynamic_cast<AccountSheet*>(openContent())) sheet->retire();
  QDialog* ending = open_;
  // Cleared before the dialog is finished, so that a nested call of `end` returns at once.
  open_ = nullptr;
  // `done` with `Rejected` emits `rejected`, which the delete-all dialog answers by clearing the
  // route. Without the disconnect, replacing that dialog would wipe the route now being presented.
  ending->disconnect();
  ending->done(QDialog::Rejected);
  // Deleted later because this may run inside a click on one of the dialog's own buttons, whose
  // code must still be able to return.
  ending->deleteLater();
}

void AccountSheetPresenter::present(const std::optional<Route>& route) {
  end();
  if (!route) return;
  auto& sheets = context_.sheets;
  if (route->what == Route::Case::deleteAllData) {
    // The delete-all question is a dialog of its own; Escape and Cancel close it through the router.
    auto* dialog = new DeleteAllDataSheet(context_.look, hooks_.deleteAllData, &window_);
    // Asked once, as the dialog is made.
    if (hooks_.recordingRuns) dialog->setRecordingRuns(hooks_.recordingRuns());
    QObject::connect(dialog, &QDialog::rejected, dialog, [&sheets] { sheets.show(std::nullopt); });
    open_ = dialog;
    dialog->open();
    return;
  }
  auto* content = makeSheet(*route);
  if (!content) {
    // A route left standing with nothing on screen would hold back the account tab, which opens
    // its own questions only while there is no route.
    sheets.setRoute(std::nullopt);
    return;
  }
  auto* window = new AccountSheetWindow(&window_);
  window->setAccessibleName(context_.look.words(L10n::tabAccount));
  window->setWindowTitle(context_.look.words(L10n::tabAccount));
  window->setContent(content);
  // The function is copied at this moment, so the sheet must have made its Cancel in its
  // constructor for Escape to work.
  if (auto* sheet = dynamic_cast<AccountSheet*>(content)) window->escape = sheet->escape();
  open_ = window;
  window->open();
}

QWidget* AccountSheetPresenter::makeSheet(const Route& route) {
  auto& account = context_.account;
  // The kind depends on the route and on whether a waiting recovery key still needs the password
  // at this moment, so the same route need not give the same sheet each time.
  switch (sheetFor(route, account.recoveryKey().pendingKeyNeedsProof())) {
    case AccountSheetKind::provePassword:
      return new AccountProvePasswordSheet(context_, proofPurposeFor(route), route.ownerCheck);
    case AccountSheetKind::createDetails:
      return new AccountCreateSheet(context_, AccountCreateSheet::Step::details);
    case AccountSheetKind::createKey:
      return new AccountCreateSheet(context_, AccountCreateSheet::Step::key);
    case AccountSheetKind::showKey:
      return new AccountShowKeySheet(context_);
    case AccountSheetKind::makeKey:
      return new AccountMakeKeySheet(context_);
    case AccountSheetKind::recordingsSync:
      return new SyncQuestionSheet(context_.look, SyncQuestion::recordings(),
                                   [answer = hooks_.answerRecordingsSync, &sheets = context_.sheets](bool yes) {
                                     // The answer goes in before the route is cleared: the tab
                                     // looks again at whether the question is wanted as soon as a
                                     // sheet closes.
                                     if (answer) answer(yes);
                                     sheets.show(std::nullopt);
                                   });
    case AccountSheetKind::joinSync:
      return new SyncQuestionSheet(context_.look, SyncQuestion::joining(),
                                   [&account, &sheets = context_.sheets](bool yes) {
                                     // Also answered before closing, since the tab asks this
                                     // question whenever it is wanted and no route is set.
                                     account.sync().answerJoinSync(yes);
                                     sheets.show(std::nullopt);
                                   });
    case AccountSheetKind::signIn:
      return new AccountSignInSheet(context_);
    case AccountSheetKind::forgot:
      return new AccountForgotSheet(context_);
    case AccountSheetKind::newPasswordWithKey:
      return new AccountNewPasswordSheet(context_, false);
    case AccountSheetKind::newPasswordByEmail:
      return new AccountNewPasswordSheet(context_, true);
    case AccountSheetKind::enterKey:
      return new AccountEnterKeySheet(context_);
    case AccountSheetKind::changePassword:
      return new AccountChangePasswordSheet(context_);
    case AccountSheetKind::deleteAccount:
      return new AccountDeleteSheet(context_);
    case AccountSheetKind::approval:
      return new AccountApprovalSheet(context_);
    case AccountSheetKind::deleteAllData:
      break;
  }
  // Delete-all is a dialog of its own (see `present`).
  return nullptr;
}

}  // namespace tallowmere::app::settings
