#pragma once

// What the meeting-model tests share: a recording kept in memory, timers and a background runner
// moved by hand, a capture engine and a text recognizer that answer as told, and the log lines
// and usage events the model left.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "base/MainQueue.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Configuration/RemoteConfigHolder.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Events/Events.hpp"
#include "core/Events/tests/SeenEvent.hpp"
#include "core/Formats/SavedVoices.hpp"
#include "core/Media/TextRecognizer.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "packages/logging/Log.hpp"

namespace meetingtest {

using namespace tallowmere;
namespace fs = std::filesystem;
using Row = MeetingModel::Row;
using Confirmation = MeetingConfirmation;

// The running recording as the model sees it; its details live in memory. Like a real
// recording, it takes no edit before it started, and none once it was discarded.
class FakeRecording final : public MeetingRecording {
 public:
  explicit FakeRecording(fs::path folder) : folder_(std::move(folder)) {
    details.id = base::UUID::random();
    details.title = "Weekly";
  }
  RecordingDetails currentDetails() override { return details; }
  void edit(const std::function<void(RecordingDetails&)>& change) override {
    // Counted before the check, so a test can also see an edit that was asked for and ignored.
    ++edits;
    if (!started || discarded) return;
    change(details);
  }
  double elapsed() override { return at; }
  base::files::Path folder() const override { return folder_; }
  bool hasEnded() override { return ended; }

  RecordingDetails details;
  // What elapsed() returns. Tests set it by hand; advancing the timers does not move it.
  double at = 0;
  bool started = true;
  bool ended = false;
  bool discarded = false;
  int edits = 0;

 private:
  fs::path folder_;
};

// Timers that fire only when the test moves time.
class ManualTimers final : public MainTimers {
 public:
  // Cancelling sets a flag and leaves the timer in the list until it falls due, when it is
  // skipped. A test that holds the timer can therefore still call fire itself, to play a timer
  // that was already on its way.
  struct Pending final : Timer {
    double due = 0;
    std::function<void()> fire;
    bool cancelled = false;
    void cancel() override { cancelled = true; }
  };
  std::shared_ptr<Timer> after(double seconds, std::function<void()> fire) override {
    auto timer = std::make_shared<Pending>();
    // Due times count from the timers' own time: a delay of 8 asked for at 3 falls due at 11.
    timer->due = now + seconds;
    timer->fire = std::move(fire);
    pending.push_back(timer);
    return timer;
  }
  // Fires, in order of their due times, every timer due by then that was not cancelled.
  void advance(double seconds) {
    now += seconds;
    // The sort is needed for the search that follows, which expects the due timers in front. Being
    // stable, it lets timers with equal due times fire in the order they were set.
    std::stable_sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a->due < b->due; });
    // A timer due exactly now fires too: at time 11 the one due at 11 goes.
    auto due = std::partition_point(pending.begin(), pending.end(), [&](const auto& t) { return t->due <= now; });
    // The due timers leave the list before any of them fires, because a callback may set a new
    // timer and so grow the list under a running loop. A timer set that way waits for the next
    // advance, even with a delay of zero.
    std::vector<std::shared_ptr<Pending>> firing(pending.begin(), due);
    pending.erase(pending.begin(), due);
    // The flag is read just before each call, so a timer can still cancel a later one of the same
    // batch.
    for (const auto& timer : firing)
      if (!timer->cancelled) timer->fire();
  }
  double now = 0;
  std::vector<std::shared_ptr<Pending>> pending;
};

// Microphone and screen are allowed and the camera is refused. Sources are null, so this engine
// serves screenshots and permissions but no recording of its own.
class ScriptedCapture final : public CaptureEngine {
 public:
  // Fails until the test puts picture bytes here; the same answer is given to each request.
  std::expected<base::Bytes, ScreenshotFailure> screenshot = std::unexpected(ScreenshotFailure::unavailable);
  std::vector<ScreenshotRequest> requests;

  std::expected<base::Bytes, ScreenshotFailure> takeScreenshot(const ScreenshotRequest& request) override {
    // Noted before answering, so failed screenshots are counted as well.
    requests.push_back(request);
    return screenshot;
  }
  MicrophonePermission microphonePermission() const override { return MicrophonePermission::allowed; }
  bool requestMicrophonePermission() override { return true; }
  std::shared_ptr<AudioSource> makeSource(RecordingSource) override { return nullptr; }
  bool hasBuiltInInput() const override { return false; }
  ScreenPermission screenPermission() const override { return ScreenPermission::allowed; }
  void requestScreenPermission() override {}
  std::shared_ptr<ScreenSource> makeScreenSource() override { return nullptr; }
  CameraPermission cameraPermission() const override { return CameraPermission::refused; }
  bool requestCameraPermission() override { return false; }
  std::vector<CameraDevice> cameras() const override { return {}; }
  std::shared_ptr<CameraSource> makeCameraSource() override { return nullptr; }
};

class ScriptedRecognizer final : public TextRecognizer {
 public:
  // Succeeds with no lines by default, which differs from a failure; the picture passed in is
  // ignored.
  std::expected<std::vector<std::string>, RecognitionFailure> answer = std::vector<std::string>{};
  std::expected<std::vector<std::string>, RecognitionFailure> lines(base::ByteView) override { return answer; }
};

class ListedVoices final : public SavedVoices {
 public:
  std::vector<std::string> list;
  std::vector<std::string> names() const override { return list; }
};

// Takes the place of the system's log so that test runs write nothing there; the lines reach the
// tests through the log's line callback.
class SilentSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// The header of a PNG picture of the given size: enough for the image to be kept.
inline base::Bytes pngBytes(std::uint32_t width, std::uint32_t height) {
  base::Bytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // PNG stores numbers with the most significant byte first: a width of 320 becomes 0, 0, 1, 64.
  for (std::uint32_t value : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(std::uint8_t(value >> shift));
  bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
  return bytes;
}

// The log, events and clock callbacks capture this fixture, so what is built here must not call
// them after the fixture is gone.
class MeetingTest : public ::testing::Test {
 public:
  void SetUp() override {
    // A random name gives each test its own folder, with no clean-up needed beforehand.
    root = fs::temp_directory_path() / ("meeting-model-" + base::UUID::random().text());
    fs::create_directories(root / "record");
    recording = std::make_shared<FakeRecording>(root / "record");
  }
  void TearDown() override {
    // The model goes first, while everything it uses is alive. The drain then runs what was still
    // waiting on the main queue.
    model.reset();
    main.drain();
    // A window a test still holds keeps its events queue, whose file writes run on a queue of
    // their own: they end before the folder goes.
    for (const auto& made : eventsMade) made->flush();
    fs::remove_all(root);
  }

  AppEnvironment environment() {
    auto env = AppEnvironment::make(root / "data", settingsStore, std::make_shared<MemorySecretStore>(),
                                    std::make_shared<FixedMachine>(FixedMachine::Facts{}),
                                    AppInfo{"1.4", "140", "abc", false}, false, [this] { return clock->now(); });
    env.clock = std::make_shared<SystemClock>(clock);
    env.recording.capture = capture;
    env.media.textRecognizer = recognizer;
    env.savedVoices = savedVoices;
    env.log = std::make_shared<marlowgate::Log>(
        marlowgate::FixedText("app.tallowmere"), nullptr, [this] { return Timestamp::inLocalZone(clock->now()); },
        [this](const marlowgate::LogLine& line) { logLines.push_back(line); }, std::make_shared<SilentSystemLog>());
    // Read while the environment is built, so the message must be set before make(). The built-in
    // configuration stays in force with this one switch added.
    if (killSwitchMessage) {
      RemoteConfig config{RemoteConfig::builtIn()};
      config.document.killSwitches.push_back({"screenshot_reading", *killSwitchMessage, std::nullopt});
      env.configuration.remoteConfig->apply(config, marlowgate::ConfigSource::fetched);
    }
    // Consent is given at all times, so events are not held back for lack of it; the observer puts
    // each one it is handed into the list the tests read.
    env.events = std::make_shared<Events>(
        Events::Setup{.queueFile = env.dataFolder / "meeting-events.jsonl",
                      .fileUserID = base::UUID::random(),
                      .context = [] { return EventContext{}; },
                      .consent = [] { return true; },
                      .observer = [this](const QueuedEvent& queued) { events.push_back(seen(queued)); },
                      .clock = [this] { return clock->now(); },
                      .vocabularyVersion = 8,
                      .offsetSeconds = [](auto) { return 0; }});
    eventsMade.push_back(env.events);
    return env;
  }

  // May be called again to start over with a new model on the same recording; the details, edit
  // count, log lines and events stay as they were.
  void make(std::vector<std::string> earlier = {}, std::vector<std::string> people = {}) {
    // The runner only stores the work, so a test can look at the model while it is still waiting
    // for a result.
    MeetingModel::Runtime runtime{&main, timers,
                                  [this](std::function<void()> work) { background.push_back(std::move(work)); }};
    model = MeetingModel::make(
        recording, environment(), std::move(earlier), std::move(people), [] { return TranscriptionEngine::openAI; },
        runtime);
  }

  // Runs the background work handed out so far, then what it handed back to the main queue.
  void finishBackground() {
    // Work is taken off the queue before it runs, and work it adds is run in the same loop.
    // Anything the final drain hands out waits for the next call.
    while (!background.empty()) {
      auto work = std::move(background.front());
      background.pop_front();
      work();
    }
    main.drain();
  }

  // Writes into the details directly, past edit(), so neither the edit count nor the started and
  // discarded flags play a part. The model gets no notice of it.
  base::UUID attendee(const std::string& name) {
    const base::UUID id = base::UUID::random();
    recording->details.addAttendee(name, id, Timestamp::inLocalZone(clock->now()));
    return id;
  }
  // Also bypasses edit(). The second argument is recording time in seconds, while the creation
  // stamp comes from the wall clock.
  base::UUID markAt(const base::UUID& attendeeID, double at) {
    const base::UUID id = base::UUID::random();
    recording->details.addMark(attendeeID, at, id, Timestamp::inLocalZone(clock->now()));
    return id;
  }

  // Needs a model: call make() first.
  std::vector<std::string> rowNames() const {
    std::vector<std::string> names;
    for (const Row& row : model->rows()) names.push_back(row.name);
    return names;
  }
  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const auto& event : events) names.emplace_back(event.name);
    return names;
  }
  std::vector<std::string> logCodes() const {
    std::vector<std::string> codes;
    for (const auto& line : logLines) codes.push_back(line.code);
    return codes;
  }
  // Searches from the newest line back and returns null when the code was not logged. The pointer
  // leads into the vector, so it is good only until another line is logged or the list is cleared.
  const marlowgate::LogLine* lastLine(const std::string& code) const {
    for (auto line = logLines.rbegin(); line != logLines.rend(); ++line)
      if (line->code == code) return &*line;
    return nullptr;
  }

  fs::path root;
  // The model's runtime holds a plain pointer to this queue, so the queue must outlive the model.
  base::ManualMainQueue main;
  std::shared_ptr<base::ManualClock> clock = std::make_shared<base::ManualClock>();
  std::shared_ptr<MemoryStore> settingsStore = std::make_shared<MemoryStore>();
  std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
  std::deque<std::function<void()>> background;
  std::shared_ptr<ScriptedCapture> capture = std::make_shared<ScriptedCapture>();
  std::shared_ptr<ScriptedRecognizer> recognizer = std::make_shared<ScriptedRecognizer>();
  std::shared_ptr<ListedVoices> savedVoices = std::make_shared<ListedVoices>();
  std::shared_ptr<FakeRecording> recording;
  // Empty leaves the configuration untouched.
  std::optional<std::string> killSwitchMessage;
  std::vector<marlowgate::LogLine> logLines;
  std::vector<std::shared_ptr<Events>> eventsMade;  // every environment's, flushed before the folder goes
  std::vector<SeenEvent> events;
  // Declared last, so it would also be destroyed before the queue, clock and lists above.
  std::shared_ptr<MeetingModel> model;
};

}  // namespace meetingtest
