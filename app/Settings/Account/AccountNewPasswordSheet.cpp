/*
 * Sets a new password without the old one, on the strength of an e-mailed code or the recovery
 * key. byEmail_ is fixed at construction and decides which widgets exist, which model call set()
 * makes and what refresh() reads. Both ways share the two password fields, the general refusal and
 * the close through closeWhenDone().
 */
#include "app/Settings/Account/AccountNewPasswordSheet.hpp"

#include <QPushButton>

#include "app/Settings/Account/CodeBoxes.hpp"
#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/AccountField.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/App/AccountSheets.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings {

using Case = AccountOutcome::Case;

AccountNewPasswordSheet::AccountNewPasswordSheet(AccountSheetContext context, bool byEmail, QWidget* parent)
    : AccountSheet(context, parent), byEmail_(byEmail) {
  auto& frame = byEmail ? this->frame(words(L10n::accountCodeHeading), QString{})
                        : this->frame(words(L10n::accountNewPasswordHeading), words(L10n::accountNewPasswordHint));
  // One branch runs, and the other way's pointers stay null: boxes_ and codeRefusal_ with a key,
  // key_ with a code. Code that touches them must test byEmail_ first, as set() and refresh() do.
  if (byEmail) {
    boxes_ = emailCodeBoxes(code_);
    codeRefusal_ = refusalLine();
    frame.add(boxes_);
    frame.add(codeRefusal_);
  } else {
    key_ = refreshingField(L10n::accountRecoveryKey, "account.field.recoveryKey", {.monospaced = true});
    key_->setLine(words(L10n::accountRecoveryKeyHint));
    frame.add(key_);
  }
  password_ = refreshingField(L10n::accountNewPassword, "account.field.password", {.secure = true});
  password_->setLine(words(L10n::accountNewPasswordRule));
  again_ = refreshingField(L10n::accountPasswordAgain, "account.field.passwordAgain", {.secure = true});
  refusal_ = refusalLine();
  continue_ = primaryButton(L10n::accountSetPassword, [this] { set(); });
  frame.add(password_);
  frame.add(again_);
  frame.add(refusal_);
  frame.add(new AccountButtonRow({}, {cancelButton(), continue_}));
  refresh();
}

void AccountNewPasswordSheet::set() {
  if (!continue_->isEnabled()) return;
  const auto password = password_->text().toStdString();
  const auto again = again_->text().toStdString();
  auto then = [this](AccountOutcome outcome) { closeWhenDone(outcome); };
  if (byEmail_) {
    run([this, password, again](auto done) { account().completeEmailReset(code_, password, again, std::move(done)); },
        then);
  } else {
    // The address has no field on this sheet, so it is read from sheets() when the request starts.
    const auto email = sheets().email();
    const auto key = key_->text().toStdString();
    run([this, email, key, password,
         again](auto done) { account().recover(email, key, password, again, std::move(done)); },
        then);
  }
}

void AccountNewPasswordSheet::refresh() {
  if (byEmail_) {
    hintCodeAddress(L10n::accountResetSentenceFormat);
    boxes_->setRefused(outcomeIs(Case::codeWrong));
    // The code has a refusal line of its own by the boxes, so codeWrong is left out of the general
    // sentence below and is not said twice.
    const auto codeWrong = sentenceFor({Case::codeWrong});
    codeRefusal_->setSentence(codeWrong);
  } else {
    key_->setRefusal(sentenceFor({Case::recoveryKeyWrong}));
  }
  password_->setRefusal(
      sentenceFor({Case::passwordTooShort, Case::passwordsDiffer, Case::passwordWrong, Case::currentPasswordWrong}));
  // Outcomes this sheet has no field for (a disabled account, a taken address) read as the line
  // above the buttons rather than passing unsaid.
  const auto general = sentenceFor({Case::tooManyAttempts, Case::settingsRefused, Case::unreachable, Case::refused,
                                    Case::disabled, Case::emailTaken});
  refusal_->setSentence(general);
  // A code must have its full length, while a key counts as entered from its first character and
  // is judged by the model.
  const bool entered = byEmail_ ? code_.size() == CodeEntry::length : !key_->text().isEmpty();
  // Unequal passwords keep the button off: with "abcd" above and "abc" below it waits, and the
  // fourth character turns it on, provided the code or key is entered and nothing is running.
  continue_->setEnabled(!busy() && entered && !password_->text().isEmpty() && password_->text() == again_->text());
}

}  // namespace tallowmere::app::settings
