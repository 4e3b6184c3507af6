/*
 * Swaps the account password for a new one through the account model. The constructor builds three
 * hidden-text fields and ends in refresh(), which sets the refusals, the button and the busy line
 * from the typed text and the last outcome. change() sends the typed text to the model, and the
 * outcome goes to closeWhenDone().
 */
#include "app/Settings/Account/AccountChangePasswordSheet.hpp"

#include <QPushButton>

#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/AccountField.hpp"
#include "app/UI/BusyLine.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/Localization/Keys.hpp"
#include "packages/config/PerceivedLength.hpp"

namespace tallowmere::app::settings {

using Case = AccountOutcome::Case;

AccountChangePasswordSheet::AccountChangePasswordSheet(AccountSheetContext context, QWidget* parent)
    : AccountSheet(context, parent) {
  auto& frame = this->frame(words(L10n::accountChangePasswordHeading), words(L10n::accountChangePasswordHint));
  current_ = refreshingField(L10n::accountCurrentPassword, "account.field.currentPassword", {.secure = true});
  password_ = refreshingField(L10n::accountNewPassword, "account.field.password", {.secure = true});
  password_->setLine(words(L10n::accountNewPasswordRule));
  again_ = refreshingField(L10n::accountPasswordAgain, "account.field.passwordAgain", {.secure = true});
  refusal_ = refusalLine();
  busy_ = busyLine();
  continue_ = primaryButton(L10n::accountSetPassword, [this] { change(); });
  for (auto* field : {current_, password_, again_}) frame.add(field);
  frame.add(refusal_);
  frame.add(new AccountButtonRow({busy_}, {cancelButton(), continue_}));
  refresh();
}

void AccountChangePasswordSheet::change() {
  // The button's state is the gate: a call while busy or with an empty field ends here. Two
  // unequal new passwords do pass, since refresh() does not compare them; passwordsDiffer is
  // handled as an outcome.
  if (!continue_->isEnabled()) return;
  const auto current = current_->text().toStdString();
  const auto password = password_->text().toStdString();
  const auto again = again_->text().toStdString();
  run([this, current, password,
       again](auto done) { account().changePassword(current, password, again, std::move(done)); },
      [this](AccountOutcome outcome) { closeWhenDone(outcome); });
}

void AccountChangePasswordSheet::refresh() {
  current_->setRefusal(sentenceFor({Case::currentPasswordWrong}));
  // The too-short refusal belongs to the password that was refused: it goes once its length changes.
  const auto typed = static_cast<std::int64_t>(marlowgate::perceivedLength(password_->text().toStdString()));
  // With 5 perceived characters refused, the sentence stays while the field holds 5, even
  // different ones, and goes at 4 or 6; back at 5 it returns if the outcome still stands.
  const bool tooShortNow = outcomeIs(Case::passwordTooShort) && outcome()->typed == typed;
  password_->setRefusal(tooShortNow ? sentence() : sentenceFor({Case::passwordsDiffer}));
  const auto general =
      sentenceFor({Case::tooManyAttempts, Case::settingsRefused, Case::unreachable, Case::refused, Case::disabled});
  refusal_->setSentence(general);
  continue_->setEnabled(!busy() && !current_->text().isEmpty() && !password_->text().isEmpty() &&
                        !again_->text().isEmpty());
  showBusy(busy_, L10n::accountBusyChangePassword);
}

}  // namespace tallowmere::app::settings
