/*
 * Builds the confirmation dialog and passes one confirmed press on to the caller's function. The
 * first press sets busy_, which nothing here clears, and the dialog does not close itself
 * afterwards, so what follows is up to the owner. The line about a running recording can be
 * switched at any time through setRecordingRuns.
 */
#include "app/Settings/DeleteAllDataSheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UI/Layouts.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings {

DeleteAllDataSheet::DeleteAllDataSheet(const Look& look, std::function<void()> confirm, QWidget* parent)
    : QDialog(parent), confirm_(std::move(confirm)) {
  setObjectName("deleteAll.sheet");
  setWindowTitle(look.words(L10n::deleteAllHeading));
  setWindowModality(Qt::WindowModal);
  setAutoFillBackground(true);
  auto palette = this->palette();
  palette.setColor(QPalette::Window, look.colour(Palette::windowBackground));
  setPalette(palette);

  auto* column = columnOn(this, 12, {20, 20, 20, 16});
  // The dialog keeps to the size its layout asks for, so it grows and shrinks with the recording
  // line and cannot be resized by hand.
  column->setSizeConstraint(QLayout::SetFixedSize);
  auto* heading = plainLabel(look, look.words(L10n::deleteAllHeading),
                             Typography::weighted(Typography::title3(), QFont::DemiBold), Palette::label);
  // With the side margins of 20 each this makes the sheet at least 420 wide.
  heading->setMinimumWidth(380);
  column->addWidget(heading);
  column->addWidget(list(look, L10n::deleteAllGoes,
                         {L10n::deleteAllGoesRecordings, L10n::deleteAllGoesTranscripts, L10n::deleteAllGoesSettings,
                          L10n::deleteAllGoesLedger}));
  column->addWidget(list(look, L10n::deleteAllStays, {L10n::deleteAllStaysFolder, L10n::deleteAllStaysAccount}));
  recordingEnds_ = plainLabel(look, look.words(L10n::deleteAllRecordingEnds), Typography::callout(), Palette::errorText,
                              "deleteAll.recordingEnds", true);
  // Hidden until setRecordingRuns(true); a hidden label takes no room in the column.
  recordingEnds_->hide();
  column->addWidget(recordingEnds_);
  column->addWidget(secondaryLabel(look, look.words(L10n::deleteAllAfterwards), "deleteAll.afterwards", true));

  auto* buttons = innerRow(8);
  buttons->addStretch();
  auto* cancel = new QPushButton(look.words(L10n::cancel));
  cancel->setObjectName("account.sheet.cancel");
  cancel->setDefault(true);  // Return keeps everything
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  confirmButton_ = new QPushButton(look.words(L10n::deleteAllConfirm));
  confirmButton_->setObjectName("privacy.deleteAll.confirm");
  // Buttons in a dialog are auto-default unless told otherwise, and this one would then take
  // Return from Cancel when it has the focus.
  confirmButton_->setAutoDefault(false);
  destructive(confirmButton_, look);
  connect(confirmButton_, &QPushButton::clicked, this, [this] {
    if (busy_) return;
    // Set before the call, so a press that arrives while confirm_ is still running is turned away.
    busy_ = true;
    confirmButton_->setEnabled(false);
    if (confirm_) confirm_();
  });
  buttons->addWidget(cancel);
  buttons->addWidget(confirmButton_);
  column->addLayout(buttons);
}

void DeleteAllDataSheet::setRecordingRuns(bool runs) { recordingEnds_->setVisible(runs); }

// Returns a holder without a parent; the column it is added to gives it one.
QWidget* DeleteAllDataSheet::list(const Look& look, L10n::Key title, std::initializer_list<L10n::Key> items) {
  auto [holder, column] = columnWidget(4);
  column->addWidget(
      plainLabel(look, look.words(title), Typography::weighted(Typography::body(), QFont::DemiBold), Palette::label));
  for (auto item : items) {
    auto* row = titleLabel(look, QString::fromUtf8("•  ") + look.words(item), nullptr, true);
    // The key's literal names the row, so the name does not change with the language. The size is
    // passed along, so the literal need not end in a null character.
    row->setObjectName(QString::fromUtf8(item.literal.data(), qsizetype(item.literal.size())));
    row->setContentsMargins(12, 0, 0, 0);
    column->addWidget(row);
  }
  return holder;
}

}  // namespace tallowmere::app::settings
