/*
 * Builds a dialog for one mode of the export flow: choices, a busy row or a failure line, with the
 * buttons that mode needs. The mode is fixed at construction, so a change of mode takes a new
 * sheet. A press of the main button goes through pressPrimary() and Cancel or Escape through
 * reject(), and both only call the functions in Acts. The sheet does not close itself; its owner
 * does that.
 */
#include "app/Export/RecordExportSheet.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <type_traits>
#include <variant>

#include "app/UI/BusyBar.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

// With 20 of padding on both sides, 320 leaves 280 for the content, the fixed width given to the
// title and to the line under the checkbox.
constexpr int recordSheetWidth = 320;
constexpr int recordSheetPadding = 20;

L10n::Key recordSheetHoldsKey(ExportHolds::Main main) {
  using M = ExportHolds::Main;
  switch (main) {
    case M::noRecording:
      return L10n::exportNoRecording;
    case M::track:
      return L10n::exportHoldsTrack;
    case M::tracks:
      return L10n::exportHoldsTracks;
    case M::trackVideo:
      return L10n::exportHoldsTrackAndVideo;
    case M::all:
      return L10n::exportHoldsAll;
    case M::video:
      break;
  }
  return L10n::exportHoldsVideo;
}

}  // namespace

QString RecordExportSheet::holdsWords(const L10n::Strings& strings, const ExportHolds& holds) {
  QString words = qWords(strings, recordSheetHoldsKey(holds.main));
  // With no recording the sentence stands alone, whatever the camera flag and image count say.
  // Otherwise each part adds its own words after a space: tracks with a camera and 3 images give
  // three pieces in a row.
  if (holds.main == ExportHolds::Main::noRecording) return words;
  if (holds.camera) words += ' ' + qWords(strings, L10n::exportHoldsCamera);
  if (holds.images > 0)
    words += ' ' + QString::fromStdString(
                       strings.fill(L10n::exportHoldsImagesFormat, {L10n::Argument::count("count", holds.images)}));
  return words;
}

// Puts the column on the sheet first, as addChoices() fetches it with layout(), then the body of
// the mode, then the buttons. The mode is copied because pressPrimary() reads it when `sheet` may
// be long gone. Whether there is a recording goes by the list of files, not by the byte count.
RecordExportSheet::RecordExportSheet(const RecordExportFlow::Sheet& sheet, Acts acts, const L10n::Strings& strings,
                                     Appearance appearance, QWidget* parent)
    : QDialog(parent), acts_(std::move(acts)), mode_(sheet.mode), hasRecording_(!sheet.recording.files.empty()) {
  setObjectName("library.export");
  // Blocks the parent window alone; with no parent there is none to single out, so the whole
  // application is blocked.
  setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  // No close button: the sheet ends through its own buttons (Escape is Cancel).
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  const QString title = qWords(strings, L10n::exportTitle);
  setWindowTitle(title);
  setAccessibleName(title);
  setFixedWidth(recordSheetWidth);

  auto* column = columnOn(this, 14, {recordSheetPadding, recordSheetPadding, recordSheetPadding, recordSheetPadding});
  column->setSizeConstraint(QLayout::SetFixedSize);
  auto* heading = plainTextLabel(title, Typography::weighted(Typography::title3(), QFont::DemiBold),
                                 qColour(Palette::label, appearance), this);
  heading->setObjectName("library.export.title");
  // The layout sizes the sheet to its content; the title's width holds every mode at the sheet's width.
  heading->setFixedWidth(recordSheetWidth - 2 * recordSheetPadding);
  column->addWidget(heading);

  const QColor secondary = qColour(Palette::librarySecondaryText, appearance);
  std::visit(
      [&](const auto& mode) {
        using Mode = std::decay_t<decltype(mode)>;
        // The branches are chosen at compile time because the last one reads noSpace, which the
        // modes before it need not have.
        if constexpr (std::is_same_v<Mode, RecordExportMode::Choosing>) {
          addChoices(sheet, strings, appearance);
        } else if constexpr (std::is_same_v<Mode, RecordExportMode::Exporting>) {
          auto* row = innerRow(8);
          auto* busy = busyBar(60, 8, this);
          auto* words = plainTextLabel(qWords(strings, L10n::exportExporting), Typography::callout(), secondary, this);
          words->setObjectName("library.export.exporting");
          row->addWidget(busy);
          row->addWidget(words, 1);
          column->addLayout(row);
        } else {
          auto* words = plainTextLabel(qWords(strings, mode.noSpace ? L10n::exportNoSpace : L10n::exportWriteFailed),
                                       Typography::callout(), qColour(Palette::errorText, appearance), this);
          words->setObjectName("library.export.failed");
          column->addWidget(words);
        }
      },
      sheet.mode.value);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new QPushButton(qWords(strings, L10n::exportCancel), this);
  cancel_->setObjectName("library.export.cancel");
  // A button in a QDialog is auto-default unless told otherwise, and would take Return while it
  // has the focus. Return is left to the main button, and presses nothing while exporting, when
  // there is none.
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  buttons->addWidget(cancel_);
  const bool choosing = std::holds_alternative<RecordExportMode::Choosing>(mode_.value);
  const bool failed = std::holds_alternative<RecordExportMode::Failed>(mode_.value);
  // Exporting is neither, so primary_ stays null then.
  if (choosing || failed) {
    primary_ = new QPushButton(qWords(strings, choosing ? L10n::exportExport : L10n::exportTryAgain), this);
    primary_->setObjectName(choosing ? "library.export.export" : "library.export.tryAgain");
    primary_->setDefault(true);
    connect(primary_, &QPushButton::clicked, this, [this] { pressPrimary(); });
    buttons->addWidget(primary_);
  }
  column->addLayout(buttons);
}

void RecordExportSheet::addChoices(const RecordExportFlow::Sheet& sheet, const L10n::Strings& strings,
                                   Appearance appearance) {
  auto* column = static_cast<QVBoxLayout*>(layout());
  auto* formats = new QWidget(this);
  formats->setObjectName("library.export.format");
  formats->setAccessibleName(qWords(strings, L10n::exportFormat));
  auto* formatColumn = new QVBoxLayout(formats);
  formatColumn->setContentsMargins(0, 0, 0, 0);
  markdown_ = new QRadioButton(qWords(strings, L10n::exportMarkdown), formats);
  markdown_->setObjectName("library.export.markdown");
  pdf_ = new QRadioButton(qWords(strings, L10n::exportPDF), formats);
  pdf_->setObjectName("library.export.pdf");
  auto* group = new QButtonGroup(formats);
  group->addButton(markdown_);
  group->addButton(pdf_);
  (sheet.format == ExportFormat::pdf ? pdf_ : markdown_)->setChecked(true);
  formatColumn->addWidget(markdown_);
  formatColumn->addWidget(pdf_);
  column->addWidget(formats);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  column->addWidget(divider);

  auto* recording = innerColumn(8);
  const std::string size = DisplayFormats::byteCount(sheet.recording.bytes, strings.locale());
  // Filled from the inside out: the size goes into the recording phrase, and that phrase into the
  // checkbox's label.
  const std::string what = strings.fill(L10n::exportIncludeRecordingFormat, {L10n::Argument::text("size", size)});
  include_ = new QCheckBox(
      QString::fromStdString(strings.fill(L10n::exportIncludeFormat, {L10n::Argument::text("what", what)})), this);
  include_->setObjectName("library.export.include");
  include_->setChecked(sheet.includes);
  include_->setEnabled(hasRecording_);
  holds_ = plainTextLabel(holdsWords(strings, sheet.holds), Typography::subheadline(),
                          qColour(Palette::librarySecondaryText, appearance), this);
  holds_->setObjectName("library.export.holds");
  // The line keeps its place while the checkbox is off, so the sheet does not change height.
  QSizePolicy keep = holds_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  holds_->setSizePolicy(keep);
  holds_->setFixedWidth(recordSheetWidth - 2 * recordSheetPadding);
  // Connected after setChecked(), so the first state sends nothing here; the call at the end of
  // this method sets the line for it.
  connect(include_, &QCheckBox::toggled, this, [this] { followInclude(); });
  recording->addWidget(include_);
  recording->addWidget(holds_);
  column->addLayout(recording);
  followInclude();
}

void RecordExportSheet::followInclude() {
  if (!holds_) return;
  // With a recording, the line shows only while the box is checked. Without one it shows whatever
  // the box says, as the box is disabled then.
  holds_->setVisible(!hasRecording_ || include_->isChecked());
}

void RecordExportSheet::pressPrimary() {
  // The mode is tested first because pdf_ and include_ are made only on a choosing sheet; they are
  // null on a failed one.
  if (std::holds_alternative<RecordExportMode::Choosing>(mode_.value)) {
    const ExportFormat format = pdf_->isChecked() ? ExportFormat::pdf : ExportFormat::markdown;
    if (acts_.exportChosen) acts_.exportChosen(format, include_->isChecked());
  } else if (acts_.tryAgain) {
    acts_.tryAgain();
  }
}

// QDialog sends Escape here. The base reject() is not called, so the sheet stays up until its
// owner closes it; without a cancel function nothing happens.
void RecordExportSheet::reject() {
  if (acts_.cancel) acts_.cancel();
}

}  // namespace tallowmere::app
