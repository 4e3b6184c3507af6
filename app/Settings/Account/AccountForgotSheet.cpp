/*
 * Offers two ways past a forgotten password and routes to the sheet of the chosen one. Clicking a
 * card sets byEmail_ and calls refresh(), which marks the cards and the button to match. goOn()
 * opens the recovery key route straight away, but for e-mail it first has the model start the
 * reset and moves on when that is done.
 */
#include "app/Settings/Account/AccountForgotSheet.hpp"

#include <QPushButton>

#include "app/Settings/ChoiceCard.hpp"
#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/AccountField.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/App/AccountSheets.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings {

using Route = AccountSheets::Route;

AccountForgotSheet::AccountForgotSheet(AccountSheetContext context, QWidget* parent) : AccountSheet(context, parent) {
  auto& frame = this->frame(words(L10n::accountForgotHeading), words(L10n::accountForgotSentence));
  keyCard_ = new ChoiceCard(look(), ChoiceCard::Kind::card, words(L10n::accountForgotKey),
                            words(L10n::accountForgotKeyDetail), "account.sheet.forgotKey");
  emailCard_ =
      new ChoiceCard(look(), ChoiceCard::Kind::card, words(L10n::accountForgotEmail), {}, "account.sheet.forgotEmail");
  connect(keyCard_, &QAbstractButton::clicked, this, [this] {
    byEmail_ = false;
    refresh();
  });
  connect(emailCard_, &QAbstractButton::clicked, this, [this] {
    byEmail_ = true;
    refresh();
  });
  refusal_ = refusalLine();
  continue_ = primaryButton(L10n::accountContinue, [this] { goOn(); });
  frame.add(keyCard_);
  frame.add(emailCard_);
  frame.add(refusal_);
  frame.add(new AccountButtonRow({}, {cancelButton(), continue_}));
  refresh();
}

void AccountForgotSheet::goOn() {
  if (!continue_->isEnabled()) return;
  // Nothing is asked of the model on this path, so an empty address does not hold it back.
  if (!byEmail_) return sheets().show(Route::of(Route::Case::recoverWithKey));
  const auto email = sheets().email();
  run([this, email](auto done) { account().startEmailReset(email, std::move(done)); },
      [this](AccountOutcome outcome) {
        // The next sheet opens after the reset has started; a failure stays here with its sentence
        // and the choice still made.
        if (outcome.what == AccountOutcome::Case::done) return sheets().show(Route::of(Route::Case::resetByEmail));
        setOutcome(outcome);
      });
}

void AccountForgotSheet::refresh() {
  keyCard_->setSelected(!byEmail_);
  emailCard_->setSelected(byEmail_);
  // The address is the person's own text: it is only ever an argument of the words.
  emailCard_->setLine(qText(
      look().strings.fill(L10n::accountForgotEmailDetailFormat, {L10n::Argument::text("email", sheets().email())})));
  const auto refusal = sentence();
  refusal_->setSentence(refusal);
  // An empty address blocks the e-mail choice alone: the button is then on for the key card, goes
  // off when the e-mail card is clicked, and comes back with the key card.
  continue_->setEnabled(!busy() && !(byEmail_ && sheets().email().empty()));
}

}  // namespace tallowmere::app::settings
