#include "app/Reports/ReportSheets.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/UI/BusyLine.hpp"
#include "app/UI/Typography.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::reports {

ReportSheet::ReportSheet(std::function<void()> close, QWidget* parent) : QDialog(parent), close_(std::move(close)) {
  setWindowModality(Qt::WindowModal);
}

void ReportSheet::reject() {
  if (close_) close_();
}

namespace {

void groundOf(QWidget& sheet, const Look& look) {
  sheet.setAutoFillBackground(true);
  auto palette = sheet.palette();
  palette.setColor(QPalette::Window, look.colour(Palette::windowBackground));
  palette.setColor(QPalette::Base, look.colour(Palette::cardFill));
  palette.setColor(QPalette::Text, look.colour(Palette::label));
  palette.setColor(QPalette::WindowText, look.colour(Palette::label));
  sheet.setPalette(palette);
}

QLineEdit* sheetField(const Look& look, QVBoxLayout& column, const QString& label, const char* name, bool secure,
                      const QString& placeholder) {
  column.addWidget(plainLabel(look, label, Typography::callout(), Palette::label));
  auto* field = new QLineEdit;
  field->setObjectName(name);
  field->setAccessibleName(label);
  field->setPlaceholderText(placeholder);
  if (secure) field->setEchoMode(QLineEdit::Password);
  column.addWidget(field);
  return field;
}

}  // namespace

ReportDiagnosticsSheet::ReportDiagnosticsSheet(const Look& look, const std::string& text, std::function<void()> done,
                                               QWidget* parent)
    : ReportSheet(done, parent) {
  setObjectName("report.diagnosticsSheet");
  setWindowTitle(look.words(L10n::reportDiagnosticsSheetHeading));
  groundOf(*this, look);
  setFixedWidth(560 + 40);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(6);
  column->addWidget(heading(look, look.words(L10n::reportDiagnosticsSheetHeading)));
  column->addWidget(plainLabel(look, look.words(L10n::reportDiagnosticsSheetLine), Typography::callout(),
                               Palette::cardSecondaryText, nullptr, true));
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
  auto* doneButton = new QPushButton(look.words(L10n::reportDone));
  doneButton->setObjectName("report.diagnosticsDone");
  primaryButton(doneButton, look);
  doneButton->setDefault(true);
  connect(doneButton, &QPushButton::clicked, this, [done = std::move(done)] {
    if (done) done();
  });
  row->addWidget(doneButton);
  column->addLayout(row);
}

std::optional<std::string> ReportSignInSheet::sentence(const L10n::Strings& strings, const AccountOutcome& outcome) {
  using C = AccountOutcome::Case;
  switch (outcome.what) {
    case C::passwordWrong:
      return strings.words(L10n::accountPasswordWrong);
    case C::tooManyAttempts:
      return strings.words(L10n::accountTooMany);
    case C::disabled:
      return strings.words(L10n::accountDisabled);
    case C::settingsRefused:
      return strings.words(L10n::accountSettingsRefused);
    case C::unreachable:
      return strings.words(L10n::accountUnreachable);
    case C::codeWrong:
      return strings.words(L10n::accountCodeWrong);
    case C::emailTaken:
      return strings.words(L10n::accountEmailTaken);
    case C::passwordsDiffer:
      return strings.words(L10n::accountPasswordsDiffer);
    case C::currentPasswordWrong:
      return strings.words(L10n::accountCurrentPasswordWrong);
    case C::recoveryKeyWrong:
      return strings.words(L10n::accountRecoveryWrong);
    case C::passwordTooShort:
      return strings.fill(L10n::accountPasswordTooShortFormat,
                          {L10n::Argument::count("minimum", AccountModel::minimumPasswordLength)});
    case C::done:
    case C::refused:
      break;
  }
  return std::nullopt;
}

ReportSignInSheet::ReportSignInSheet(const Look& look, AccountModel& account, std::function<void()> makeAccount,
                                     std::function<void()> close, QWidget* parent)
    : ReportSheet(close, parent), look_(look), account_(account) {
  setObjectName("report.signInSheet");
  setWindowTitle(look.words(L10n::reportSignInHeading));
  groundOf(*this, look);
  setFixedWidth(400);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(6);
  column->addWidget(heading(look, look.words(L10n::reportSignInHeading)));
  column->addWidget(
      plainLabel(look, look.words(L10n::reportSignInLine), Typography::callout(), Palette::cardSecondaryText, nullptr, true));
  column->addSpacing(8);
  email_ = sheetField(look, *column, look.words(L10n::accountEmail), "report.signIn.email", false,
                      look.words(L10n::accountEmailPlaceholder));
  password_ = sheetField(look, *column, look.words(L10n::accountPassword), "report.signIn.password", true, {});
  passwordRefusal_ = plainLabel(look, {}, Typography::callout(), Palette::errorText, "report.signIn.passwordRefusal", true);
  column->addWidget(passwordRefusal_);
  refusal_ = plainLabel(look, {}, Typography::callout(), Palette::errorText, "report.signIn.refusal", true);
  column->addWidget(refusal_);
  column->addSpacing(8);

  auto* row = new QHBoxLayout;
  leading_ = new QStackedWidget;
  auto* make = new QPushButton(look.words(L10n::reportMakeAccount));
  make->setObjectName("report.makeAccount");
  standardButton(make, look);
  make->setAutoDefault(false);
  connect(make, &QPushButton::clicked, this, [makeAccount = std::move(makeAccount)] {
    if (makeAccount) makeAccount();
  });
  leading_->addWidget(make);
  busyLine_ = new BusyLine(look.strings, platform::DesktopLook{look.appearance, false});
  leading_->addWidget(busyLine_);
  row->addWidget(leading_);
  row->addStretch();
  auto* cancel = new QPushButton(look.words(L10n::cancel));
  cancel->setObjectName("report.signIn.cancel");
  standardButton(cancel, look);
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  row->addWidget(cancel);
  continue_ = new QPushButton(look.words(L10n::accountSignIn));
  continue_->setObjectName("report.signIn.continue");
  primaryButton(continue_, look);
  continue_->setDefault(true);
  connect(continue_, &QPushButton::clicked, this, [this] { signIn(); });
  row->addWidget(continue_);
  column->addLayout(row);
  connect(email_, &QLineEdit::textChanged, this, [this] { refresh(); });
  connect(password_, &QLineEdit::textChanged, this, [this] { refresh(); });
  refresh();
}

void ReportSignInSheet::signIn() {
  if (!continue_->isEnabled()) return;
  busy_ = true;
  refresh();
  account_.signIn(email_->text().toStdString(), password_->text().toStdString(),
                  [this, alive = std::weak_ptr(alive_)](AccountOutcome outcome) {
                    if (alive.expired()) return;
                    busy_ = false;
                    if (outcome.what == AccountOutcome::Case::done) {
                      refresh();
                      return reject();
                    }
                    outcome_ = outcome;
                    if (outcome.what == AccountOutcome::Case::passwordWrong) password_->clear();
                    refresh();
                  });
}

void ReportSignInSheet::refresh() {
  const bool wrongPassword = outcome_ && outcome_->what == AccountOutcome::Case::passwordWrong;
  const auto words = outcome_ ? sentence(look_.strings, *outcome_) : std::nullopt;
  passwordRefusal_->setText(wrongPassword && words ? qText(*words) : QString());
  showIf(passwordRefusal_, wrongPassword && words);
  refusal_->setText(!wrongPassword && words ? qText(*words) : QString());
  showIf(refusal_, !wrongPassword && words);
  leading_->setCurrentIndex(busy_ ? 1 : 0);
  busyLine_->setWords(busy_ ? std::optional(L10n::accountBusySignIn) : std::nullopt);
  continue_->setEnabled(!busy_ && !email_->text().isEmpty() && !password_->text().isEmpty());
}

}  // namespace tallowmere::app::reports
