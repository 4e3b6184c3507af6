/*
 * Builds the two dialogs of the report window and runs the sign-in one. Neither hides itself:
 * Escape, Cancel and a successful sign-in go through `ReportSheet::reject` to the callback the
 * sheet was given, and the Done button calls that callback directly. The sign-in sheet keeps its
 * state in `busy_`, `outcome_` and the two fields; typing, pressing Sign In and the account's
 * answer each lead to `refresh`, which works out from that state what is shown and enabled.
 */
#include "app/Reports/ReportSheets.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/AccountField.hpp"
#include "app/UI/AccountSheetFrame.hpp"
#include "app/UI/BusyLine.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/Typography.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/App/AccountWords.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::reports {

ReportSheet::ReportSheet(std::function<void()> close, QWidget* parent) : QDialog(parent), close_(std::move(close)) {
  // Blocks the parent window while the sheet is open and leaves unrelated windows of the program
  // usable.
  setWindowModality(Qt::WindowModal);
}

// `QDialog` brings both Escape and a close from the window system here. The base `reject` is
// deliberately not called, so the dialog stays visible, and Qt then ignores the close event; the
// callback's owner has to end the sheet. Without a callback nothing happens.
void ReportSheet::reject() {
  if (close_) close_();
}

namespace {

// Set on the sheet and inherited by children that have no palette of their own: `Base` and `Text`
// serve the text fields, `Window` and `WindowText` the ground and the labels.
void groundOf(QWidget& sheet, const Look& look) {
  sheet.setAutoFillBackground(true);
  auto palette = sheet.palette();
  palette.setColor(QPalette::Window, look.colour(Palette::windowBackground));
  palette.setColor(QPalette::Base, look.colour(Palette::cardFill));
  palette.setColor(QPalette::Text, look.colour(Palette::label));
  palette.setColor(QPalette::WindowText, look.colour(Palette::label));
  sheet.setPalette(palette);
}

}  // namespace

ReportDiagnosticsSheet::ReportDiagnosticsSheet(const Look& look, const std::string& text, std::function<void()> done,
                                               QWidget* parent)
    : ReportSheet(done, parent) {
  setObjectName("report.diagnosticsSheet");
  setWindowTitle(look.words(L10n::reportDiagnosticsSheetHeading));
  groundOf(*this, look);
  // 560 points of content plus the 20-point margin on each side, 600 in all.
  setFixedWidth(560 + 40);
  auto* column = columnOn(this, 6, {20, 20, 20, 20});
  column->addWidget(heading(look, look.words(L10n::reportDiagnosticsSheetHeading)));
  column->addWidget(secondaryLabel(look, look.words(L10n::reportDiagnosticsSheetLine), nullptr, true));
  auto* file = new QPlainTextEdit;
  file->setObjectName("report.diagnosticsText");
  file->setReadOnly(true);
  file->setLineWrapMode(QPlainTextEdit::NoWrap);
  file->setFont(Typography::fixedWidthFont());
  file->setPlainText(qText(text));
  file->setFixedHeight(360);
  file->setStyleSheet(QString("QPlainTextEdit { border: 0.5px solid %1; border-radius: 6px; padding: 8px 10px; }")
                          .arg(look.colour(Palette::separator).name(QColor::HexArgb)));
  column->addWidget(file);
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* doneButton = new PrimaryButton(look.words(L10n::reportDone), look.appearance);
  doneButton->setObjectName("report.diagnosticsDone");
  doneButton->setDefault(true);
  // The base class took its own copy of `done` before this move, so Escape and the button end in
  // the same function.
  connect(doneButton, &QPushButton::clicked, this, [done = std::move(done)] {
    if (done) done();
  });
  row->addWidget(doneButton);
  column->addLayout(row);
}

ReportSignInSheet::ReportSignInSheet(const Look& look, AccountModel& account, std::function<void()> makeAccount,
                                     std::function<void()> close, QWidget* parent)
    : ReportSheet(close, parent), look_(look), account_(account) {
  setObjectName("report.signInSheet");
  setWindowTitle(look.words(L10n::reportSignInHeading));
  groundOf(*this, look);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The sheet follows its content's size, growing and shrinking as a refusal comes and goes, and
  // cannot be resized by hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  auto* frame =
      new AccountSheetFrame(look.words(L10n::reportSignInHeading), look.words(L10n::reportSignInLine), look.appearance);
  layout->addWidget(frame);
  email_ = new AccountField(look.strings, look.appearance, L10n::accountEmail, "report.signIn.email",
                            {.secure = false, .placeholder = L10n::accountEmailPlaceholder});
  frame->add(email_);
  password_ = new AccountField(look.strings, look.appearance, L10n::accountPassword, "report.signIn.password",
                               {.secure = true});
  frame->add(password_);
  refusal_ = new AccountRefusal({}, look.appearance);
  refusal_->setObjectName("report.signIn.refusal");
  frame->add(refusal_);

  makeAccount_ = accountSecondaryButton(look.words(L10n::reportMakeAccount), look.appearance, "report.makeAccount");
  connect(makeAccount_, &QPushButton::clicked, this, [makeAccount = std::move(makeAccount)] {
    if (makeAccount) makeAccount();
  });
  busyLine_ = new BusyLine(look.strings, platform::DesktopLook{look.appearance, false});
  auto* cancel = accountCancelButton(look.strings, look.appearance);
  cancel->setObjectName("report.signIn.cancel");
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  continue_ = new PrimaryButton(look.words(L10n::accountSignIn), look.appearance);
  continue_->setObjectName("report.signIn.continue");
  connect(continue_, &QPushButton::clicked, this, [this] { signIn(); });
  frame->add(new AccountButtonRow({makeAccount_, busyLine_}, {cancel, continue_}));
  connect(&email_->field(), &QLineEdit::textChanged, this, [this] { refresh(); });
  connect(&password_->field(), &QLineEdit::textChanged, this, [this] { refresh(); });
  refresh();
}

void ReportSignInSheet::signIn() {
  // The button's state already combines "not busy" with "both fields filled", as `refresh` set it,
  // so a second call during a request ends here.
  if (!continue_->isEnabled()) return;
  // Set before the request goes out, so that an answer given at once, inside the call, still finds
  // it set and clears it.
  busy_ = true;
  refresh();
  // The answer may come after the sheet is gone. `alive_` is destroyed with the sheet, so the
  // expired weak pointer stops the callback before it touches `this`.
  account_.signIn(email_->text().toStdString(), password_->text().toStdString(),
                  [this, alive = std::weak_ptr(alive_)](AccountOutcome outcome) {
                    if (alive.expired()) return;
                    busy_ = false;
                    if (outcome.what == AccountOutcome::Case::done) {
                      refresh();
                      // Last, because the callback may end the sheet; nothing of the sheet is used
                      // after it.
                      return reject();
                    }
                    outcome_ = outcome;
                    // `outcome_` is stored first, so a refresh set off by emptying the field
                    // already shows the new refusal.
                    if (outcome.what == AccountOutcome::Case::passwordWrong) password_->setText({});
                    refresh();
                  });
}

void ReportSignInSheet::refresh() {
  const bool wrongPassword = outcome_ && outcome_->what == AccountOutcome::Case::passwordWrong;
  const auto words = AccountWords::sentence(outcome_, look_.strings);
  // The sentence goes to one of two places and the other is cleared: a wrong password fills the
  // field's refusal and hides the general line, another refusal does the reverse, and without a
  // sentence both are empty.
  password_->setRefusal(wrongPassword && words ? std::optional(qText(*words)) : std::nullopt);
  refusal_->setText(!wrongPassword && words ? qText(*words) : QString());
  showIf(refusal_, !wrongPassword && words);
  // The account button and the busy line take turns in the same part of the button row.
  showIf(makeAccount_, !busy_);
  showIf(busyLine_, busy_);
  busyLine_->setWords(busy_ ? std::optional(L10n::accountBusySignIn) : std::nullopt);
  continue_->setEnabled(!busy_ && !email_->text().isEmpty() && !password_->text().isEmpty());
}

}  // namespace tallowmere::app::reports
