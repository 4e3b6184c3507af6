/*
 * Walks the person through sign-up inside one sheet: show() drops the widget pointers, builds the
 * page of the step and calls refresh(), which sets that page's state. start() moves from details
 * to code and complete() from code to key when the model answers done; another outcome stays on
 * the page as a refusal. The address lives in sheets(), while the passwords and the code are
 * members, so they outlast the widgets they were typed into.
 */
#include "app/Settings/Account/AccountCreateSheet.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Settings/Account/CodeBoxes.hpp"
#include "app/Settings/Account/RecoveryKeyBlock.hpp"
#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/AccountField.hpp"
#include "app/UI/BusyLine.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/Typography.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/App/AccountSheets.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings {

using Case = AccountOutcome::Case;
using Route = AccountSheets::Route;

AccountCreateSheet::AccountCreateSheet(AccountSheetContext context, Step step, QWidget* parent)
    : AccountSheet(context, parent), step_(step) {
  show(step);
}

void AccountCreateSheet::show(Step step) {
  step_ = step;
  // The pointers are cleared before building, so one that is still null means the current page has
  // no such widget. start() and complete() test primary_ for that, and a null keptBox_ tells
  // refresh() that the key page was built without a key.
  emailField_ = passwordField_ = againField_ = nullptr;
  signInInstead_ = resendButton_ = nullptr;
  boxes_ = nullptr;
  spamNote_ = nullptr;
  refusal_ = nullptr;
  busy_ = nullptr;
  primary_ = nullptr;
  keptBox_ = nullptr;
  switch (step) {
    case Step::details:
      buildDetails();
      break;
    case Step::code:
      buildCode();
      break;
    case Step::key:
      buildKey();
      break;
  }
  refresh();
}

void AccountCreateSheet::buildDetails() {
  auto& frame = this->frame(words(L10n::accountCreateHeading), words(L10n::accountCreateHint));
  auto [emailBlock, emailColumn] = columnWidget(4);
  emailField_ = accountField(L10n::accountEmail, "account.field.email", {.placeholder = L10n::accountEmailPlaceholder});
  emailField_->setText(qText(sheets().email()));
  // textEdited fires for typing and not for setText(), so refresh() can write the address back
  // into the field without coming through here again.
  connect(&emailField_->field(), &QLineEdit::textEdited, this, [this](const QString& text) {
    sheets().setEmail(text.toStdString());
    // Another address takes back the refusal of the taken one.
    if (outcomeIs(Case::emailTaken)) setOutcome(std::nullopt);
    refresh();
  });
  emailColumn->addWidget(emailField_);
  signInInstead_ = new QPushButton(words(L10n::accountSignInInstead));
  signInInstead_->setObjectName("account.sheet.signInInstead");
  signInInstead_->setAutoDefault(false);
  linkStyled(signInInstead_, look());
  connect(signInInstead_, &QPushButton::clicked, this, [this] { sheets().show(Route::of(Route::Case::signIn)); });
  emailColumn->addWidget(signInInstead_, 0, Qt::AlignLeft);
  frame.add(emailBlock);

  passwordField_ = accountField(L10n::accountPassword, "account.field.password", {.secure = true});
  passwordField_->setLine(words(L10n::accountPasswordRule));
  againField_ = accountField(L10n::accountPasswordAgain, "account.field.passwordAgain", {.secure = true});
  // Coming back from the code step fills both new fields with what was typed before.
  passwordField_->setText(password_);
  againField_->setText(again_);
  connect(&passwordField_->field(), &QLineEdit::textEdited, this, [this](const QString& text) {
    password_ = text;
    refresh();
  });
  connect(&againField_->field(), &QLineEdit::textEdited, this, [this](const QString& text) {
    again_ = text;
    refresh();
  });
  frame.add(passwordField_);
  frame.add(againField_);
  refusal_ = refusalLine();
  frame.add(refusal_);
  busy_ = busyLine();
  primary_ = primaryButton(L10n::accountContinue, [this] { start(); });
  frame.add(new AccountButtonRow({busy_}, {cancelButton([this] { account().abandonSignUp(); }), primary_}));
}

void AccountCreateSheet::buildCode() {
  auto& frame = this->frame(words(L10n::accountCodeHeading), QString{});
  boxes_ = emailCodeBoxes(code_);
  frame.add(boxes_);
  refusal_ = refusalLine();
  frame.add(refusal_);
  spamNote_ = detailLine(serviceWords().codeNote());
  frame.add(spamNote_);
  resendButton_ = new QPushButton(words(L10n::accountCodeResend));
  resendButton_->setObjectName("account.sheet.resend");
  resendButton_->setAutoDefault(false);
  linkStyled(resendButton_, look());
  connect(resendButton_, &QPushButton::clicked, this, [this] { resend(); });
  frame.add(resendButton_, Qt::AlignLeft);
  auto* back = accountSecondaryButton(words(L10n::accountBack), appearance(), "account.sheet.back");
  connect(back, &QPushButton::clicked, this, [this] {
    // The outcome is cleared first, or a refusal from the code step could show on the details
    // page, whose refresh() reads the same outcome. The passwords stay, and Continue there starts
    // the sign-up again.
    setOutcome(std::nullopt);
    show(Step::details);
  });
  busy_ = busyLine();
  primary_ = primaryButton(L10n::accountCreate, [this] { complete(); });
  frame.add(new AccountButtonRow({back, busy_}, {cancelButton([this] { account().abandonSignUp(); }), primary_}));
}

void AccountCreateSheet::buildKey() {
  const auto& key = account().recoveryKey().pendingRecoveryKey();
  // Without a pending key the page gets a heading and no controls, and refresh() then sees to
  // closing the sheet.
  if (!key) {
    frame(words(L10n::accountKeyHeading), std::nullopt);
    return;
  }
  const bool replaces = account().recoveryKey().pendingKeyReplacesOld();
  auto& frame = this->frame(words(replaces ? L10n::accountKeyNewHeading : L10n::accountKeyHeading),
                            words(replaces ? L10n::accountKeyNewWords : L10n::accountKeyWords));
  frame.add(new RecoveryKeyBlock(look(), *key, replaces ? L10n::accountKeyNewKeep : L10n::accountKeyOnce,
                                 context().clipboard, context().files));
  // A rebuilt page starts with an unticked box, so kept_ has to fall back to false with it. This
  // page has no Cancel: Done is the button that leaves it, and it stays off until the box is
  // ticked.
  kept_ = false;
  keptBox_ = new QCheckBox(words(replaces ? L10n::accountKeyNewKept : L10n::accountKeyKept));
  keptBox_->setObjectName("account.sheet.kept");
  keptBox_->setFont(Typography::body());
  setColour(keptBox_, look(), Palette::label);
  connect(keptBox_, &QCheckBox::toggled, this, [this](bool on) {
    kept_ = on;
    refresh();
  });
  frame.add(keptBox_);
  primary_ = primaryButton(
      L10n::accountDone,
      [this] {
        if (!kept_) return;
        account().recoveryKey().confirmRecoveryKeyKept();
        closeSheet();
      },
      "account.sheet.done");
  frame.add(new AccountButtonRow({}, {primary_}));
}

void AccountCreateSheet::start() {
  if (!primary_ || !primary_->isEnabled()) return;
  const auto email = sheets().email();
  const auto password = password_.toStdString();
  const auto again = again_.toStdString();
  run([this, email, password, again](auto done) { account().startSignUp(email, password, again, std::move(done)); },
      [this](AccountOutcome outcome) {
        if (outcome.what != Case::done) return setOutcome(outcome);
        setOutcome(std::nullopt);
        // A code typed for an earlier sign-up is dropped before the page is built from code_, so
        // going Back and on again starts with an empty code.
        code_.clear();
        show(Step::code);
      });
}

void AccountCreateSheet::resend() {
  // Tells refresh() that the wait is for a new code and not for the account itself; it is reset
  // before the outcome is set.
  resending_ = true;
  run([this](auto done) { account().resendCode(std::move(done)); },
      [this](AccountOutcome outcome) {
        resending_ = false;
        setOutcome(outcome.what == Case::done ? std::nullopt : std::optional(outcome));
      });
}

void AccountCreateSheet::complete() {
  if (!primary_ || !primary_->isEnabled()) return;
  const auto code = code_;
  run([this, code](auto done) { account().completeSignUp(code, std::move(done)); },
      [this](AccountOutcome outcome) {
        if (outcome.what != Case::done) return setOutcome(outcome);
        // The passwords are dropped once the sign-up is complete; after a refusal they stay, so
        // Back still finds them.
        password_.clear();
        again_.clear();
        setOutcome(std::nullopt);
        show(Step::key);
      });
}

void AccountCreateSheet::refresh() {
  switch (step_) {
    case Step::details:
      emailField_->setText(qText(sheets().email()));
      emailField_->setRefusal(sentenceFor({Case::emailTaken}));
      signInInstead_->setVisible(outcomeIs(Case::emailTaken));
      passwordField_->setRefusal(sentenceFor(
          {Case::passwordTooShort, Case::passwordsDiffer, Case::passwordWrong, Case::currentPasswordWrong}));
      refusal_->setSentence(sentenceFor(
          {Case::tooManyAttempts, Case::settingsRefused, Case::unreachable, Case::refused, Case::disabled}));
      primary_->setEnabled(!busy() && !sheets().email().empty() && !password_.isEmpty() && !again_.isEmpty());
      showBusy(busy_, L10n::accountBusyCreate);
      break;
    case Step::code: {
      hintCodeAddress(serviceWords().codeSentence());
      boxes_->setRefused(outcomeIs(Case::codeWrong));
      // Any outcome is worded here, a wrong code included, and the spam note gives way to it.
      const auto words = sentence();
      refusal_->setSentence(words);
      spamNote_->setVisible(!words);
      resendButton_->setEnabled(!busy());
      // A full-length code is not enough: after codeWrong the button stays off until that outcome
      // is gone, so the refused code is not sent again as it stands.
      primary_->setEnabled(!busy() && code_.size() == CodeEntry::length && !outcomeIs(Case::codeWrong));
      showBusy(busy_, L10n::accountBusyCode);
      // Must follow showBusy(), which was just given the words for checking the code; a resend
      // shows the line without them.
      if (busy_ && resending_) busy_->setWords(std::nullopt);
      break;
    }
    case Step::key:
      if (!account().recoveryKey().pendingRecoveryKey()) {
        // The constructor reaches this through show(), so closing waits for the event loop instead
        // of happening during construction. closing_ keeps repeated refreshes from queueing a
        // second close, and the queued one checks that the sheet still exists and is not retired.
        if (!closing_) {
          closing_ = true;
          QTimer::singleShot(0, this, [self = QPointer<AccountCreateSheet>(this)] {
            if (self && !self->retired()) self->closeSheet();
          });
        }
        return;
      }
      if (!keptBox_) return show(Step::key);  // the key came after the step opened
      if (primary_) primary_->setEnabled(kept_);
      break;
  }
}

}  // namespace tallowmere::app::settings
