/*
 * Unlocks the account with a typed recovery key, and with the password as well when the model says
 * it is needed. refresh() puts that question to the model on every pass, so the password field can
 * come and go while the sheet is open. open() asks it again before sending, and closeWhenDone()
 * takes the outcome.
 */
#include "app/Settings/Account/AccountEnterKeySheet.hpp"

#include <QPushButton>

#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/AccountField.hpp"
#include "app/UI/BusyLine.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app::settings {

using Case = AccountOutcome::Case;

AccountEnterKeySheet::AccountEnterKeySheet(AccountSheetContext context, QWidget* parent)
    : AccountSheet(context, parent) {
  auto& frame = this->frame(words(L10n::accountEnterKeyHeading), words(L10n::accountEnterKeyHint));
  key_ = refreshingField(L10n::accountRecoveryKey, "account.field.recoveryKey", {.monospaced = true});
  key_->setLine(words(L10n::accountRecoveryKeyHint));
  password_ = refreshingField(L10n::accountEnterKeyPassword, "account.field.password", {.secure = true});
  refusal_ = refusalLine();
  busy_ = busyLine();
  continue_ = primaryButton(L10n::accountEnterKeyOpen, [this] { open(); });
  frame.add(key_);
  frame.add(password_);
  frame.add(refusal_);
  frame.add(new AccountButtonRow({busy_}, {cancelButton(), continue_}));
  refresh();
}

void AccountEnterKeySheet::open() {
  if (!continue_->isEnabled()) return;
  const auto key = key_->text().toStdString();
  // A password typed while it was asked for is not sent once this computer no longer needs it.
  const auto password =
      account().needsPasswordToUnlock() ? std::optional(password_->text().toStdString()) : std::nullopt;
  run([this, key, password](auto done) { account().unlock(key, password, std::move(done)); },
      [this](AccountOutcome outcome) { closeWhenDone(outcome); });
}

void AccountEnterKeySheet::refresh() {
  const bool asksPassword = account().needsPasswordToUnlock();
  // Hiding the field does not empty it, which is why open() and the button test below go by the
  // model's answer and not by the text alone.
  password_->setVisible(asksPassword);
  key_->setRefusal(sentenceFor({Case::recoveryKeyWrong}));
  password_->setRefusal(sentenceFor({Case::currentPasswordWrong}));
  const auto general = sentenceFor({Case::tooManyAttempts, Case::settingsRefused, Case::unreachable, Case::refused});
  refusal_->setSentence(general);
  // With a key typed and no password, the button is on when asksPassword is false and off when it
  // is true; an empty key or a running request turns it off either way.
  continue_->setEnabled(!busy() && !key_->text().isEmpty() && (!asksPassword || !password_->text().isEmpty()));
  showBusy(busy_, L10n::accountBusyRecoveryKey);
}

}  // namespace tallowmere::app::settings
