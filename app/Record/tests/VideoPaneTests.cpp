/*
 * Checks the video pane, its divider, tiles and still pictures, and the separate video window, on
 * movies that the fixture really encodes. The fixture writes the movies and the record's details,
 * then publishes a snapshot that announces them; after that the record is selected and shown.
 * Pictures arrive some time later from the players' workers, so tests wait for them with until
 * instead of settling once. The pane's record view and the window share the playbacks of
 * record.videos(), and the fixture player gives the playhead.
 */
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QTest>
#include <QToolButton>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "app/Record/PlayerBar.hpp"
#include "app/Record/Video/StillMark.hpp"
#include "app/Record/Video/VideoPaneDividerView.hpp"
#include "app/Record/Video/VideoPaneView.hpp"
#include "app/Record/Video/VideoStillView.hpp"
#include "app/Record/Video/VideoTile.hpp"
#include "app/Record/Video/VideoView.hpp"
#include "app/Record/Video/VideoWindow.hpp"
#include "app/Record/tests/RecordViewFixture.hpp"
#include "app/Record/tests/RecordViewParts.hpp"
#include "core/Capture/ScreenWriter.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Playback/StillFade.hpp"
#include "core/Playback/VideoPlayback.hpp"

namespace tallowmere::app::testing {
namespace {

// Records with a screen movie, a camera movie or both, written as the capture writes them: the
// screen 16:9 from 0 s, the camera 4:3 from 4.2 s, a picture every half second, each a flat grey.
class VideoPaneTest : public RecordViewTest {
 protected:
  // FFmpeg's log level counts for the whole process; it is lowered first, so that encoding and
  // decoding here print errors only.
  void SetUp() override {
    av_log_set_level(AV_LOG_ERROR);
    RecordViewTest::SetUp();
  }

  // Encodes 12 flat pictures half a second apart, each 8 levels lighter than the last: the screen
  // runs from 40 to 128 and the camera from 120 to 208, both within a byte. The movie ends 6 s
  // after its start, far short of the 300 s that the details state.
  static void writeMovie(const std::filesystem::path& url, int width, int height, double from, int grey) {
    auto writer = ScreenWriter::create(url, ScreenFormat{width, height, width, height},
                                       ScreenQualitySet::of(ScreenQuality::balanced), 10);
    ASSERT_TRUE(writer.has_value());
    for (int k = 0; k < 12; ++k) {
      auto picture = std::make_shared<PixelBuffer>();
      picture->width = width;
      picture->height = height;
      picture->bytesPerRow = width * 4;
      picture->bytes.assign(std::size_t(width * 4 * height), std::uint8_t(grey + 8 * k));
      bool appended = false;
      // append can turn a picture away, so the same one is offered up to 200 times before the test
      // gives up.
      for (int tries = 0; tries < 200 && !appended; ++tries) appended = (*writer)->append(picture, from + 0.5 * k);
      ASSERT_TRUE(appended);
    }
    ASSERT_TRUE((*writer)->finish(from + 6.0));
  }

  // Adds a record and then gives it movies. addRecord comes first because the details are read
  // back from the record's folder, extended and written again. The snapshot is published last,
  // once the files are in place, with its two flags set to match them.
  void addVideoRecord(int n, const std::string& title, bool screen, bool camera) {
    addRecord(n, title, meeting());
    auto details = *DetailsStore::read(folder(n));
    if (screen) {
      RecordingDetails::Screen s;
      s.width = 160;
      s.height = 90;
      s.length = Seconds(300);
      s.onAtStart = true;
      // Off from 40 s for 20 s, so 45 lies inside the stretch and 70 after it.
      s.offStretches = {{Seconds(40), Seconds(20), RecordingDetails::OffStretch::Cause::switchedOff}};
      details.screen = s;
      writeMovie(folder(n) / "screen.mp4", 160, 90, 0, 40);
    }
    if (camera) {
      RecordingDetails::Camera c;
      c.width = 128;
      c.height = 96;
      c.length = Seconds(300);
      c.startedAt = Seconds(4.2);
      details.camera = c;
      writeMovie(folder(n) / "camera.mp4", 128, 96, 4.2, 120);
    }
    EXPECT_TRUE(DetailsStore::write(details, folder(n), app->env.identifiers.userID));
    auto snapshot = app->snapshot;
    for (auto& row : snapshot.records)
      if (row.id == recordID(n)) row.hasVideo = screen, row.hasCameraVideo = camera;
    app->publish(snapshot);
  }

  RecordView& showVideos(int width = 900, int height = 720) {
    addVideoRecord(1, "Weekly sync", true, true);
    model->openRecord().select(recordID(1));
    return show(width, height);
  }

  // Runs the model, the players' workers and the view until `happened` holds.
  bool until(const std::function<bool()>& happened) {
    // Settles on every try, since a picture from a worker reaches the view only when the pending
    // work is run.
    return Helpers::waitFor([&] {
      settle();
      return happened();
    });
  }

  VideoTile* tile(RecordedVideo video) const {
    for (VideoTile* tile : view->videoPane().tiles())
      if (tile->video() == video) return tile;
    return nullptr;
  }
  // isVisibleTo asks about the line within its tile, so the answer does not hang on whether the
  // window is shown. The object name tells one message from another.
  static bool lineShows(const VideoTile& tile, const char* identifier) {
    return tile.line().isVisibleTo(&tile) && tile.line().objectName() == identifier;
  }
};

TEST_F(VideoPaneTest, ARecordWithMoviesShowsThePaneAndTheToggleHidesAndShowsIt) {
  RecordView& record = showVideos();
  VideoPaneView& pane = record.videoPane();
  ASSERT_TRUE(pane.isVisible());
  EXPECT_TRUE(record.videoDivider().isVisible());
  EXPECT_EQ(pane.height(), 170);
  EXPECT_EQ(pane.accessibleName().toStdString(), "Screen recording");
  ASSERT_EQ(pane.tiles().size(), 2u);
  VideoTile* screen = tile(RecordedVideo::screen);
  VideoTile* camera = tile(RecordedVideo::camera);
  ASSERT_TRUE(screen && camera);
  EXPECT_FALSE(camera->small());
  // QRect's right is the last column inside the tile, so 1 more is its outer edge, and 12 points
  // of space follow.
  EXPECT_EQ(camera->x(), screen->geometry().right() + 1 + 12);

  // The screen movie shows its picture at the playhead; the camera, starting at 4.2 s, lies
  // under its first picture with the start mark while the playhead is at 0.
  ASSERT_TRUE(until([&] { return !screen->movie().picture().isNull() && partsOf(camera->still()).showsPicture(); }));
  EXPECT_TRUE(camera->still().mark().isVisible());
  // 4.2 s is shown as 0:05, rounded up: at 0:04 there is no camera picture yet.
  EXPECT_EQ(camera->still().mark().text().toStdString(), "Still at 0:05");
  EXPECT_EQ(camera->still().mark().objectName(), "library.camera.still.mark");
  EXPECT_FALSE(screen->still().mark().isVisible());
  writeScreenshot(record.grab().toImage(), "video-pane");

  QToolButton& toggle = partsOf(record).playerBar().videoToggle();
  ASSERT_TRUE(toggle.isVisible());
  EXPECT_TRUE(toggle.isChecked());
  EXPECT_EQ(toggle.accessibleName().toStdString(), "Screen");
  // The button changes the model's flag, and the pane follows after settle. Both ways are tried,
  // ending with the pane shown.
  toggle.click();
  settle();
  EXPECT_TRUE(model->videoPaneHidden.get());
  EXPECT_FALSE(pane.isVisible());
  EXPECT_FALSE(toggle.isChecked());
  toggle.click();
  settle();
  EXPECT_TRUE(pane.isVisible());
}

TEST_F(VideoPaneTest, APaneWithoutRoomBesideTheScreenLaysTheCameraSmallOverItsCorner) {
  addVideoRecord(1, "Weekly sync", true, true);
  model->openRecord().select(recordID(1));
  // Nine tenths of a 900-point column makes a tall pane, and 600 points of width then leave no
  // room for the camera beside the screen.
  model->setVideoPaneProportion(0.9, false);
  RecordView& record = show(600, 900);
  VideoPaneView& pane = record.videoPane();
  ASSERT_TRUE(pane.isVisible());
  ASSERT_GT(pane.height(), 300);
  VideoTile* camera = tile(RecordedVideo::camera);
  ASSERT_TRUE(camera);
  EXPECT_TRUE(camera->small());
  EXPECT_EQ(camera->geometry(), QRect(pane.width() - 128 - 8, pane.height() - 72 - 8, 128, 72));
  ASSERT_TRUE(until([&] { return partsOf(camera->still()).showsPicture(); }));
  // A small tile shows its still without the mark or the line but keeps the open button.
  EXPECT_FALSE(camera->still().mark().isVisible());
  EXPECT_FALSE(camera->line().isVisibleTo(camera));
  EXPECT_TRUE(partsOf(*camera).openButton().isVisibleTo(camera));
  writeScreenshot(record.grab().toImage(), "video-pane-small-camera");
}

TEST_F(VideoPaneTest, ATileSaysWhenItsMovieIsMissingOrOffAtThePlayhead) {
  addVideoRecord(1, "Weekly sync", true, false);
  // Removed while the details still name a screen movie, so the pane has a tile for it and the
  // tile has a file to miss.
  std::filesystem::remove(folder(1) / "screen.mp4");
  model->openRecord().select(recordID(1));
  RecordView& record = show();
  VideoTile* screen = tile(RecordedVideo::screen);
  ASSERT_TRUE(screen);
  EXPECT_TRUE(lineShows(*screen, "library.video.missing"));
  EXPECT_EQ(screen->line().text().toStdString(), "The screen recording is missing.");
  EXPECT_FALSE(partsOf(*screen).openButton().isVisibleTo(screen));
  EXPECT_EQ(record.videoPane().accessibleName().toStdString(), "Screen recording");

  // The file comes back: the movie loads, and inside its off stretch the tile says so.
  writeMovie(folder(1) / "screen.mp4", 160, 90, 0, 40);
  // The tile pointer from before is used again below, so reopening has to load the movie into the
  // same tile and not build a new one.
  model->openRecord().reopen();
  settle();
  EXPECT_FALSE(screen->line().isVisibleTo(screen));
  EXPECT_TRUE(partsOf(*screen).openButton().isVisibleTo(screen));
  app->fixturePlayer.beat(45);
  settle();
  EXPECT_TRUE(lineShows(*screen, "library.video.gap"));
  app->fixturePlayer.beat(70);
  settle();
  EXPECT_FALSE(screen->line().isVisibleTo(screen));
}

TEST_F(VideoPaneTest, TheDividerStepsThePaneAndADragFarUpHidesIt) {
  RecordView& record = showVideos();
  VideoPaneDividerView& divider = record.videoDivider();
  const double column = record.height();
  ASSERT_EQ(divider.place().column, column);
  EXPECT_EQ(divider.place().height, 170);

  // With Alt a key moves the divider by one point, 170 to 171; without it by eight, 171 to 163.
  // The model keeps the share of the column and not the points.
  QTest::keyClick(&divider, Qt::Key_Down, Qt::AltModifier);
  settle();
  EXPECT_DOUBLE_EQ(model->videoPaneProportion->value_or(0), 171 / column);
  EXPECT_EQ(record.videoPane().height(), 171);
  QTest::keyClick(&divider, Qt::Key_Up);
  settle();
  EXPECT_DOUBLE_EQ(model->videoPaneProportion->value_or(0), 163 / column);

  // For assistive technology it is a slider of the pane's share of the column.
  QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(&divider);
  ASSERT_TRUE(slider);
  EXPECT_EQ(slider->role(), QAccessible::Slider);
  EXPECT_EQ(slider->text(QAccessible::Name).toStdString(), "Video size");
  ASSERT_TRUE(slider->valueInterface());
  EXPECT_NEAR(slider->valueInterface()->currentValue().toDouble(), 163 / column * 100, 1e-9);
  slider->valueInterface()->setCurrentValue(90.0);  // set from outside: nothing changes
  settle();
  EXPECT_DOUBLE_EQ(model->videoPaneProportion->value_or(0), 163 / column);

  // A drag that ends 100 points up from 163 ends under the minimum: the pane goes.
  const QPointF middle(divider.width() / 2.0, divider.height() / 2.0);
  // Sends a mouse event at the divider's middle, moved up by the given points; y grows downwards,
  // so they are subtracted. The button is the left one throughout, while buttons tells what is
  // still held: nothing on release.
  auto send = [&](QEvent::Type type, double up, Qt::MouseButtons buttons) {
    const QPointF local = middle - QPointF(0, up);
    QMouseEvent event(type, local, divider.mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&divider, &event);
  };
  send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
  send(QEvent::MouseMove, 30, Qt::LeftButton);
  settle();
  EXPECT_DOUBLE_EQ(model->videoPaneProportion->value_or(0), 133 / column);
  EXPECT_FALSE(model->videoPaneHidden.get());
  // 163 - 100 = 63 is under the minimum of 110, so the pane stops at 110 while the button is held.
  // Hiding waits for the release.
  send(QEvent::MouseMove, 100, Qt::LeftButton);
  settle();
  EXPECT_DOUBLE_EQ(model->videoPaneProportion->value_or(0), 110 / column);  // never under the minimum
  send(QEvent::MouseButtonRelease, 100, Qt::NoButton);
  settle();
  EXPECT_TRUE(model->videoPaneHidden.get());
  // The stored share is dropped as the pane hides, so the 110 that the drag ended on is not kept
  // for the next showing.
  EXPECT_FALSE(model->videoPaneProportion->has_value());
  EXPECT_FALSE(record.videoPane().isVisible());
}

TEST_F(VideoPaneTest, TheVideoWindowSwitchesMoviesAndFollowsTheRecordTheLibraryOpens) {
  RecordView& record = showVideos();
  // Record 2 has an empty title and a screen movie only, and record 3 has no movie; the window is
  // led to each of them below.
  addVideoRecord(2, "", true, false);
  addRecord(3, "No movies", meeting());
  VideoWindow window(record.videos(), english(), {});
  record.openVideoWindow = [&](RecordedVideo video) { window.show(model, video); };
  VideoTile* screen = tile(RecordedVideo::screen);
  ASSERT_TRUE(screen);
  partsOf(*screen).openButton().click();
  settle();
  ASSERT_TRUE(window.isVisible());
  EXPECT_EQ(window.size(), VideoWindow::firstSize);
  EXPECT_EQ(window.windowTitle().toStdString(), "Screen of “Weekly sync”");
  EXPECT_TRUE(partsOf(window).switcher().isVisible());
  EXPECT_TRUE(window.screenSwitch().isChecked());

  window.cameraSwitch().click();
  settle();
  EXPECT_EQ(window.video(), RecordedVideo::camera);
  EXPECT_EQ(window.windowTitle().toStdString(), "Camera of “Weekly sync”");
  EXPECT_TRUE(window.cameraSwitch().isChecked());
  EXPECT_FALSE(window.screenSwitch().isChecked());
  // Paused before the camera's start, the movie is parked on its first picture.
  ASSERT_TRUE(until([&] { return window.movie() && !window.movie()->picture().isNull(); }));
  writeScreenshot(window.grab().toImage(), "video-window");

  // Space plays and pauses the record; with a modifier it is any other key.
  QTest::keyClick(&window, Qt::Key_Space);
  EXPECT_TRUE(app->fixturePlayer.isPlaying());
  QTest::keyClick(&window, Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_TRUE(app->fixturePlayer.isPlaying());
  QTest::keyClick(&window, Qt::Key_Space);
  EXPECT_FALSE(app->fixturePlayer.isPlaying());

  // The library opens a record with a screen movie only: a camera window has nothing to show.
  model->openRecord().select(recordID(2));
  // The window does not fall back to the screen movie by itself; it hides until it is shown again.
  settle();
  EXPECT_FALSE(window.isVisible());
  // Moved and resized while hidden, so that the next show proves it keeps its place and does not
  // return to firstSize.
  window.move(window.pos() + QPoint(40, 30));
  window.resize(640, 400);
  const QRect placed = window.geometry();
  window.show(model, RecordedVideo::screen);
  settle();
  // Kept, not centred again (the offscreen screen may nudge a window by its frame).
  EXPECT_EQ(window.size(), placed.size());
  EXPECT_LE((window.pos() - placed.topLeft()).manhattanLength(), 4);
  EXPECT_FALSE(partsOf(window).switcher().isVisible());
  EXPECT_EQ(window.windowTitle().toStdString(), "Screen of “Untitled”");
  // No call to show is needed here: the window, now on the screen movie, follows the selection
  // from record 2 to record 1. Its switcher returns because record 1 has both movies.
  model->openRecord().select(recordID(1));
  settle();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.record(), recordID(1));
  EXPECT_EQ(window.windowTitle().toStdString(), "Screen of “Weekly sync”");
  EXPECT_TRUE(partsOf(window).switcher().isVisible());
  model->openRecord().select(recordID(3));
  settle();
  EXPECT_FALSE(window.isVisible());
}

TEST_F(VideoPaneTest, TheStillAndItsMarkFadeOutAsThePlayheadCrossesTheFirstPicture) {
  RecordView& record = showVideos();
  // This is the playback that the pane's camera tile uses too, so the picture it is parked on is
  // there for the view made below.
  const auto playback = record.videos().of(RecordedVideo::camera);
  // The pane parks the paused camera on its first picture at 4.2 s.
  ASSERT_TRUE(until([&] { return playback->showsImage() && playback->firstImageTime(); }));
  QWidget host;
  host.setAutoFillBackground(true);
  // On black, the grey that is read is the still's own grey times its opacity, so the fade can be
  // measured as a number.
  QPalette black = host.palette();
  black.setColor(QPalette::Window, Qt::black);
  host.setPalette(black);
  host.resize(320, 240);
  auto* still = new VideoStillView(playback, RecordedVideo::camera, true, english(), &host);
  still->setGeometry(host.rect());
  double now = 100;
  bool reduced = false;
  // The view takes its clock and the reduced-motion setting as functions, so the test moves time
  // by setting now and calls showFade for each step.
  still->setMotion({[&] { return now; }, [&] { return reduced; }});
  host.show();
  still->setShown(0);
  const auto grey = [&] { return qGray(host.grab().toImage().pixel(160, 120)); };
  EXPECT_EQ(still->look(), (StillLook{1, 1}));
  const int whole = grey();
  ASSERT_GT(whole, 60) << "the camera's first picture, a flat grey";

  // From 0 to 5 s the playhead crosses 4.2 s, which starts the fade at now = 100.
  still->setShown(5);
  struct Step {
    double after;
    double shows;  // of the picture and of the mark
  };
  // The fade is over by 0.2 s and is not linear: at 0.1 s it has already lost 0.685, leaving
  // 0.315, which would turn a grey of 120 into about 38. The step at 1 s shows that the still
  // stays gone.
  for (const auto& step : std::vector<Step>{{0, 1}, {0.1, 1 - 0.685}, {0.2, 0}, {1, 0}}) {
    now = 100 + step.after;
    still->showFade();
    EXPECT_NEAR(still->look().image, step.shows, 0.001) << step.after << " s after the crossing";
    EXPECT_NEAR(still->look().mark, step.shows, 0.001) << step.after;
    EXPECT_EQ(still->mark().isVisible(), step.shows > 0) << step.after;
    EXPECT_NEAR(grey(), whole * step.shows, 6) << step.after;
    if (step.after == 0.1) writeScreenshot(host.grab().toImage(), "video-still-fading");
  }

  // Where the desktop reduces motion the still comes back at once.
  reduced = true;
  // Back before 4.2 s. now is not moved and showFade is not called, so the full still is due to
  // setShown alone.
  still->setShown(1);
  EXPECT_EQ(still->look(), (StillLook{1, 1}));
  EXPECT_TRUE(still->mark().isVisible());
  EXPECT_EQ(grey(), whole);
}

TEST_F(VideoPaneTest, SpaceInTheVideoWindowPlaysOrPausesOnlyWhenItIsPlain) {
  RecordView& record = showVideos();
  VideoWindow window(record.videos(), english(), {});
  window.show(model, RecordedVideo::screen);
  settle();
  // The native modifiers as X11 and Wayland give them: Shift 0x1, Lock 0x2, Control 0x4, Mod1
  // (Alt) 0x8, Mod2 (Num Lock) 0x10, Mod4 (Meta) 0x40.
  struct Case {
    const char* what;
    Qt::KeyboardModifiers modifiers;
    quint32 native;
    bool toggles;
  };
  // The lock keys do not appear in Qt's modifiers, so the window has to look at the native ones:
  // 0x10 passes and 0x2 does not. Space on the keypad carries the same 0x10 and is turned down for
  // Qt's keypad flag.
  for (const auto& c : std::vector<Case>{{"plain Space", Qt::NoModifier, 0, true},
                                         {"Space with Num Lock on", Qt::NoModifier, 0x10, true},
                                         {"Space with Caps Lock on", Qt::NoModifier, 0x2, false},
                                         {"Shift-Space", Qt::ShiftModifier, 0x1, false},
                                         {"Control-Space", Qt::ControlModifier, 0x4, false},
                                         {"Alt-Space", Qt::AltModifier, 0x8, false},
                                         {"Meta-Space", Qt::MetaModifier, 0x40, false},
                                         {"Space on the keypad", Qt::KeypadModifier, 0x10, false}}) {
    // Compared with the state before each press, because it carries over: the first Space starts
    // the sound and the second pauses it.
    const bool before = app->fixturePlayer.isPlaying();
    // Built by hand, since QTest's key helpers take no native modifiers.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, c.modifiers, 65, 0x20, c.native, " ");
    QApplication::sendEvent(&window, &press);
    settle();
    EXPECT_EQ(app->fixturePlayer.isPlaying() != before, c.toggles) << c.what;
  }
}

TEST_F(VideoPaneTest, TheVideoWindowAndItsPlayerBarKeepNoLibraryAlive) {
  RecordView& record = showVideos();
  VideoWindow window(record.videos(), english(), {});
  // Counted once the window exists but before show is given the model, so a shared pointer kept by
  // the window or its player bar would raise the count.
  const auto owners = model.use_count();
  window.show(model, RecordedVideo::camera);
  settle();
  ASSERT_TRUE(partsOf(window).playerBar());
  EXPECT_EQ(model.use_count(), owners) << "the library window owns the model; the video window only points at it";
  // Pointing at it is enough to play.
  partsOf(*partsOf(window).playerBar()).playButton().click();
  settle();
  EXPECT_TRUE(app->fixturePlayer.isPlaying());
}

}  // namespace
}  // namespace tallowmere::app::testing
