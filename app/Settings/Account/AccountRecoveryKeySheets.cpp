/*
 * Guards and runs the work on the recovery key: proving the password, showing the key and making a
 * new one. A login answer goes through proveAfter(), which opens the proof sheet unless the check
 * refused; from there prove() leads on to the shown key, the pending key or a replacement. When no
 * key can be had, the sheets fall back on a shared retry page, whose changing widgets are held in
 * an AccountKeyUnreachablePage.
 */
#include "app/Settings/Account/AccountRecoveryKeySheets.hpp"

#include <QLabel>
#include <QPushButton>

#include "app/Settings/Account/RecoveryKeyBlock.hpp"
#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/AccountField.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/Typography.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app::settings {

using Case = AccountOutcome::Case;
using Route = AccountSheets::Route;
using Purpose = AccountSheets::ProofPurpose;
using Owner = AccountSheets::OwnerCheck;

void AccountKeyUnreachablePage::update(bool busy, bool refused) const {
  // Both pointers may be null: with an emptied page, as once the key is shown, this does nothing.
  if (refusal) refusal->setVisible(refused);
  if (tryAgain) tryAgain->setEnabled(!busy);
}

namespace {

AccountKeyUnreachablePage unreachablePage(AccountSheetFrame& frame, AccountSheet& sheet, const Look& look,
                                          QPushButton* cancel, PrimaryButton* tryAgain) {
  auto* refusal = new AccountRefusal(look.words(L10n::accountKeyUnreachableRefusal), look.appearance);
  frame.add(refusal);
  frame.add(new AccountButtonRow({}, {cancel, tryAgain}));
  (void)sheet;
  return {refusal, tryAgain};
}

// Why the computer's own password was not asked, when it was not.
std::optional<L10n::Key> ownerNoteFor(Owner ownerCheck) {
  switch (ownerCheck) {
    case Owner::noAuthority:
      return L10n::accountLoginNoAuthority;
    case Owner::noAgent:
      return L10n::accountLoginNoAgent;
    case Owner::confirmed:
      break;
  }
  return std::nullopt;
}

// Opens the password proof unless the owner check refused.
void proveAfter(AccountSheets& sheets, Purpose purpose, LoginAnswer answer) {
  if (auto owner = ownerCheckAfter(answer)) sheets.show(Route::provePassword(purpose, *owner));
}

}  // namespace

// ---- the password proof

AccountProvePasswordSheet::AccountProvePasswordSheet(AccountSheetContext context, Purpose purpose, Owner ownerCheck,
                                                     QWidget* parent)
    : AccountSheet(context, parent), purpose_(purpose), ownerCheck_(ownerCheck) {
  buildProof();
  refresh();
}

void AccountProvePasswordSheet::buildProof() {
  // Purpose::pending shares the wording of show, since both lead to a key that exists already;
  // make has words of its own.
  const bool make = purpose_ == Purpose::make;
  auto& frame = this->frame(words(make ? L10n::accountProofMakeHeading : L10n::accountProofShowHeading),
                            words(make ? L10n::accountProofMakeWords : L10n::accountProofShowWords));
  password_ = refreshingField(
      L10n::accountPassword, "account.field.password",
      {.secure = true, .accessibilityText = make ? L10n::accountProofMakeField : L10n::accountProofShowField});
  if (auto note = ownerNoteFor(ownerCheck_)) {
    auto* said = new QLabel(words(*note));
    said->setObjectName("account.sheet.ownerNote");
    said->setTextFormat(Qt::PlainText);
    said->setWordWrap(true);
    said->setFont(Typography::callout());
    frame.add(said);
  }
  refusal_ = refusalLine();
  continue_ = primaryButton(L10n::accountContinue, [this] { prove(); });
  frame.add(password_);
  frame.add(refusal_);
  frame.add(new AccountButtonRow({}, {cancelButton(), continue_}));
}

void AccountProvePasswordSheet::buildRetry() {
  // The proof page's pointers are cleared before the new frame is built, so prove() stops at its
  // null test and nothing here reaches for the former widgets.
  password_ = nullptr;
  refusal_ = nullptr;
  continue_ = nullptr;
  auto& frame = this->frame(words(L10n::accountKeyNewHeading), words(L10n::accountKeyUnreachableWords));
  retry_ = unreachablePage(frame, *this, look(), cancelButton(),
                           primaryButton(
                               L10n::accountKeyTryAgain, [this] { replace(); }, "account.sheet.tryAgain"));
}

void AccountProvePasswordSheet::prove() {
  if (!continue_ || !continue_->isEnabled()) return;
  const auto password = password_->text().toStdString();
  run([this, password](auto done) { account().proveCurrentPassword(password, std::move(done)); },
      [this](AccountOutcome outcome) {
        if (outcome.what == Case::done) {
          // The proven password is not left in the field. This matters for make, where the sheet
          // stays open while the new key is requested.
          password_->setText({});
          switch (purpose_) {
            case Purpose::show:
              return sheets().show(Route::of(Route::Case::showKey));
            case Purpose::pending:
              return sheets().show(Route::of(Route::Case::recoveryKey));
            case Purpose::make:
              return replace();
          }
        }
        if (outcome.what == Case::currentPasswordWrong) password_->setText({});
        setOutcome(outcome);
      });
}

void AccountProvePasswordSheet::replace() {
  setBusy(true);
  account().recoveryKey().replaceRecoveryKey(whileOpen<KeyReplacement>([this](KeyReplacement replacement) {
    if (replacement.isMade()) return sheets().show(Route::of(Route::Case::recoveryKey));
    // The first failure swaps the proof page for the retry page; a later one finds it there and
    // just ends the wait. makeRefused_ is set before buildRetry(), so a refresh from then on takes
    // the retry branch.
    if (!makeRefused_) {
      makeRefused_ = true;
      buildRetry();
    }
    setBusy(false);
  }));
}

void AccountProvePasswordSheet::refresh() {
  // Must come before the test of password_, which is null on this page. The refusal hides while a
  // retry runs and returns when it fails.
  if (makeRefused_) return retry_.update(busy(), !busy());
  if (!password_) return;
  password_->setRefusal(sentenceFor({Case::currentPasswordWrong}));
  const auto general = sentenceFor({Case::tooManyAttempts, Case::settingsRefused, Case::unreachable, Case::refused});
  refusal_->setSentence(general);
  continue_->setEnabled(!busy() && !password_->text().isEmpty());
}

// ---- showing the key

AccountShowKeySheet::AccountShowKeySheet(AccountSheetContext context, QWidget* parent) : AccountSheet(context, parent) {
  // The page is built before there is an answer: with shown_ empty, build() takes the retry page,
  // and refresh() hides its refusal until a first answer is stored.
  build();
  fetch();
}

void AccountShowKeySheet::fetch() {
  setBusy(true);
  account().recoveryKey().showRecoveryKey(whileOpen<ShownRecoveryKey>([this](ShownRecoveryKey shown) {
    if (shown.what == ShownRecoveryKey::Case::noCopy) return closeSheet();
    // The page is rebuilt when the kind of answer changes. Two failures of the same kind in a row
    // build it once; a key after them differs in what and brings the key page. shown_ is stored
    // first because build() reads it.
    const bool first = !shown_ || shown_->what != shown.what;
    shown_ = shown;
    if (first) build();
    setBusy(false);
  }));
}

void AccountShowKeySheet::build() {
  // An answer of kind key with no key in it falls through to the retry page, so the key is read
  // only when it is there.
  if (shown_ && shown_->what == ShownRecoveryKey::Case::key && shown_->key) {
    // The key page has neither refusal nor Try again, so the record is emptied and refresh() finds
    // nothing to change.
    retry_ = {};
    auto& frame = this->frame(words(L10n::accountKeyHeading), words(L10n::accountKeyShownWords));
    frame.add(
        new RecoveryKeyBlock(look(), *shown_->key, L10n::accountKeyShownKeep, context().clipboard, context().files));
    frame.add(new AccountButtonRow({}, {primaryButton(
                                           L10n::accountDone, [this] { closeSheet(); }, "account.sheet.done")}));
    return;
  }
  auto& frame = this->frame(words(L10n::accountKeyHeading), words(L10n::accountKeyUnreachableWords));
  retry_ = unreachablePage(frame, *this, look(), cancelButton(),
                           primaryButton(
                               L10n::accountKeyTryAgain, [this] { fetch(); }, "account.sheet.tryAgain"));
}

void AccountShowKeySheet::refresh() { retry_.update(busy(), shown_.has_value()); }

// ---- making a new key

AccountMakeKeySheet::AccountMakeKeySheet(AccountSheetContext context, QWidget* parent) : AccountSheet(context, parent) {
  auto& frame = this->frame(words(L10n::accountKeyNewAskedHeading), words(L10n::accountKeyNewAskedWords));
  make_ = primaryButton(
      L10n::accountKeyNewMake,
      [this] {
        if (busy()) return;
        setBusy(true);
        account().confirmLogin(LoginReason::makeNewRecoveryKey, whileOpen<LoginAnswer>([this](LoginAnswer answer) {
                                 // When the check lets the person on, the sheet stays busy,
                                 // because the proof sheet takes over. A refused check opens
                                 // nothing, so the button is freed for another try.
                                 if (ownerCheckAfter(answer)) return proveAfter(sheets(), Purpose::make, answer);
                                 setBusy(false);
                               }));
      },
      "account.sheet.makeKey");
  frame.add(new AccountButtonRow({}, {cancelButton(), make_}));
  refresh();
}

void AccountMakeKeySheet::refresh() { make_->setEnabled(!busy()); }

void askForPendingKeyProof(AccountModel& account, AccountSheets& sheets) {
  // The login prompt comes up when a key is pending, it needs proof and no sheet is open;
  // otherwise this returns without asking.
  if (!account.recoveryKey().pendingRecoveryKey() || !account.recoveryKey().pendingKeyNeedsProof() || sheets.route())
    return;
  // The router outlives every asking: it belongs to the settings window, which lives as long as
  // the program, and the answer comes back on the main thread.
  account.confirmLogin(LoginReason::showRecoveryKey, [&sheets](LoginAnswer answer) {
    // The route is looked at again because a sheet may have opened while the prompt was up; the
    // answer is then dropped and that sheet stays.
    if (!sheets.route()) proveAfter(sheets, Purpose::pending, answer);
  });
}

}  // namespace tallowmere::app::settings
