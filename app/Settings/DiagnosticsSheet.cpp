/*
 * Lays out the diagnostics text in a read-only view above an error line, Cancel and Save. Save
 * calls the caller's function and leaves the sheet open, so closing it after a success, or calling
 * setSaveFailed after a failure, is left to the owner.
 */
#include "app/Settings/DiagnosticsSheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UI/Layouts.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings {

DiagnosticsSheet::DiagnosticsSheet(const Look& look, const std::string& text, std::function<void()> save,
                                   QWidget* parent)
    : QDialog(parent) {
  setObjectName("diagnostics.sheet");
  setWindowTitle(look.words(L10n::diagnosticsHeading));
  // Blocks the parent window but not the program's unrelated windows.
  setWindowModality(Qt::WindowModal);
  auto* column = columnOn(this, 0, {16, 16, 16, 16});
  column->addWidget(plainLabel(look, look.words(L10n::diagnosticsHeading),
                               Typography::weighted(Typography::body(), QFont::DemiBold), Palette::label));
  column->addSpacing(6);
  column->addWidget(secondaryLabel(look, look.words(L10n::diagnosticsAssurance), nullptr, true));
  column->addSpacing(10);
  // A plain-text view lays out only what is seen, so a long file opens at once.
  text_ = new QPlainTextEdit;
  text_->setObjectName("diagnostics.text");
  text_->setAccessibleName(look.words(L10n::diagnosticsFileSpoken));
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setFont(Typography::fixedWidthFont());
  text_->setPlainText(QString::fromStdString(text));
  // A fixed height keeps the sheet the same size however long the file is; the rest is reached by
  // scrolling.
  text_->setFixedHeight(326);
  column->addWidget(text_);
  column->addSpacing(14);

  auto* buttons = innerRow(8);
  failed_ = plainLabel(look, look.words(L10n::diagnosticsSaveFailed), Typography::callout(), Palette::errorText,
                       "diagnostics.error", true);
  failed_->hide();
  buttons->addWidget(failed_, 1);
  // Keeps the buttons at the right while the error line is hidden. Once shown, that line takes the
  // spare width, since it has a stretch of 1 and this one has 0.
  buttons->addStretch();
  auto* cancel = new QPushButton(look.words(L10n::diagnosticsCancel));
  cancel->setObjectName("diagnostics.cancel");
  // Otherwise Cancel would take Return from Save while it has the focus.
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* saveButton = new QPushButton(look.words(L10n::diagnosticsSave));
  saveButton->setObjectName("diagnostics.save");
  saveButton->setDefault(true);
  smallFilled(saveButton, look);
  // The connection owns the function from here on, and an empty one makes the press do nothing.
  connect(saveButton, &QPushButton::clicked, this, [save = std::move(save)] {
    if (save) save();
  });
  buttons->addWidget(cancel);
  buttons->addWidget(saveButton);
  column->addLayout(buttons);
  // Less the margins of 16 on either side, this leaves 408 for the text and the buttons.
  setFixedWidth(440);
}

// Save stays enabled either way, so a failed save can be tried again.
void DiagnosticsSheet::setSaveFailed(bool failed) { failed_->setVisible(failed); }

}  // namespace tallowmere::app::settings
