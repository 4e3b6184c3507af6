/*
 * Collects an address and a password and hands them to the account model, or starts an approval by
 * another device with the address alone. The address lives in the router, so it is still there
 * when the user moves between sheets; the password lives in its field only. Both attempts go
 * through `run`, and `refresh` works out from the busy flag, the outcome and the two texts what is
 * enabled and where a refusal appears.
 */
#include "app/Settings/Account/AccountSignInSheet.hpp"

#include <QPushButton>
#include <QVBoxLayout>

#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/AccountField.hpp"
#include "app/UI/BusyLine.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "core/AccountModel/AccountApproval.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/App/AccountSheets.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app::settings {

using Case = AccountOutcome::Case;
using Route = AccountSheets::Route;

AccountSignInSheet::AccountSignInSheet(AccountSheetContext context, QWidget* parent) : AccountSheet(context, parent) {
  auto& frame = this->frame(words(L10n::accountSignIn), words(L10n::accountSignInHint));
  email_ = accountField(L10n::accountEmail, "account.field.email", {.placeholder = L10n::accountEmailPlaceholder});
  email_->setText(qText(sheets().email()));
  connect(&email_->field(), &QLineEdit::textEdited, this,
          [this](const QString& text) { sheets().setEmail(text.toStdString()); });
  // The password is stored nowhere else, so its own edits must cause the redraw that enables the
  // sign-in button.
  password_ = refreshingField(L10n::accountPassword, "account.field.password", {.secure = true});
  refusal_ = refusalLine();
  frame.add(email_);
  frame.add(password_);
  frame.add(refusal_);

  frame.add(rule(look()));
  auto [offer, column] = columnWidget(4);
  column->addWidget(detailLine(L10n::accountApprovalOffer));
  approve_ = new QPushButton(words(L10n::accountSignInApprove));
  approve_->setObjectName("account.sheet.approve");
  // Otherwise Qt could let Return press this button in a dialog.
  approve_->setAutoDefault(false);
  smallBordered(approve_, look());
  connect(approve_, &QPushButton::clicked, this, [this] { approve(); });
  column->addWidget(approve_, 0, Qt::AlignLeft);
  frame.add(offer);

  busy_ = busyLine();
  forgot_ = accountSecondaryButton(words(L10n::accountForgot), appearance(), "account.sheet.forgot");
  connect(forgot_, &QPushButton::clicked, this, [this] { sheets().show(Route::of(Route::Case::forgot)); });
  continue_ = primaryButton(L10n::accountSignIn, [this] { signIn(); });
  frame.add(new AccountButtonRow({busy_, forgot_}, {cancelButton(), continue_}));
  // Comes last because `refresh` uses the fields and buttons made above, several of which have no
  // value before that.
  refresh();
}

void AccountSignInSheet::signIn() {
  // Holds any caller to the condition `refresh` set on the button: not busy, with an address and a
  // password.
  if (!continue_->isEnabled()) return;
  const auto email = sheets().email();
  const auto password = password_->text().toStdString();
  run([this, email, password](auto done) { account().signIn(email, password, std::move(done)); },
      [this](AccountOutcome outcome) {
        // After a wrong password the field is emptied, then `closeWhenDone` stores the outcome and
        // redraws: the refusal stands at the password field, the general line is empty, and the
        // sign-in button is disabled until something is typed.
        if (outcome.what == Case::passwordWrong) password_->setText({});
        closeWhenDone(outcome);
      });
}

void AccountSignInSheet::approve() {
  const auto email = sheets().email();
  run([this, email](auto done) { account().approval().startApproval(email, std::move(done)); },
      [this](AccountOutcome outcome) {
        // Here done means the approval was started, not that this computer is signed in, so the
        // sheet gives way to the approval sheet.
        if (outcome.what == Case::done) return sheets().show(Route::of(Route::Case::approve));
        setOutcome(outcome);
      });
}

void AccountSignInSheet::refresh() {
  email_->setText(qText(sheets().email()));
  password_->setRefusal(sentenceFor({Case::passwordWrong}));
  // A wrong password is already told at its field, so it is left out here and not said twice.
  const auto general = outcomeIs(Case::passwordWrong) ? std::nullopt : sentence();
  refusal_->setSentence(general);
  const bool hasEmail = !sheets().email().empty();
  // Approval needs no password, so an address is enough.
  if (approve_) approve_->setEnabled(!busy() && hasEmail);
  continue_->setEnabled(!busy() && hasEmail && !password_->text().isEmpty());
  forgot_->setVisible(!busy());
  showBusy(busy_, L10n::accountBusySignIn);
}

}  // namespace tallowmere::app::settings
