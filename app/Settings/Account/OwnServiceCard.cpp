/*
 * Draws the state of a shared OwnServiceChoice and turns button clicks into calls on it. The
 * constructor builds the widgets once; after that refresh() decides what is visible and worded,
 * and hands the form's part to showStep() while the form is open. The model's change notifier
 * calls refresh() too, so a step that ends later, such as looking at a certificate, shows up
 * without a click. The card's own contribution to that state is `editing_`, whether the address
 * form is open; the rest is read from the model at each redraw.
 */
#include "app/Settings/Account/OwnServiceCard.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UI/Layouts.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/Typography.hpp"
#include "core/Environment/OwnServiceChoice.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings {

namespace {

L10n::Key ownServiceProblemWords(ServiceAddressProblem problem) {
  // There is no default case, so a compiler that checks enum switches can point out a problem
  // added later without words. `notAnAddress` leaves the switch and takes the general sentence at
  // the end, which also gives the function a result for a value outside the enum.
  switch (problem) {
    case ServiceAddressProblem::empty:
      return L10n::accountServiceEmpty;
    case ServiceAddressProblem::notHttps:
      return L10n::accountServiceNotHttps;
    case ServiceAddressProblem::noHost:
      return L10n::accountServiceNoHost;
    case ServiceAddressProblem::badHost:
      return L10n::accountServiceBadHost;
    case ServiceAddressProblem::badPort:
      return L10n::accountServiceBadPort;
    case ServiceAddressProblem::notAnAddress:
      break;
  }
  return L10n::accountServiceNotAnAddress;
}

QString ownServiceWithHost(const Look& look, const L10n::FormatKey& key, const std::string& address) {
  return qText(look.strings.fill(key, {L10n::Argument::text("host", serviceAddressHost(address))}));
}

}  // namespace

// `choice` must not be null, as it is used unchecked here and in every redraw, while `signedIn`
// may be empty and then counts as not signed in. The order matters: the leaving question and the
// form have to exist before the first refresh(), which sets the visibility of both.
OwnServiceCard::OwnServiceCard(const Look& look, std::shared_ptr<OwnServiceChoice> choice,
                               std::function<bool()> signedIn, QWidget* parent)
    : SettingsCard(look, 9, parent), look_(look), choice_(std::move(choice)), signedIn_(std::move(signedIn)) {
  setObjectName("account.service");
  auto [row, line] = rowWidget(10);
  auto* title = titleLabel(look, look.words(L10n::accountServiceLabel));
  title->setMinimumWidth(110);
  line->addWidget(title, 0, Qt::AlignTop);
  auto* words = innerColumn(4);
  inUse_ = secondaryLabel(look, {}, "account.service.inUse", true);
  next_ = plainLabel(look, {}, Typography::callout(), Palette::label, "account.service.next", true);
  words->addWidget(inUse_);
  words->addWidget(next_);
  line->addLayout(words, 1);
  addRow(row);
  auto* buttons = innerRow(8);
  buttons->addStretch(1);
  // The label is picked once, when the card is made, by whether the build has a service to go back
  // to. Whether an account is signed in is asked at the click instead, so leave() gets the state
  // of that moment.
  back_ = button(look.words(choice_->hasBuiltIn() ? L10n::accountServiceUseBuiltIn : L10n::accountServiceStopOwn),
                 "account.service.back", [this] { choice_->leave(signedIn_ && signedIn_()); });
  // refresh() comes before the focus because it is what makes the form, and the address field
  // inside it, visible.
  useOwn_ = button(look.words(L10n::accountServiceUseOwn), "account.service.useOwn", [this] {
    editing_ = true;
    refresh();
    if (address_) address_->setFocus();
  });
  buttons->addWidget(back_);
  buttons->addWidget(useOwn_);
  auto* buttonsRow = new QWidget;
  buttonsRow->setLayout(buttons);
  buttons->setContentsMargins(0, 0, 0, 0);
  addRow(buttonsRow);
  buildLeaving();
  buildForm();
  // The guarded pointer turns null when the card is destroyed, so a notification that arrives
  // after that does nothing.
  observation_ = choice_->changeNotifier().observe([self = QPointer<OwnServiceCard>(this)] {
    if (self) self->refresh();
  });
  // The labels for the service in use and the next one were made empty; this first call gives them
  // their words and hides what does not apply yet.
  refresh();
}

QPushButton* OwnServiceCard::button(const QString& words, const char* identifier, std::function<void()> action) {
  return smallButton(look_, words, identifier, *this, std::move(action));
}

// The question is built once and stays in the card; refresh() shows it only while the model's step
// is AskingToLeave. Staying dismisses that step and redraws at once, while leaving calls
// useBuiltIn() and leaves the redraw to the model's notification.
void OwnServiceCard::buildLeaving() {
  leaving_ = new QWidget;
  leaving_->setObjectName("account.service.leaving");
  auto* column = columnOn(leaving_, 8, {0, 6, 0, 0});
  column->addWidget(
      secondaryLabel(look_, look_.words(L10n::accountServiceLeaveQuestion), "account.service.leaveQuestion", true));
  auto* answers = innerRow(8);
  answers->addStretch(1);
  answers->addWidget(button(look_.words(L10n::accountServiceCancel), "account.service.stay", [this] {
    choice_->dismiss();
    refresh();
  }));
  auto* leave = new PrimaryButton(look_.words(L10n::accountServiceLeaveConfirm), look_.appearance);
  leave->setObjectName("account.service.leave");
  connect(leave, &QPushButton::clicked, this, [this] { choice_->useBuiltIn(); });
  answers->addWidget(leave);
  column->addLayout(answers);
  addRow(leaving_);
}

void OwnServiceCard::buildForm() {
  form_ = new QWidget;
  form_->setObjectName("account.service.form");
  auto* column = columnOn(form_, 8, {0, 6, 0, 0});
  auto* entry = innerRow(8);
  address_ = new QLineEdit;
  address_->setObjectName("account.service.address");
  address_->setPlaceholderText(look_.words(L10n::accountServiceAddressPlaceholder));
  address_->setAccessibleName(look_.words(L10n::accountServiceAddress));
  entry->addWidget(address_, 1);
  // The text is passed on as typed. Nothing is judged here: the outcome is read from the model's
  // step in showStep().
  connect_ = button(look_.words(L10n::accountServiceConnect), "account.service.connect",
                    [this] { choice_->check(address_->text().toStdString()); });
  // Return goes through the button rather than calling check() itself, because click() does
  // nothing on a disabled button. Both ways in are therefore closed while the model is busy.
  connect(address_, &QLineEdit::returnPressed, connect_, &QPushButton::click);
  entry->addWidget(connect_);
  column->addLayout(entry);
  status_ = secondaryLabel(look_, {}, "account.service.status", true);
  column->addWidget(status_);

  fingerprintBlock_ = new QWidget;
  fingerprintBlock_->setObjectName("account.service.fingerprintBlock");
  auto* block = columnOn(fingerprintBlock_, 2);
  block->addWidget(plainLabel(look_, look_.words(L10n::accountServiceFingerprintLabel), Typography::footnote(),
                              Palette::cardSecondaryText));
  fingerprint_ =
      plainLabel(look_, {}, Typography::fixedWidthFont(), Palette::label, "account.service.fingerprint", true);
  // Selecting by mouse lets the person copy the fingerprint and compare it elsewhere.
  fingerprint_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  block->addWidget(fingerprint_);
  column->addWidget(fingerprintBlock_);
  signsOut_ = secondaryLabel(look_, look_.words(L10n::accountServiceSignsOut), "account.service.signsOut", true);
  column->addWidget(signsOut_);

  auto* answers = innerRow(8);
  answers->addStretch(1);
  answers->addWidget(button(look_.words(L10n::accountServiceCancel), "account.service.cancel", [this] {
    // `editing_` has to be false before refresh() runs, since the form's visibility is taken from
    // it. Dismissing the step alone would leave the form open.
    editing_ = false;
    choice_->dismiss();
    refresh();
  }));
  // Made without words because they depend on the certificate; showStep() sets them in the same
  // pass that makes the button visible.
  use_ = new PrimaryButton({}, look_.appearance);
  use_->setObjectName("account.service.use");
  connect(use_, &QPushButton::clicked, this, [this] { choice_->use(); });
  answers->addWidget(use_);
  column->addLayout(answers);
  addRow(form_);
}

// Safe to repeat at any time: it sets every text and visibility from the model's present state and
// does not build on the last redraw.
void OwnServiceCard::refresh() {
  const auto& inUse = choice_->inUse();
  switch (inUse.kind) {
    case ServiceInUse::Kind::builtIn:
      inUse_->setText(look_.words(L10n::accountServiceBuiltIn));
      break;
    case ServiceInUse::Kind::onThisComputer:
      inUse_->setText(look_.words(L10n::accountServiceOnThisComputer));
      break;
    case ServiceInUse::Kind::own:
      inUse_->setText(ownServiceWithHost(look_, L10n::accountServiceOwnFormat, inUse.address.value_or("")));
      break;
    case ServiceInUse::Kind::none:
      inUse_->setText(look_.words(L10n::accountServiceNone));
      break;
  }
  const auto chosen = choice_->chosen();
  // The line is worded below even while hidden, so it is visible only when the next start differs
  // from this run. With nothing chosen, the words name the built-in service, or none if the build
  // has no such service.
  next_->setVisible(choice_->changesAtNextStart());
  if (chosen)
    next_->setText(ownServiceWithHost(look_, L10n::accountServiceNextOwnFormat, chosen->address));
  else
    next_->setText(look_.words(choice_->hasBuiltIn() ? L10n::accountServiceNextBuiltIn : L10n::accountServiceNextNone));
  // Back to the build's own is offered while the person's own is used or chosen, and asked about
  // while signed in.
  const bool asking = std::holds_alternative<OwnServiceChoice::AskingToLeave>(choice_->step());
  leaving_->setVisible(asking);
  // For example, with the built-in service in use and an own one chosen, the button shows, so that
  // the choice can be taken back. With an own service in use, none chosen and a change due at the
  // next start, it hides: going back is already arranged.
  back_->setVisible(!asking &&
                    (chosen.has_value() || (inUse.kind == ServiceInUse::Kind::own && !choice_->changesAtNextStart())));
  // A stored choice closes the form. This has to stand before the lines below, which read
  // `editing_` to show either the form or the button that opens it.
  if (std::holds_alternative<OwnServiceChoice::Stored>(choice_->step())) editing_ = false;
  useOwn_->setVisible(!editing_ && !asking);
  form_->setVisible(editing_);
  if (editing_) showStep();
}

// Starts from an idle form and lets the current step change it. A step without a branch here keeps
// those defaults: no status, no fingerprint, no use button, and an address that can be edited.
void OwnServiceCard::showStep() {
  const auto& step = choice_->step();
  QString status;
  bool busy = false;
  std::optional<std::string> fingerprint;
  bool ready = false;
  if (const auto* refused = std::get_if<OwnServiceChoice::Refused>(&step)) {
    status = look_.words(ownServiceProblemWords(refused->problem));
  } else if (std::holds_alternative<OwnServiceChoice::Looking>(step)) {
    status = look_.words(L10n::accountServiceLooking);
    busy = true;
  } else if (const auto* shown = std::get_if<OwnServiceChoice::Ready>(&step)) {
    ready = true;
    // A fingerprint is present only for a certificate the person has to compare. Its presence also
    // picks the status sentence and whether the button says trust or just use.
    fingerprint = shown->sha256;
    status = shown->sha256 ? ownServiceWithHost(look_, L10n::accountServiceOwnCertificateFormat, shown->address)
                           : ownServiceWithHost(look_, L10n::accountServiceTrustedFormat, shown->address);
    use_->setText(look_.words(shown->sha256 ? L10n::accountServiceTrust : L10n::accountServiceUse));
  } else if (const auto* cannot = std::get_if<OwnServiceChoice::CannotUse>(&step)) {
    // A certificate made for another address gets its own sentence; every other result that cannot
    // be used is told as unreachable.
    const bool elsewhere = std::holds_alternative<CertificateLook::NotForThisAddress>(cannot->look.value);
    status = ownServiceWithHost(
        look_, elsewhere ? L10n::accountServiceNotForAddressFormat : L10n::accountServiceUnreachableFormat,
        cannot->address);
  } else if (std::holds_alternative<OwnServiceChoice::SigningOut>(step)) {
    status = look_.words(L10n::accountServiceSigningOut);
    busy = true;
  }
  status_->setText(status);
  // An empty label would still take up room in the column, so it is hidden instead.
  status_->setVisible(!status.isEmpty());
  fingerprintBlock_->setVisible(fingerprint.has_value());
  if (fingerprint) fingerprint_->setText(qText(fingerprintForPeople(*fingerprint)));
  // The warning needs both a usable service and an account signed in now, which is asked again at
  // each redraw.
  signsOut_->setVisible(ready && signedIn_ && signedIn_());
  use_->setVisible(ready);
  // While looking or signing out, neither the address nor Connect can be used, so no second check
  // starts from this form.
  address_->setEnabled(!busy);
  connect_->setEnabled(!busy);
}

}  // namespace tallowmere::app::settings
