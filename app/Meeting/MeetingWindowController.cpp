#include "app/Meeting/MeetingWindowController.hpp"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "app/Hosts/ImageDrop.hpp"
#include "app/Meeting/AddAttendeeField.hpp"
#include "app/Meeting/MeetingDetailsView.hpp"
#include "app/Meeting/MeetingDrawing.hpp"
#include "app/Meeting/MeetingPlacement.hpp"
#include "app/Meeting/MeetingScreens.hpp"
#include "app/Meeting/NameBreaks.hpp"
#include "app/UI/Announcer.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/Typography.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/MeetingSentences.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingParticipantList.hpp"
#include "core/Meeting/MeetingRename.hpp"
#include "core/Meeting/MeetingScreenshots.hpp"
#include "core/Meeting/MeetingWindow.hpp"
#include "core/Meeting/MeetingWindowFacts.hpp"
#include "core/Settings/StoredPoint.hpp"
#include "core/Settings/WindowSettings.hpp"

namespace tallowmere::app {

using namespace MeetingDrawing;
namespace Facts = MeetingWindowFacts;

namespace {

constexpr double capWithoutScreen = 760;
constexpr double capLimit = 640;
constexpr double capFloor = 300;

base::Bytes bytesOf(const QByteArray& data) { return base::Bytes(data.begin(), data.end()); }

}  // namespace

MeetingWindowController::MeetingWindowController(std::shared_ptr<AppModel> model, const L10n::Strings& strings,
                                                 Appearance appearance, std::unique_ptr<MeetingScreens> screens,
                                                 std::unique_ptr<Announcer> announcer, Hooks hooks)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      model_(std::move(model)),
      strings_(strings),
      appearance_(appearance),
      screens_(std::move(screens)),
      announcer_(std::move(announcer)),
      hooks_(std::move(hooks)) {
  if (!announcer_) announcer_ = makeAccessibleAnnouncer(this);
  setObjectName("meeting");
  setWindowTitle(qText(strings_.words(L10n::meetingWindowTitle)));
  setAccessibleName(windowTitle());
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAutoFillBackground(true);
  setColour(this, Palette::windowBackground, appearance_, QPalette::Window);
  if (!hooks_.clipboard) hooks_.clipboard = [] { return QGuiApplication::clipboard()->mimeData(); };

  // Every action holds the window weakly: after it is gone they do nothing.
  const auto weakly = [alive = std::weak_ptr(alive_), this](void (MeetingWindowController::*step)()) {
    return [alive, this, step] {
      if (alive.lock()) (this->*step)();
    };
  };
  const auto through = [alive = std::weak_ptr(alive_)](std::function<void()> call) {
    return [alive, call = std::move(call)] {
      if (alive.lock()) call();
    };
  };
  actions_.pause = through([this] { model_->recording().pauseRecording(); });
  actions_.resume = through([this] {
    model_->recording().resumeRecording();
    // Resuming ends the question for a title.
    if (const auto& meeting = model_->recording().meeting()) meeting->setAsksForName(false);
  });
  actions_.finish = weakly(&MeetingWindowController::finish);
  actions_.discard = through([this] { hooks_.askToDiscard(); });
  actions_.takeScreenshot = weakly(&MeetingWindowController::takeScreenshot);
  actions_.openScreenSettings = through([this] { hooks_.openScreenSettings(); });

  auto* column = columnOn(this, 0);
  // The desktop's title bar takes no buttons of ours: pause and resume sit in a slim bar under it.
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(14, 6, 14, 0);
  bar->addStretch();
  pause_ = new QPushButton(this);
  pause_->setObjectName("meeting.pause");
  pause_->setFont(Typography::callout());
  pause_->setFocusPolicy(Qt::TabFocus);
  connect(pause_, &QPushButton::clicked, this, [this] {
    if (model_->state().recording.kind == RecordingActivity::Kind::paused)
      actions_.resume();
    else
      actions_.pause();
  });
  bar->addWidget(pause_);
  column->addLayout(bar);
  drop_ = new ImageDropView(this);
  auto* dropColumn = new QVBoxLayout(drop_);
  dropColumn->setContentsMargins(0, 0, 0, 0);
  column->addWidget(drop_);
  connect(drop_, &ImageDropView::imageDropped, this, [this](const QByteArray& data) {
    if (const auto& meeting = model_->recording().meeting()) meeting->participantList().readScreenshot(bytesOf(data));
  });
  connect(drop_, &ImageDropView::draggedOver, this, [this](bool over) {
    if (const auto& meeting = model_->recording().meeting()) meeting->participantList().dragIsOver(over);
  });
  updatePauseButton();

  auto& window = model_->meetingWindow();
  window.setPresent([alive = std::weak_ptr(alive_), this](MeetingWindowShowing how) {
    if (!alive.lock()) return false;
    const bool shown = present(how);
    if (shown) shownCount_ = model_->meetingWindow().showings();
    return shown;
  });
  window.setOnHidden([alive = std::weak_ptr(alive_), this] {
    if (alive.lock()) hide();
  });
  observations_.push_back(model_->changeNotifier().observe([this] { watch(); }));
  observations_.push_back(window.observe([this] { watch(); }));
  remembering_.setSingleShot(true);
  remembering_.setInterval(300);
  connect(&remembering_, &QTimer::timeout, this, [this] { rememberPlace(); });
  qApp->installEventFilter(this);
  watch();
}

MeetingWindowController::~MeetingWindowController() {
  qApp->removeEventFilter(this);
  *alive_ = false;
  alive_.reset();
  model_->meetingWindow().setPresent({});
  model_->meetingWindow().setOnHidden({});
}

void MeetingWindowController::watch() {
  const auto& meeting = model_->recording().meeting();
  auto& window = model_->meetingWindow();
  if (meeting != shownMeeting_) {
    // The content belongs to the meeting it was made for: it goes before that meeting does.
    if (isVisible() && !meeting) hide();
    delete details_;
    details_ = nullptr;
    meetingObservation_ = meeting ? meeting->observe([this] { watch(); }) : base::Observation();
    shownMeeting_ = meeting;
    if (meeting && isVisible()) makeContent();
  }
  updatePauseButton();
  followRecording();
  if (window.showings() != shownCount_ && window.isShown() && window.lastShowing()) {
    if (present(*window.lastShowing())) shownCount_ = window.showings();
  }
  if ((!meeting || !window.isShown()) && isVisible()) hide();
  const auto title = qText(Facts::windowTitle(strings_, meeting.get()));
  if (windowTitle() != title) setWindowTitle(title);
  if (!meeting) return;
  if (meeting->rename().renaming() && isVisible() && !isActiveWindow()) activateWindow();
  const auto& line = meeting->confirmation();
  if (line && line->markID != announced_ && isVisible()) {
    announced_ = line->markID;
    announce(Facts::announcement(strings_, *line));
  }
  // A screenshot taken from the window is told once more with the number kept so far.
  if (awaitingScreenshot_ && !meeting->screenshots().isTakingScreenshot()) {
    awaitingScreenshot_ = false;
    if (line && std::holds_alternative<MeetingConfirmation::ScreenshotKept>(line->kind) && isVisible())
      announce(L10n::screenshotSpoken(strings_, DisplayFormats::audioLength(line->time, strings_.locale()),
                                      meeting->screenshots().screenshotsKept()));
  }
}

void MeetingWindowController::followRecording() {
  if (!details_) return;
  const auto& recording = model_->state().recording;
  details_->setRecording({recording.isRecordingOrPaused() ? recording.elapsed : 0,
                          recording.kind == RecordingActivity::Kind::paused,
                          model_->state().screenPermission == ScreenPermission::allowed});
}

bool MeetingWindowController::present(MeetingWindowShowing how) {
  if (!model_->recording().meeting()) return false;
  if (!details_ || shownMeeting_ != model_->recording().meeting()) {
    shownMeeting_ = model_->recording().meeting();
    meetingObservation_ = shownMeeting_->observe([this] { watch(); });
    makeContent();
  }
  model_->recording().readScreenPermission();
  followRecording();
  const bool placing = !isVisible();
  if (placing) {
    fitContent();
    place();
  }
  setAttribute(Qt::WA_ShowWithoutActivating, how == MeetingWindowShowing::byItself);
  QWidget::show();
  raise();
  if (how == MeetingWindowShowing::fromPanel) activateWindow();
  // Once shown, the desktop's frame is known: the height the title bar leaves and the corner are
  // worked out again with it.
  if (placing) {
    fitContent();
    place();
  }
  // The window comes up with no field holding the keyboard.
  QTimer::singleShot(0, this, [this] {
    if (auto* focused = focusWidget()) focused->clearFocus();
  });
  if (how == MeetingWindowShowing::byItself)
    announce(strings_.fill(L10n::meetingAnnouncedFormat, {L10n::Argument::text("title", windowTitle().toStdString())}));
  return true;
}

double MeetingWindowController::contentCap() const {
  const auto primary = screens_->primary();
  const double available = primary ? primary->available.height() - 40 : capWithoutScreen;
  // Nothing before the window was first shown: the desktop decorates it only then.
  const double titleBar = decoration().top() + decoration().bottom();
  return std::max(capFloor, std::min(available, capLimit) - titleBar - 26);  // 26: the pause bar
}

void MeetingWindowController::fitContent() {
  if (fitting_) return;
  fitting_ = true;
  heightCap_ = contentCap();
  if (details_) details_->setHeightCap(heightCap_);
  // The window is as tall as what it holds now, never what an earlier recording held: a
  // top-level window grows to its content's minimum by itself but never shrinks back.
  // The drop area's own layout first, which holds the content and keeps its last measure.
  for (auto* held : {drop_->layout(), layout()}) {
    held->invalidate();
    held->activate();
  }
  resize(layout()->totalSizeHint());
  fitting_ = false;
  holdUnderPointer();
}

void MeetingWindowController::holdUnderPointer() {
  if (!details_ || fitting_) return;
  std::optional<double> most;
  const auto screen = MeetingPlacement::screenOf(frame(), screens_->screens());
  if (isVisible() && screens_->placesWindows() && screen && geometry().contains(QCursor::pos()))
    most = details_->height() + std::max(0, frame().top() - screen->available.top());
  details_->holdHeightAt(most);
}

QMargins MeetingWindowController::decoration() const {
  // Asked of the window itself: the widget's own frame measure is renewed only by a move, and the
  // desktop may frame the window without moving it.
  const auto* handle = windowHandle();
  return handle && isVisible() ? handle->frameMargins() : QMargins();
}

QRect MeetingWindowController::frame() const {
  // The window's own geometry is the one last asked for; the widget's follows only once the
  // desktop has told of the move.
  const auto* handle = windowHandle();
  return handle && isVisible() ? handle->frameGeometry() : frameGeometry();
}

void MeetingWindowController::moveFrameTo(QPoint origin) {
  placing_ = true;
  if (auto* handle = windowHandle(); handle && isVisible())
    handle->setFramePosition(origin);
  else
    move(origin);
  placing_ = false;
}

void MeetingWindowController::followFrame() {
  // The desktop frames the window a moment after it is shown: its title bar then pushes the
  // window down by its height. Placed again with its frame, the whole window stands where it
  // should; that move is the desktop's, not the person's, and is not remembered.
  if (!isVisible() || !screens_->placesWindows() || decoration() == placedDecoration_) return;
  fitContent();
  place();
}

void MeetingWindowController::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  holdUnderPointer();
}

void MeetingWindowController::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  holdUnderPointer();
}

void MeetingWindowController::makeContent() {
  heightCap_ = contentCap();
  delete details_;
  details_ = new MeetingDetailsView({*shownMeeting_, strings_, appearance_, *announcer_}, actions_,
                                    model_->environment().settings, heightCap_, drop_);
  drop_->layout()->addWidget(details_);
  // Counted by the layout while the window is still hidden, so the window is sized with it.
  details_->show();
  connect(details_, &MeetingDetailsView::heightChanged, this, [this] {
    if (isVisible()) fitContent();
  });
  announced_ = shownMeeting_->confirmation() ? std::optional(shownMeeting_->confirmation()->markID) : std::nullopt;
}

void MeetingWindowController::place() {
  if (!screens_->placesWindows()) return;  // the compositor places windows
  const auto saved = model_->environment().settings.windows().meetingDetailsWindowOrigin();
  const std::optional<QPoint> remembered = saved ? std::optional(QPoint(int(saved->x), int(saved->y))) : std::nullopt;
  const auto margins = decoration();
  const auto framed = size().expandedTo(sizeHint()).grownBy(margins);
  const auto origin =
      MeetingPlacement::origin(framed, remembered, screens_->screens(), screens_->primary(), hooks_.statusItemDisplay(),
                               QGuiApplication::layoutDirection() == Qt::RightToLeft);
  placedDecoration_ = margins;
  if (origin)
    moveFrameTo(*origin);
  else if (const auto primary = screens_->primary())
    moveFrameTo(primary->available.center() - QPoint(framed.width() / 2, framed.height() / 2));
}

void MeetingWindowController::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (!isVisible() || placing_ || !screens_->placesWindows()) return;
  if (decoration() != placedDecoration_) return followFrame();
  holdUnderPointer();
  remembering_.start();
}

void MeetingWindowController::rememberPlace() {
  if (!isVisible()) return;
  auto settings = model_->environment().settings;
  const StoredPoint point{double(pos().x()), double(pos().y())};
  if (settings.windows().meetingDetailsWindowOrigin() != point) settings.windows().setMeetingDetailsWindowOrigin(point);
}

void MeetingWindowController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (placing_ || !screens_->placesWindows() || !isVisible()) return;
  // Whatever changed the height (the content, or the layout growing the window to its minimum),
  // the bottom edge stays, so Finish stays under the pointer; then the window is kept on its screen.
  QRect wanted = frame();
  if (event->oldSize().isValid()) wanted.moveTop(wanted.top() + event->oldSize().height() - event->size().height());
  const auto origin = MeetingPlacement::keptOnScreen(wanted, screens_->screens());
  if (origin != frame().topLeft()) moveFrameTo(origin);
}

void MeetingWindowController::closeEvent(QCloseEvent* event) {
  if (const auto& meeting = model_->recording().meeting()) meeting->rename().keepRenameBeforeLeaving();
  model_->meetingWindow().closedByPerson();
  event->accept();  // hidden, not destroyed: the window is made once
}

void MeetingWindowController::updatePauseButton() {
  const bool paused = model_->state().recording.kind == RecordingActivity::Kind::paused;
  const auto title = qText(strings_.words(paused ? L10n::meetingResume : L10n::meetingPause));
  if (pause_->text() != title) {
    pause_->setText(title);
    pause_->adjustSize();
  }
  pause_->setAccessibleName(qText(strings_.words(paused ? L10n::resumeRecording : L10n::pauseRecording)));
}

bool MeetingWindowController::eventFilter(QObject* watched, QEvent* event) {
  // Shown on the screen means framed: the desktop frames a window before it maps it.
  if (event->type() == QEvent::Expose && watched == windowHandle())
    QTimer::singleShot(0, this, [this] { followFrame(); });
  const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
  if (!key || !watched->isWidgetType()) return QWidget::eventFilter(watched, event);
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != this) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::ShortcutOverride) {
    // The menu's key equivalents work here too; the window's own keys come to it first.
    if (!ownsKey(*static_cast<QKeyEvent*>(event))) return false;
    event->accept();
    return true;
  }
  return handleKey(static_cast<QKeyEvent*>(event));
}

bool MeetingWindowController::ownsKey(const QKeyEvent& key) {
  const auto modifiers = key.modifiers() & ~Qt::KeypadModifier;
  if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) return key.key() == Qt::Key_S;
  if (modifiers != Qt::ControlModifier) return false;
  // Outside a text field Ctrl+Z takes back the last line; inside one the field undoes typing.
  if (key.key() == Qt::Key_Z) return !qobject_cast<QLineEdit*>(QApplication::focusWidget());
  return key.key() == Qt::Key_W || key.key() == Qt::Key_V;
}

bool MeetingWindowController::handleKey(QKeyEvent* key) {
  const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
  const auto& meeting = model_->recording().meeting();
  if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && key->key() == Qt::Key_S) {
    if (model_->state().screenPermission == ScreenPermission::allowed) takeScreenshot();
    return true;
  }
  if (modifiers != Qt::ControlModifier) return false;
  switch (key->key()) {
    case Qt::Key_W:
      close();
      return true;
    case Qt::Key_V:
      return paste();
    case Qt::Key_Z: {
      // A text field keeps its own undo of typing; the last line is undone only outside fields.
      if (!meeting || qobject_cast<QLineEdit*>(QApplication::focusWidget())) return false;
      const auto line = meeting->confirmation();
      if (!line || meeting->confirmationFaded() || !Facts::canUndo(*line)) return false;
      meeting->undoMark();
      return true;
    }
    default:
      return false;
  }
}

bool MeetingWindowController::paste() {
  const auto& meeting = model_->recording().meeting();
  const QMimeData* data = meeting ? hooks_.clipboard() : nullptr;
  if (!data) return false;
  const QString text = data->hasText() ? data->text() : QString();
  const bool imageFile = data->hasUrls() && ImageDrop::carriesImage(*data);
  if (!text.isEmpty() && !imageFile) {
    // A list of names goes in at once; one name is pasted into the field as usual.
    if (!breaksNames(text) || !addFieldIsFocused()) return false;
    meeting->addAttendees(text.toStdString(), AttendeeMethod::pasted);
    return true;
  }
  const auto image = ImageDrop::read(*data);
  if (!image) return false;
  meeting->participantList().readScreenshot(bytesOf(*image));
  return true;
}

bool MeetingWindowController::addFieldIsFocused() const {
  const auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  if (!field || field->window() != this) return false;
  return field->objectName() == "meeting.addAttendee" ||
         field->placeholderText() == qText(strings_.words(L10n::addAttendeePlaceholder));
}

void MeetingWindowController::takeScreenshot() {
  const auto& meeting = model_->recording().meeting();
  if (!meeting || !isVisible()) return;
  ScreenshotRequest request;
  request.displayID = screens_->displayAt(frame().center());
  request.excludedWindowNumbers.push_back(std::int64_t(winId()));
  if (const auto panel = hooks_.panelWindowNumber()) request.excludedWindowNumbers.push_back(*panel);
  awaitingScreenshot_ = true;
  meeting->screenshots().takeScreenshot(request);
}

void MeetingWindowController::finish() {
  const auto& meeting = model_->recording().meeting();
  if (!meeting) return;
  switch (Facts::finishStep(*meeting)) {
    case Facts::FinishStep::begin:
      // With a title the recording finishes at once; without, it pauses and the window asks for one.
      (void)model_->recording().beginFinish();
      break;
    case Facts::FinishStep::finish:
      model_->recording().finishRecording();
      break;
    case Facts::FinishStep::nothing:
      break;
  }
}

void MeetingWindowController::announce(const std::string& words) {
  announcer_->announce(words, Announcer::Priority::high);
}

}  // namespace tallowmere::app
