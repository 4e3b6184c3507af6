/*
 * Draws whatever stage an export of the whole library has reached, and hands the person's presses
 * to the flow that runs it. The constructor makes the flow and builds the widgets once; from then
 * on a change the flow reports ends in redraw(), which reads the stage again and shows, hides and
 * words the widgets to match. While the export runs, a timer asks the flow to take up progress.
 * The window keeps no stage of its own, and Escape or a close request becomes the flow's Cancel
 * where there is one.
 */
#include "app/Export/WholeExportWindow.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Export/FileDialogs.hpp"
#include "app/UI/BusyBar.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/MergeExportPeopleSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

using WholeStage = WholeExportStage;
using WholeArgument = L10n::Argument;

constexpr int wholeExportWidth = 420;
constexpr int wholeExportPadding = 20;

QLabel* wholeExportLabel(const QFont& font, const QColor& colour, QWidget* parent) {
  auto* label = plainTextLabel({}, font, colour, parent);
  label->setFixedWidth(wholeExportWidth - 2 * wholeExportPadding);
  return label;
}

// A folder's parent as the person knows it: the home folder as "~".
std::string wholeExportPlace(const std::filesystem::path& folder) {
  // For a home folder of /home/me, the folder /home/me/Documents/Export gives "~/Documents" and
  // /home/me/Export gives "~".
  const QString parent = QString::fromStdString(folder.parent_path().string());
  const QString home = QDir::homePath();
  if (parent == home) return "~";
  // The slash keeps a sibling out: /home/meadow starts with /home/me but does not lie in it. mid()
  // keeps that slash, so the tilde goes straight before it.
  if (parent.startsWith(home + '/')) return ("~" + parent.mid(home.size())).toStdString();
  return parent.toStdString();
}

}  // namespace

// The order at the end matters: the flow must exist before anything listens to it or asks its
// stage, and build() must run before the first redraw(), which writes to the widgets without
// checking them.
WholeExportWindow::WholeExportWindow(std::shared_ptr<LibraryModel> library, FileDialogs& dialogs, FileReveal& reveal,
                                     const L10n::Strings& strings, Appearance appearance, QWidget& libraryWindow)
    : QDialog(&libraryWindow),
      library_(std::move(library)),
      dialogs_(dialogs),
      reveal_(reveal),
      strings_(strings),
      appearance_(appearance),
      libraryWindow_(libraryWindow) {
  setObjectName("library.exportAll.window");
  // A window of its own over the library window, with a title and no close control.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowModality(Qt::NonModal);
  const QString title = qText(strings_.words(L10n::exportAllTitle));
  setWindowTitle(title);
  setAccessibleName(title);
  flow_ = WholeExportFlow::make(library_, *this);
  flowHeard_ = flow_->changed.listen([this] { redraw(); });
  progress_.setInterval(progressIntervalMs);
  connect(&progress_, &QTimer::timeout, this, [this] { flow_->takeProgress(); });
  build();
  redraw();
}

// The listener holds a bare `this`. Cancelling it before the members are destroyed keeps a late
// change from reaching redraw() on a window that is half gone.
WholeExportWindow::~WholeExportWindow() { flowHeard_.cancel(); }

// Makes the widgets for the different stages together and leaves their visibility to the draw
// methods. Presses are connected once, so a handler whose meaning depends on the stage has to ask
// for it when pressed.
void WholeExportWindow::build() {
  setFixedWidth(wholeExportWidth);
  auto* column = columnOn(this, 10, {wholeExportPadding, wholeExportPadding, wholeExportPadding, wholeExportPadding});
  // The window takes the size of its layout, so it grows and shrinks as redraw() shows and hides
  // rows.
  column->setSizeConstraint(QLayout::SetFixedSize);

  auto* icon = new QLabel(this);
  icon->setAlignment(Qt::AlignHCenter);
  const QIcon appIcon = QApplication::windowIcon();
  if (!appIcon.isNull()) icon->setPixmap(appIcon.pixmap(56, 56));
  icon->setVisible(!appIcon.isNull());
  column->addWidget(icon);

  const QColor label = qColour(Palette::label, appearance_);
  const QColor secondary = qColour(Palette::librarySecondaryText, appearance_);
  heading_ = wholeExportLabel(Typography::weighted(Typography::body(), QFont::DemiBold), label, this);
  heading_->setObjectName("library.exportAll.heading");
  heading_->setAlignment(Qt::AlignHCenter);
  column->addWidget(heading_);

  reading_ = busyBar(80, 8, this);
  column->addWidget(reading_, 0, Qt::AlignHCenter);

  summary_ = wholeExportLabel(Typography::body(), label, this);
  summary_->setObjectName("library.exportAll.summary");
  column->addWidget(summary_);

  includeRow_ = new QWidget(this);
  auto* includeColumn = columnOn(includeRow_, 2);
  include_ = new QCheckBox(qText(strings_.words(L10n::exportAllInclude)), includeRow_);
  include_->setObjectName("library.exportAll.include");
  connect(include_, &QCheckBox::toggled, this, [this](bool on) { flow_->setIncludeRecordings(on); });
  includeLine_ = wholeExportLabel(Typography::callout(), secondary, includeRow_);
  includeLine_->setObjectName("library.exportAll.includeLine");
  includeLine_->setContentsMargins(22, 0, 0, 0);
  includeColumn->addWidget(include_);
  includeColumn->addWidget(includeLine_);
  column->addWidget(includeRow_);

  bar_ = new QProgressBar(this);
  bar_->setObjectName("library.exportAll.bar");
  bar_->setAccessibleName(qText(strings_.words(L10n::exportAllProgressLabel)));
  bar_->setTextVisible(false);
  bar_->setFixedWidth(wholeExportWidth - 2 * wholeExportPadding);
  column->addWidget(bar_);

  detail_ = wholeExportLabel(Typography::body(), label, this);
  detail_->setObjectName("library.exportAll.detail");
  column->addWidget(detail_);

  auto* buttons = innerRow(8);
  show_ = new QPushButton(qText(strings_.words(L10n::exportAllShowInFinder)), this);
  show_->setObjectName("library.exportAll.showInFinder");
  show_->setAutoDefault(false);
  connect(show_, &QPushButton::clicked, this, [this] { flow_->showFolder(); });
  cancel_ = new QPushButton(qText(strings_.words(L10n::exportCancel)), this);
  cancel_->setObjectName("library.exportAll.cancel");
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, [this] { flow_->cancel(); });
  primary_ = new QPushButton(this);
  primary_->setObjectName("library.exportAll.default");
  primary_->setDefault(true);
  connect(primary_, &QPushButton::clicked, this, [this] {
    // These tests must agree with the captions drawButtons() picks: the first question and both
    // refusals choose a folder, too little space goes on with transcripts only, and finished,
    // stopped, failed and empty are Done. While reading or running the button is hidden.
    const WholeStage& stage = flow_->stage();
    if (stage.is<WholeStage::Before>() || stage.is<WholeStage::RefusedRecordingsFolder>() ||
        stage.is<WholeStage::RefusedNotEmpty>())
      flow_->chooseFolder();
    else if (stage.is<WholeStage::NotEnoughSpace>())
      flow_->transcriptsOnly();
    else
      flow_->done();
  });
  buttons->addStretch(1);
  buttons->addWidget(show_);
  buttons->addWidget(cancel_);
  buttons->addWidget(primary_);
  column->addLayout(buttons);
}

void WholeExportWindow::redraw() {
  const bool running = flow_->stage().is<WholeStage::Running>();
  // start() on a running timer begins its interval again, so changes that come faster than the
  // interval would keep putting the next tick off. Hence it is started only when idle.
  if (running && !progress_.isActive()) progress_.start();
  if (!running) progress_.stop();
  drawHeading();
  drawContent();
  drawButtons();
}

// Gives one line for the stage. The last branch covers reading and the question before the export,
// which both show the plain title.
void WholeExportWindow::drawHeading() {
  const WholeStage& stage = flow_->stage();
  std::string text;
  bool failed = false;
  if (const auto* running = stage.as<WholeStage::Running>()) {
    text = strings_.fill(L10n::exportAllProgressFormat, {WholeArgument::count("done", running->progress.done),
                                                         WholeArgument::count("total", running->progress.total)});
  } else if (const auto* finished = stage.as<WholeStage::Finished>()) {
    text = strings_.fill(L10n::exportAllFinishedFormat, {WholeArgument::count("count", finished->written)});
  } else if (const auto* stopped = stage.as<WholeStage::Stopped>()) {
    text = strings_.fill(L10n::exportAllStoppedFormat, {WholeArgument::count("count", stopped->written)});
  } else if (const auto* ended = stage.as<WholeStage::Failed>()) {
    failed = true;
    text = strings_.fill(
        L10n::exportAllFailedFormat,
        {WholeArgument::text(
            "records", strings_.fill(L10n::exportAllRecordsFormat, {WholeArgument::count("count", ended->written)}))});
  } else if (const auto* space = stage.as<WholeStage::NotEnoughSpace>()) {
    text = strings_.fill(L10n::exportAllNoSpaceFormat,
                         {WholeArgument::text("size", DisplayFormats::byteCount(space->needed, strings_.locale()))});
  } else if (stage.is<WholeStage::Empty>()) {
    text = strings_.words(L10n::exportAllEmpty);
  } else if (stage.is<WholeStage::RefusedRecordingsFolder>()) {
    text = strings_.words(L10n::exportRefused);
  } else if (stage.is<WholeStage::RefusedNotEmpty>()) {
    text = strings_.words(L10n::exportAllNotEmpty);
  } else {
    text = strings_.words(L10n::exportAllTitle);
  }
  heading_->setText(qText(text));
  // Set on each redraw, as the same label serves the other stages too and would otherwise keep the
  // error colour.
  setWordsColour(heading_, qColour(failed ? Palette::errorText : Palette::label, appearance_));
}

// Shows the part that belongs to the stage and gathers the line under it in `detail`. Reading, the
// first question and an empty library leave `detail` empty, and its label is then hidden.
void WholeExportWindow::drawContent() {
  const WholeStage& stage = flow_->stage();
  const std::string& locale = strings_.locale();
  const auto size = [&](std::int64_t bytes) { return DisplayFormats::byteCount(bytes, locale); };
  // The sentence of recordings the service did not hand over, after a space; nothing for none.
  const auto notHad = [&](std::int64_t count) -> std::string {
    if (count < 1) return {};
    return " " + strings_.fill(L10n::exportAllNotDownloadedFormat, {WholeArgument::count("count", count)});
  };
  reading_->setVisible(stage.is<WholeStage::Reading>());
  const auto* before = stage.as<WholeStage::Before>();
  summary_->setVisible(before != nullptr);
  includeRow_->setVisible(before != nullptr);
  if (before) {
    const WholeExportPlan& plan = before->plan;
    // The whole size, whatever the checkbox says.
    summary_->setText(qText(L10n::exportAllSummary(strings_, plan.records, size(plan.totalBytes()))));
    // Without the blocker, setChecked() would send toggled back to the flow as if the person had
    // clicked, and a change reported from there could start a redraw inside this one. It lasts
    // until the end of this block.
    const QSignalBlocker quiet(include_);
    include_->setChecked(flow_->includeRecordings());
    includeLine_->setText(qText(
        plan.awayRecords < 1
            ? strings_.fill(L10n::exportAllIncludeLineFormat, {WholeArgument::text("size", size(plan.recordingBytes))})
            : strings_.fill(L10n::exportAllIncludeLineAwayFormat,
                            {WholeArgument::text("size", size(plan.recordingBytes)),
                             WholeArgument::text("count", strings_.number(plan.awayRecords))})));
  }
  const auto* running = stage.as<WholeStage::Running>();
  bar_->setVisible(running != nullptr);
  std::string detail;
  if (running) {
    const WholeExportProgress& progress = running->progress;
    // An export of nothing shows an empty bar, never a busy one.
    bar_->setRange(0, int(std::max<std::int64_t>(progress.total, 1)));
    // The total is at least 1 here, as for the range: 0 of 0 gives 0 in a range of 0 to 1. The cap
    // matters because QProgressBar ignores a value above its maximum, so 12 of 10 would leave the
    // bar where it was instead of full.
    bar_->setValue(int(std::min(progress.done, std::max<std::int64_t>(progress.total, 1))));
    detail = strings_.words(L10n::exportAllGoesOn);
    // With no download the standing sentence is alone. A download waiting to be tried again puts
    // its title and the seconds before it; one under way puts its title and sizes there. The test
    // asks whether a wait is set, so a wait of 0 seconds still counts.
    if (const auto& fetching = progress.downloading; fetching && fetching->againIn) {
      detail = strings_.fill(L10n::exportAllDownloadCutFormat,
                             {WholeArgument::text("title", fetching->title),
                              WholeArgument::text("seconds", strings_.number(*fetching->againIn))}) +
               " " + detail;
    } else if (fetching) {
      detail = L10n::exportAllDownloading(strings_, fetching->title, size(fetching->done), size(fetching->total)) +
               " " + detail;
    }
  } else if (const auto* finished = stage.as<WholeStage::Finished>()) {
    detail = strings_.fill(L10n::exportAllFinishedWhereFormat,
                           {WholeArgument::text("folder", finished->folder.filename().string())}) +
             notHad(finished->notDownloaded);
  } else if (const auto* stopped = stage.as<WholeStage::Stopped>()) {
    // Name and place are given apart: /home/me/Documents/Export becomes "Export" and
    // "~/Documents".
    detail = L10n::exportAllStoppedWhere(strings_, stopped->written, stopped->folder.filename().string(),
                                         wholeExportPlace(stopped->folder)) +
             notHad(stopped->notDownloaded);
  } else if (const auto* failed = stage.as<WholeStage::Failed>()) {
    // What the failure left behind: nothing, or the records already in the folder.
    detail = failed->written < 1 ? strings_.words(L10n::exportAllFailedNothing)
                                 : strings_.fill(L10n::exportAllFailedWhyFormat,
                                                 {WholeArgument::count("written", failed->written),
                                                  WholeArgument::text("folder", failed->folder.filename().string()),
                                                  WholeArgument::text("in", wholeExportPlace(failed->folder))});
    detail += notHad(failed->notDownloaded);
  } else if (const auto* space = stage.as<WholeStage::NotEnoughSpace>()) {
    // The heading gives the space needed; this gives the size of the transcripts, which is what
    // the main button offers to write instead.
    detail = strings_.fill(L10n::exportAllNoSpaceWhyFormat, {WholeArgument::text("size", size(space->transcripts))});
  } else if (stage.is<WholeStage::RefusedRecordingsFolder>()) {
    detail = strings_.words(L10n::exportAllRefusedWhy);
  } else if (stage.is<WholeStage::RefusedNotEmpty>()) {
    detail = strings_.words(L10n::exportAllNothingWritten);
  }
  detail_->setText(qText(detail));
  detail_->setVisible(!detail.empty());
  // Both branches set font and colour, because the label goes from one look to the other and back
  // as stages change.
  if (running) {
    detail_->setFont(Typography::callout());
    setWordsColour(detail_, qColour(Palette::librarySecondaryText, appearance_));
  } else {
    detail_->setFont(Typography::body());
    setWordsColour(detail_, qColour(Palette::label, appearance_));
  }
}

void WholeExportWindow::drawButtons() {
  const WholeStage& stage = flow_->stage();
  const bool ended =
      stage.is<WholeStage::Finished>() || stage.is<WholeStage::Stopped>() || stage.is<WholeStage::Failed>();
  const bool refused = stage.is<WholeStage::RefusedRecordingsFolder>() || stage.is<WholeStage::RefusedNotEmpty>();
  // Stays unset while reading and running, which hides the button; Return then presses nothing, as
  // QDialog skips a hidden default button.
  std::optional<L10n::Key> primary;
  if (stage.is<WholeStage::Before>())
    primary = L10n::exportAllChooseFolder;
  else if (ended || stage.is<WholeStage::Empty>())
    primary = L10n::exportAllDone;
  else if (stage.is<WholeStage::NotEnoughSpace>())
    primary = L10n::exportAllTranscriptsOnly;
  else if (refused)
    primary = L10n::exportAllChooseAnother;
  // reject() goes by this visibility, so a change here also changes what Escape and a close
  // request do.
  cancel_->setVisible(!ended && !stage.is<WholeStage::Empty>());
  show_->setVisible(ended);
  primary_->setVisible(primary.has_value());
  if (primary) primary_->setText(qText(strings_.words(*primary)));
}

void WholeExportWindow::presentWindow() {
  if (!isVisible()) {
    // The size has to be settled first, as the move below takes half of it: a centre of (700, 400)
    // and a size of 420 by 300 put the corner at (490, 250).
    adjustSize();
    // Centred on the library window while it is shown, else on its screen.
    const QRect over =
        libraryWindow_.isVisible() ? libraryWindow_.frameGeometry() : libraryWindow_.screen()->availableGeometry();
    move(over.center() - QPoint(width() / 2, height() / 2));
    show();
  }
  raise();
  activateWindow();
}

void WholeExportWindow::closeWindow() {
  // The flag marks a closing that came through this method, so that a close event arriving during
  // hide() goes to QDialog instead of being turned into Cancel. The window is hidden, not
  // destroyed, and presentWindow() can show it again.
  closing_ = true;
  hide();
  closing_ = false;
}

std::optional<std::filesystem::path> WholeExportWindow::chooseFolder(const std::string& suggestedName) {
  FileDialogs::Save save;
  save.title = qText(strings_.words(L10n::exportAllPanelMessage));
  save.suggestedName = QString::fromStdString(suggestedName);
  // Filter and suffix stay empty, which asks for a new folder rather than a file. The chooser
  // opens over this window, not the library's.
  return dialogs_.save(*this, save);
}

void WholeExportWindow::reveal(const std::filesystem::path& folder) { reveal_.show({folder}); }

// Escape comes here. The Cancel button's visibility stands for whether there is something to
// cancel: once the export has ended or the library is empty, this does nothing and the window
// waits for Done. The base reject() is not called, so the window does not hide by itself.
void WholeExportWindow::reject() {
  if (cancel_->isVisible()) flow_->cancel();
}

void WholeExportWindow::closeEvent(QCloseEvent* event) {
  // Only the flow closes the window; a close asked from outside is Cancel where there is one.
  if (closing_) return QDialog::closeEvent(event);
  event->ignore();
  reject();
}

}  // namespace tallowmere::app
