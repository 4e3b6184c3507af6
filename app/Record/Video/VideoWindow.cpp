/*
 * Keeps a separate window with one movie of the open record in step with the record's player. Its
 * entry is show, which makes the player bar for the library at hand, fills the window through
 * showContent and then brings it up. From then on notices drive it: library changes reach
 * libraryChanged, player changes reach beat, and playback changes reach follow. The library is
 * held weakly, so code that needs it locks it first and gives up when it is gone. The bar, the
 * strip, the movie and the follower do not exist until a record is first shown, which the handlers
 * have to allow for.
 */
#include "app/Record/Video/VideoWindow.hpp"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Record/PlayerBar.hpp"
#include "app/Record/Strip/TranscriptStripView.hpp"
#include "app/Record/Video/VideoStillView.hpp"
#include "app/Record/Video/VideoTexts.hpp"
#include "app/Record/Video/VideoView.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/QtColour.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Playback/VideoPaneGeometry.hpp"

namespace tallowmere::app {

namespace {

constexpr int switcherInset = 12;

// Qt's modifiers leave Caps Lock out; X11 and Wayland both give it as the lock bit (X11's
// LockMask, the second modifier of the keyboard map) of the key's native modifiers. Num Lock,
// which many keep on, is another bit and leaves Space plain.
constexpr quint32 videoWindowLockBit = 0x2;

// Native modifiers of 0x12 give 0x2, so Caps Lock is on; 0x10 alone gives 0, so it is off.
bool videoWindowCapsLockOn(const QKeyEvent& event) { return (event.nativeModifiers() & videoWindowLockBit) != 0; }

QToolButton* videoWindowSwitch(const L10n::Strings& strings, L10n::Key words, const char* identifier, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(identifier);
  button->setText(QString::fromStdString(strings.words(words)));
  button->setCheckable(true);
  // Space belongs to the window (play and pause), never to a switch.
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}

}  // namespace

VideoWindow::VideoWindow(VideoPlaybacks playbacks, const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent, Qt::Window), playbacks_(std::move(playbacks)), strings_(strings), appearance_(appearance) {
  setObjectName("library.video.window");
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFocusPolicy(Qt::StrongFocus);
  auto* column = columnOn(this, 0);
  movieArea_ = new QWidget(this);
  movieArea_->setObjectName("library.video.window.movie");
  movieArea_->setAutoFillBackground(true);
  QPalette black = movieArea_->palette();
  black.setColor(QPalette::Window, Qt::black);
  movieArea_->setPalette(black);
  // The column sizes movieArea_, but what lies inside it has no layout; watching its resizes lets
  // placeMovie keep the movie, the first picture and the switches in place.
  movieArea_->installEventFilter(this);
  column->addWidget(movieArea_, 1);

  switcher_ = new QWidget(movieArea_);
  switcher_->setObjectName("library.video.window.switch");
  auto* switches = rowOn(switcher_, 0);
  screenSwitch_ = videoWindowSwitch(strings_, L10n::videoSwitchScreen, "library.video.window.switch.screen", switcher_);
  cameraSwitch_ = videoWindowSwitch(strings_, L10n::videoSwitchCamera, "library.video.window.switch.camera", switcher_);
  auto* group = new QButtonGroup(switcher_);
  // Checking one switch unchecks the other. A click on the one already checked still arrives, and
  // show then keeps the views it has.
  group->setExclusive(true);
  for (QToolButton* button : {screenSwitch_, cameraSwitch_}) {
    group->addButton(button);
    switches->addWidget(button);
  }
  connect(screenSwitch_, &QToolButton::clicked, this, [this] {
    if (auto library = library_.lock()) show(library, RecordedVideo::screen);
  });
  connect(cameraSwitch_, &QToolButton::clicked, this, [this] {
    if (auto library = library_.lock()) show(library, RecordedVideo::camera);
  });
  switcher_->hide();

  barArea_ = new QWidget(this);
  auto* bar = new QVBoxLayout(barArea_);
  bar->setContentsMargins(10, 0, 10, 6);
  column->addWidget(barArea_);
  // A first picture found moves the paused movie onto it.
  for (const auto& playback : {playbacks_.screen, playbacks_.camera})
    observations_.push_back(playback->observe([this] { follow(); }));
}

VideoWindow::~VideoWindow() = default;

void VideoWindow::setAppearance(Appearance appearance) {
  appearance_ = appearance;
  // Before the first show there is neither bar nor strip; makeBar later hands them the appearance
  // stored above.
  if (bar_) bar_->setAppearance(appearance);
  if (strip_) strip_->setAppearance(appearance);
  // Set on the whole window, so the bar area takes the canvas colour, while movieArea_ stays black
  // through the Window colour in its own palette.
  QPalette colours = barArea_->palette();
  colours.setColor(QPalette::Window, qColour(Palette::libraryCanvas, appearance));
  setPalette(colours);
}

// Hides QWidget::show, which is why the plain call further down is qualified. Clicks on the
// switches come through here as well.
void VideoWindow::show(const std::shared_ptr<LibraryModel>& library, RecordedVideo video) {
  if (!library || !library->open()) return;
  // A library that has gone locks to null and so differs from the one given, which also gets a new
  // bar.
  if (library_.lock() != library || !bar_) makeBar(library);
  library_ = library;
  showContent(*library, video);
  if (!shownBefore_) {
    shownBefore_ = true;
    resize(firstSize);
    // Needs the size set just before: on a free area of 1920 by 1080 at the origin, the centres
    // (959, 539) and (499, 349) put the window at (460, 190). Later showings leave size and place
    // alone.
    if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  }
  QWidget::show();
  raise();
  activateWindow();
}

// Replaces bar and strip together, so a set bar_ means a set strip_; beat checks only the first
// and relies on this.
void VideoWindow::makeBar(const std::shared_ptr<LibraryModel>& library) {
  delete bar_;
  bar_ = new PlayerBar(library, strings_, appearance_, barArea_, true);
  strip_ = new TranscriptStripView(library, strings_, appearance_, true, bar_);
  bar_->setStrip(strip_);
  barArea_->layout()->addWidget(bar_);
  // Drops the observations of the library shown before, so its changes no longer drive this
  // window.
  libraryObservations_.clear();
  libraryObservations_.push_back(library->changeNotifier().observe([this] { libraryChanged(); }));
  libraryObservations_.push_back(library->app().player().observe([this] { beat(); }));
}

// The library must have an open record, as it is dereferenced unchecked; both show and
// libraryChanged test for it before they call.
void VideoWindow::showContent(LibraryModel& library, RecordedVideo video) {
  const auto& open = *library.open();
  // The views belong to the playback of one kind, so another kind needs new ones. Another record
  // with the same kind keeps them, because playbacks_ stays the same.
  const bool fresh = video_ != video || !movie_;
  if (fresh) {
    // The movie view's destructor also withdraws its box from the playback it leaves.
    delete movie_;
    delete still_;
    movie_ = new VideoView(playbacks_.of(video), movieArea_);
    still_ = new VideoStillView(playbacks_.of(video), video, true, strings_, movieArea_);
    // Children added to a window already on screen stay hidden until they are shown explicitly.
    movie_->show();
    still_->show();
  }
  video_ = video;
  // libraryChanged compares against this to notice that another record was opened.
  record_ = open.id;
  setWindowTitle(QString::fromStdString(VideoTexts::windowTitle(strings_, open, video)));
  switcher_->setVisible(VideoTexts::present(open, RecordedVideo::screen) &&
                        VideoTexts::present(open, RecordedVideo::camera));
  // The kind may be chosen from outside the switches, so they are set here too. setChecked does
  // not emit clicked, so this never leads back into show.
  screenSwitch_->setChecked(video == RecordedVideo::screen);
  cameraSwitch_->setChecked(video == RecordedVideo::camera);
  // Each showing follows afresh, so the movie is sought to the playhead at once.
  follower_ = std::make_unique<VideoFollower>(playbacks_.of(video));
  // New views are stacked above the switches; placeMovie sizes them and raises the switches again.
  placeMovie();
  bar_->refresh();
  strip_->refresh();
  follow();
}

void VideoWindow::libraryChanged() {
  auto library = library_.lock();
  // A hidden window tracks nothing; the next show reads the open record afresh.
  if (!library || !isVisible() || !video_) return;
  const auto& open = library->open();
  // Another record, or this one without the movie: the same kind of movie of it, or nothing.
  if (!open || !VideoTexts::present(*open, *video_)) return hide();
  if (open->id != record_) return showContent(*library, *video_);
  // Still the same record: views and follower stay, so the movie goes on undisturbed while title,
  // switches and bar catch up.
  setWindowTitle(QString::fromStdString(VideoTexts::windowTitle(strings_, *open, *video_)));
  switcher_->setVisible(VideoTexts::present(*open, RecordedVideo::screen) &&
                        VideoTexts::present(*open, RecordedVideo::camera));
  bar_->refresh();
  strip_->refresh();
}

// Runs on the player's notices, so it refreshes only what moves with playback and leaves title and
// switches to libraryChanged.
void VideoWindow::beat() {
  if (!isVisible() || !bar_) return;
  bar_->refreshPlayback();
  strip_->refreshPlayhead();
  follow();
}

// Either playback can call this before anything was shown, hence the checks. While the window is
// hidden the movie is not moved.
void VideoWindow::follow() {
  auto library = library_.lock();
  if (!library || !library->open() || !follower_ || !video_ || !isVisible()) return;
  const auto& player = library->app().player();
  const auto from = VideoTexts::onAtStartFrom(*library->open(), *video_);
  // Read once, so the follower and the position worked out for it agree on whether the record is
  // playing.
  const bool playing = player.isPlaying();
  follower_->follow(
      playing, VideoPaneGeometry::followed(player.position(), from, playing, playbacks_.of(*video_)->firstImageTime()));
  // A movie that was on from the recording's start is never measured before its own start: with a
  // start of 4, position 1.5 is passed as 4 and position 6 as 6. For other movies the position
  // goes through unchanged.
  if (still_) still_->setShown(from ? std::max(player.position(), *from) : player.position());
}

void VideoWindow::placeMovie() {
  const QRect area = movieArea_->rect();
  if (movie_) movie_->setGeometry(area);
  if (still_) still_->setGeometry(area);
  // Sized before it is moved, because its width sets x: in an area 1000 wide, a switcher 150 wide
  // lands at 1000 - 12 - 150 = 838.
  switcher_->adjustSize();
  switcher_->move(area.width() - switcherInset - switcher_->width(), switcherInset);
  switcher_->raise();
}

bool VideoWindow::eventFilter(QObject* watched, QEvent* event) {
  // The resize is only watched: the base filter returns false, so movieArea_ still gets the event.
  if (watched == movieArea_ && event->type() == QEvent::Resize) placeMovie();
  return QWidget::eventFilter(watched, event);
}

// The window takes the focus while the movie view and the switches refuse it, so keys arrive here.
// Space does nothing to playback when the player has failed or is not shown.
void VideoWindow::keyPressEvent(QKeyEvent* event) {
  auto library = library_.lock();
  // Plain Space only: with Shift, Ctrl, Alt, Meta, from the keypad or with Caps Lock on it is the
  // window's as any other key.
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && !videoWindowCapsLockOn(*event) &&
      library && library->lines().showsPlayer() && library->app().player().state() != LibraryPlayer::State::failed) {
    library->lines().togglePlayback();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tallowmere::app
