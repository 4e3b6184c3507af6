/*
 * Gives the account sheets their shared working: a replaceable frame, ready-made buttons and
 * fields, and one path from an operation to its answer on screen. `run` marks the sheet busy,
 * starts the operation, and hands the answer to a step that usually stores an outcome; `refresh`,
 * written by the concrete sheet, then redraws from that state. Changes of the account model and of
 * the router lead to the same `refresh`. Callbacks that may come late first check that the sheet
 * still exists and is not retired. Closing means clearing the router's route, not closing a window
 * from here.
 */
#include "app/Settings/Account/AccountSheet.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Settings/Account/CodeBoxes.hpp"
#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/BusyLine.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/RetireWidget.hpp"
#include "app/UI/Typography.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/App/AccountSheets.hpp"
#include "core/App/AccountWords.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings {

// `refresh` is pure virtual, so it cannot be called here. A concrete sheet draws itself at the end
// of its own constructor, once its widgets exist.
AccountSheet::AccountSheet(AccountSheetContext context, QWidget* parent) : QWidget(parent), context_(context) {
  auto* column = columnOn(this, 0);
  column->setSizeConstraint(QLayout::SetFixedSize);
  accountChanges_ = context_.account.changeNotifier().observe([self = QPointer<AccountSheet>(this)] {
    // Both checks are needed: a retired sheet can still exist for a while, because the presenter
    // deletes it later.
    if (self && !self->retired()) self->refresh();
  });
  routerChanges_ = context_.sheets.observe([self = QPointer<AccountSheet>(this)] {
    if (self && !self->retired()) self->refresh();
  });
}

AccountSheet::~AccountSheet() = default;

// Lets a sheet put a refusal beside the field it concerns: the result is empty when there is no
// outcome or when the outcome is not listed.
std::optional<QString> AccountSheet::sentenceFor(std::initializer_list<AccountOutcome::Case> cases) const {
  if (!outcome_) return std::nullopt;
  for (auto what : cases)
    if (outcome_->what == what) return sentence();
  return std::nullopt;
}

std::optional<QString> AccountSheet::sentence() const {
  auto words = AccountWords::sentence(outcome_, context_.look.strings);
  if (!words) return std::nullopt;
  return qText(*words);
}

AccountSheetFrame& AccountSheet::frame(const QString& heading, std::optional<QString> hint) {
  // Pointers a sheet keeps to widgets of the old frame must be set anew after this call.
  if (frame_) retireWidget(*frame_, layout());
  frame_ = new AccountSheetFrame(heading, std::move(hint), appearance(), this);
  layout()->addWidget(frame_);
  // Call `frame` before `cancelButton`: this line would otherwise wipe the Escape action that the
  // button has just set.
  escape_ = nullptr;
  return *frame_;
}

QPushButton* AccountSheet::cancelButton(std::function<void()> before) {
  auto* button = accountCancelButton(context_.look.strings, appearance());
  auto cancel = [self = QPointer<AccountSheet>(this), before = std::move(before)] {
    if (!self || self->retired()) return;
    // Runs while the sheet is still open, since clearing the route ends it.
    if (before) before();
    self->closeSheet();
  };
  connect(button, &QPushButton::clicked, this, cancel);
  escape_ = cancel;
  return button;
}

PrimaryButton* AccountSheet::primaryButton(L10n::Key key, std::function<void()> action, const char* identifier) {
  auto* button = new PrimaryButton(words(key), appearance());
  button->setObjectName(identifier);
  connect(button, &QPushButton::clicked, this, [self = QPointer<AccountSheet>(this), action = std::move(action)] {
    if (self && !self->retired() && action) action();
  });
  return button;
}

BusyLine* AccountSheet::busyLine() { return new BusyLine(context_.look.strings, platform::DesktopLook{appearance()}); }

AccountField* AccountSheet::accountField(L10n::Key label, const char* identifier, AccountField::Options options) {
  return new AccountField(context_.look.strings, appearance(), label, identifier, std::move(options));
}

AccountField* AccountSheet::refreshingField(L10n::Key label, const char* identifier, AccountField::Options options) {
  auto* field = accountField(label, identifier, std::move(options));
  // Qt sends `textEdited` for typing but not for `setText`, so a `refresh` that sets the text does
  // not start itself again.
  connect(&field->field(), &QLineEdit::textEdited, this, [this] { refresh(); });
  return field;
}

AccountRefusal* AccountSheet::refusalLine() { return new AccountRefusal({}, appearance()); }

ServiceWords AccountSheet::serviceWords() const {
  return ServiceWords::of(context_.account.environment().account.serviceInUse);
}

QLabel* AccountSheet::detailLine(L10n::Key key) const {
  return plainLabel(look(), words(key), Typography::subheadline(), Palette::cardSecondaryText, nullptr, true);
}

// `code` is held by reference and must outlive the boxes, so it should be a field of the sheet and
// not a local variable.
CodeBoxes* AccountSheet::emailCodeBoxes(std::string& code) {
  return new CodeBoxes(look(), code, [this, &code](const std::string& typed) {
    code = typed;
    // `setOutcome` redraws by itself, hence the return before the plain `refresh`.
    if (outcomeIs(AccountOutcome::Case::codeWrong)) return setOutcome(std::nullopt);
    refresh();
  });
}

std::string AccountSheet::codeAddress() {
  const auto& held = context_.account.codeEmail();
  return held ? *held : context_.sheets.email();
}

// Needs a frame: call `frame` first, as `frame_` is used without a check.
void AccountSheet::hintCodeAddress(L10n::FormatKey format) {
  // The address is the person's own text: it is only ever an argument of the words.
  frame_->setHint(qText(context_.look.strings.fill(format, {L10n::Argument::text("email", codeAddress())})));
}

void AccountSheet::showBusy(BusyLine* line, L10n::Key key) const {
  if (!line) return;
  line->setVisible(busy_);
  line->setWords(busy_ ? std::optional(key) : std::nullopt);
}

void AccountSheet::run(const std::function<void(std::function<void(AccountOutcome)>)>& operation,
                       std::function<void(AccountOutcome)> then) {
  setBusy(true);
  operation(whileOpen<AccountOutcome>([this, then = std::move(then)](AccountOutcome outcome) {
    // Cleared before `then`, so that a redraw made inside it, for example by `setOutcome`, already
    // shows the idle sheet.
    busy_ = false;
    then(outcome);
    // `then` may have closed the sheet, and a retired one is not redrawn. Reading `this` here
    // relies on the sheet being deleted later and not inside `then`.
    if (!retired()) refresh();
  }));
}

void AccountSheet::setOutcome(std::optional<AccountOutcome> outcome) {
  outcome_ = outcome;
  refresh();
}

void AccountSheet::closeWhenDone(const AccountOutcome& outcome) {
  if (outcome.what == AccountOutcome::Case::done) return closeSheet();
  setOutcome(outcome);
}

void AccountSheet::setBusy(bool busy) {
  busy_ = busy;
  refresh();
}

void AccountSheet::closeSheet() { context_.sheets.show(std::nullopt); }

}  // namespace tallowmere::app::settings
