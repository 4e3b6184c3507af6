/*
 * Puts the meeting window on top of a real application model, with screens, clipboard, text
 * recognition and announcements replaced by fakes that a test can set and read. A test launches
 * the window, usually starts a meeting, then acts through key presses or the model. Model notices
 * and Qt events are queued, so the helpers run both queues before anything is checked. The fakes'
 * data lives in the fixture or is reachable from it, which lets a test change it between steps.
 */
#pragma once

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "app/Meeting/MeetingDetailsView.hpp"
#include "app/Meeting/MeetingScreens.hpp"
#include "app/Meeting/MeetingWindowController.hpp"
#include "app/Panel/tests/PanelFixture.hpp"
#include "app/UI/Announcer.hpp"
#include "app/UI/tests/EventWait.hpp"
#include "core/App/AppRecording.hpp"
#include "core/Media/TextRecognizer.hpp"
#include "core/Meeting/MeetingModel.hpp"

namespace appmodeltest {

using tallowmere::app::Announcer;
using tallowmere::app::MeetingScreens;
using tallowmere::app::MeetingWindowController;
using tallowmere::app::ScreenArea;

// What the window said to screen-reader users, in order.
class RecordingAnnouncer final : public Announcer {
 public:
  // The list is shared with the fixture, because the announcer itself is handed to the window and
  // out of the test's reach.
  explicit RecordingAnnouncer(std::shared_ptr<std::vector<std::string>> said) : said_(std::move(said)) {}
  void announce(const std::string& words, Priority) override { said_->push_back(words); }

 private:
  std::shared_ptr<std::vector<std::string>> said_;
};

// A desktop of screens the test lays out.
class FakeScreens final : public MeetingScreens {
 public:
  // The first entry counts as the primary screen; an empty list is a desktop without any screen.
  std::vector<ScreenArea> areas;
  bool placing = true;
  std::vector<ScreenArea> screens() const override { return areas; }
  std::optional<ScreenArea> primary() const override {
    return areas.empty() ? std::nullopt : std::optional(areas.front());
  }
  std::optional<std::uint32_t> displayAt(QPoint point) const override {
    // Uses the full geometry, so a point under a top bar still belongs to its screen.
    for (const auto& area : areas)
      if (area.geometry.contains(point)) return area.displayID;
    return std::nullopt;
  }
  bool placesWindows() const override { return placing; }
};

// Reads the names the test sets from any picture.
class ListedNames final : public TextRecognizer {
 public:
  // Returned for every picture, whatever its bytes; recognition here never fails.
  std::vector<std::string> lines_;
  std::expected<std::vector<std::string>, RecognitionFailure> lines(base::ByteView) override { return lines_; }
};

// The test's capture engine, with screen capture allowed.
class PermittingEngine final : public CaptureEngine {
 public:
  // Microphone, audio sources and screenshots are forwarded to the wrapped engine, so a test still
  // controls them there. The screen and camera answers are fixed here.
  explicit PermittingEngine(std::shared_ptr<FakeEngine> engine) : engine_(std::move(engine)) {}
  MicrophonePermission microphonePermission() const override { return engine_->microphonePermission(); }
  bool requestMicrophonePermission() override { return engine_->requestMicrophonePermission(); }
  std::shared_ptr<AudioSource> makeSource(RecordingSource source) override { return engine_->makeSource(source); }
  bool hasBuiltInInput() const override { return true; }
  ScreenPermission screenPermission() const override { return ScreenPermission::allowed; }
  void requestScreenPermission() override {}
  std::shared_ptr<ScreenSource> makeScreenSource() override { return nullptr; }
  std::expected<base::Bytes, ScreenshotFailure> takeScreenshot(const ScreenshotRequest& request) override {
    return engine_->takeScreenshot(request);
  }
  CameraPermission cameraPermission() const override { return CameraPermission::notAsked; }
  bool requestCameraPermission() override { return false; }
  std::vector<CameraDevice> cameras() const override { return {}; }
  std::shared_ptr<CameraSource> makeCameraSource() override { return nullptr; }

 private:
  std::shared_ptr<FakeEngine> engine_;
};

// The meeting window over the real application model and its meeting model, on faked screens.
class MeetingWindowTest : public WindowOverModelTest {
 protected:
  void TearDown() override {
    // The window was built on the model and its hooks point into this fixture, so it is destroyed
    // before the base class tears the rest down.
    window.reset();
    WindowOverModelTest::TearDown();
  }

  // With screenAllowed false the environment keeps its own capture engine. The recognizer and
  // engine have to be put into the environment before the model is made from it.
  void launchWindow(bool screenAllowed = true) {
    auto env = environment();
    env.media.textRecognizer = recognizer;
    if (screenAllowed) env.recording.capture = std::make_shared<PermittingEngine>(engine);
    events = env.events;
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
    acceptTerms();
    auto fake = std::make_unique<FakeScreens>();
    // A copy: after launch, changing the fixture's areas has no effect, and a test changes
    // screens->areas instead.
    fake->areas = areas;
    // Taken before ownership moves to the window below; the pointer must not be used once the
    // window is gone.
    screens = fake.get();
    MeetingWindowController::Hooks hooks;
    hooks.clipboard = [this] { return clipboard.get(); };
    hooks.askToDiscard = [this] { ++discardAsked; };
    window = std::make_unique<MeetingWindowController>(model, english(), tallowmere::Appearance{}, std::move(fake),
                                                       std::make_unique<RecordingAnnouncer>(said), hooks);
  }

  // Starts a recording (the window shows by itself) and lets it run for a few seconds.
  void startMeeting(double seconds = 3) {
    startAndWait();
    record(seconds);
    settle();
    ASSERT_TRUE(model->recording().meeting());
  }

  // Hands the model's notices to the window and lets Qt run what that posted.
  void settle() {
    // Draining a notice may post Qt events, and handling those may queue further notices, so one
    // round is not enough. The count is fixed; longer chains and background work need settleUntil.
    for (int i = 0; i < 3; ++i) {
      main.drain();
      QCoreApplication::processEvents();
    }
  }
  // Runs until the condition holds, the background queues included.
  void settleUntil(const std::function<bool()>& done) {
    // Sleeps 5 ms between rounds to let background threads work, which gives up after 15 seconds
    // at the earliest.
    for (int i = 0; i < 3000 && !done(); ++i) {
      settle();
      if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A failed ASSERT leaves only this helper; the calling test runs on unless it checks for the
    // failure itself.
    ASSERT_TRUE(done()) << "never got there";
  }

  // Runs the event loop (and the main queue) until `condition` holds, for at most `seconds`.
  bool waitFor(const std::function<bool()>& condition, int seconds = 30) {
    QElapsedTimer elapsed;
    elapsed.start();
    // A condition that already holds returns true without running any events. Running out of time
    // returns false and does not fail the test, so the caller has to check the result.
    while (!condition()) {
      if (elapsed.elapsed() > seconds * 1000) return false;
      main.drain();
      tallowmere::app::testing::awaitEvents();
    }
    return true;
  }

  // The person clicks into the window: it takes the keyboard.
  void activate() {
    window->activateWindow();
    // Sets the active window within Qt directly, without waiting for the window system to grant
    // it.
    QApplication::setActiveWindow(window.get());
    settle();
  }
  // The one widget of that name the person can see (folded headings keep hidden twins).
  template <typename W>
  W* visible(const QString& name) const {
    // Visibility is judged relative to the window, so a widget counts even while the window itself
    // is not shown.
    for (auto* widget : window->findChildren<W*>(name))
      if (widget->isVisibleTo(window.get())) return widget;
    return nullptr;
  }

  // Dereferences without a check, so a meeting must be running; startMeeting sees to that.
  MeetingModel& meeting() { return *model->recording().meeting(); }
  tallowmere::app::MeetingDetailsView& details() { return *window->details(); }

  template <typename W>
  W* find(const QString& name) const {
    // Takes hidden widgets too and gives null when the name is unknown; visible is the one to use
    // where a name occurs twice.
    return window->findChild<W*>(name);
  }

  void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Sends a press without a release and without text, which suits keys such as Return or Escape;
    // a line edit would insert nothing for a letter sent this way.
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &event);
    settle();
  }

  static QByteArray png(QSize size, QColor colour = QColor(70, 110, 160)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    // A block of half the size, a quarter in from the top left: a 400×200 picture gets 200×100 at
    // (100, 50). The picture is thus not one flat colour.
    painter.fillRect(QRect(QPoint(size.width() / 4, size.height() / 4), size / 2), QColor(240, 200, 90));
    // The painter has to be finished with the image before it is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }

  std::vector<ScreenArea> areas = {{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048), 7}};
  FakeScreens* screens = nullptr;
  std::shared_ptr<ListedNames> recognizer = std::make_shared<ListedNames>();
  std::shared_ptr<std::vector<std::string>> said = std::make_shared<std::vector<std::string>>();
  // Null until a test fills it. The hook looks here at each call, so the content can be replaced
  // after launch.
  std::unique_ptr<QMimeData> clipboard;
  int discardAsked = 0;
  std::unique_ptr<MeetingWindowController> window;
};

}  // namespace appmodeltest
