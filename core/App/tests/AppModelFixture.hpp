#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Clock.hpp"
#include "base/MainQueue.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/EventsSenderLink.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "core/Capture/ChunkRing.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Environment/Notifier.hpp"
#include "core/Environment/tests/RecordingNotifier.hpp"
#include "core/Events/Events.hpp"
#include "core/Recordings/FolderAccess.hpp"
#include "core/Recordings/Trash.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"
#include "testsupport/Eventually.hpp"
#include "testsupport/QuietRemoval.hpp"

namespace appmodeltest {

using namespace tallowmere;
namespace fs = std::filesystem;

// An audio source the test feeds by hand through the ring it is started with.
class FakeSource final : public AudioSource {
 public:
  std::shared_ptr<ChunkRing> ring;
  int starts = 0;
  int stops = 0;
  // The kind of device each start reports; the events of the running start go to `tell`.
  AudioDeviceKind kind = AudioDeviceKind::builtIn;
  EventHandler tell;

  [[nodiscard]] std::expected<SourceFormat, SourceFailure> start(std::shared_ptr<ChunkRing> into,
                                                                 EventHandler onEvent) override {
    ++starts;
    ring = std::move(into);
    tell = std::move(onEvent);
    return SourceFormat{48'000, kind};
  }
  void stop() override {
    ++stops;
    ring.reset();
  }
  bool running() const { return starts > stops; }
};

class FakeEngine final : public CaptureEngine {
 public:
  std::shared_ptr<FakeSource> microphone = std::make_shared<FakeSource>();
  std::shared_ptr<FakeSource> system = std::make_shared<FakeSource>();
  MicrophonePermission permission = MicrophonePermission::allowed;
  MicrophonePermission answer = MicrophonePermission::allowed;
  int asked = 0;
  int screenAsked = 0;
  // Called as a source is handed out, before the session makes its track.
  std::function<void(RecordingSource)> onMakeSource;
  // Called while the person is asked about the microphone, before the answer is given.
  std::function<void()> whileAsking;
  // What a screenshot gives; without it there is no screen to take.
  std::function<std::expected<base::Bytes, ScreenshotFailure>(const ScreenshotRequest&)> screenshot;
  // The cameras connected now.
  std::vector<CameraDevice> connectedCameras;

  MicrophonePermission microphonePermission() const override { return permission; }
  bool requestMicrophonePermission() override {
    ++asked;
    if (whileAsking) whileAsking();
    permission = answer;
    return permission == MicrophonePermission::allowed;
  }
  std::shared_ptr<AudioSource> makeSource(RecordingSource source) override {
    if (onMakeSource) onMakeSource(source);
    return source == RecordingSource::microphone ? microphone : system;
  }
  bool hasBuiltInInput() const override { return true; }
  ScreenPermission screenPermission() const override { return ScreenPermission::notGranted; }
  void requestScreenPermission() override { ++screenAsked; }
  std::shared_ptr<ScreenSource> makeScreenSource() override { return nullptr; }
  CameraPermission cameraPermission() const override { return CameraPermission::notAsked; }
  bool requestCameraPermission() override { return false; }
  std::vector<CameraDevice> cameras() const override { return connectedCameras; }
  std::shared_ptr<CameraSource> makeCameraSource() override { return nullptr; }
  std::expected<base::Bytes, ScreenshotFailure> takeScreenshot(const ScreenshotRequest& request) override {
    if (!screenshot) return std::unexpected(ScreenshotFailure::unavailable);
    return screenshot(request);
  }
};

// Grants every folder and counts the accesses still held.
class CountingFolderAccess final : public FolderAccess {
 public:
  std::optional<Path> resolve(base::ByteView) const override { return std::nullopt; }
  std::optional<base::Bytes> renewed(base::ByteView) const override { return std::nullopt; }
  std::optional<base::Bytes> makeBookmark(const Path&) const override { return std::nullopt; }
  bool startAccess(const Path&) override {
    std::lock_guard guard(lock);
    ++held;
    return true;
  }
  void stopAccess(const Path&) override {
    std::lock_guard guard(lock);
    --held;
  }
  int heldNow() {
    std::lock_guard guard(lock);
    return held;
  }
  std::mutex lock;
  int held = 0;
};

// Moves items into a "Trash" folder beside the data and remembers what it moved.
class FolderTrash final : public Trash {
 public:
  explicit FolderTrash(fs::path into) : into_(std::move(into)) {}
  [[nodiscard]] base::files::FileResult<void> trash(const fs::path& item) override {
    moved.push_back(item);
    fs::create_directories(into_);
    std::error_code error;
    fs::rename(item, into_ / item.filename(), error);
    if (error) return std::unexpected(base::files::FileError{error.value(), "trash", item.string()});
    return {};
  }
  std::vector<fs::path> moved;

 private:
  fs::path into_;
};

class AppModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("app-model-" + base::UUID::random().text());
    fs::create_directories(root);
    trash = std::make_shared<FolderTrash>(root / "Trash");
  }
  // A fixture that keeps the model in a member of its own releases it first: the store's
  // thread would otherwise still write into the folder while it is removed.
  void TearDown() override {
    const std::weak_ptr<AppModel> released = model;
    model.reset();
    main.drain();
    EXPECT_TRUE(released.expired()) << "something of the test still holds the model";
    if (events) events->flush();  // the last event's write finishes before its folder goes
    EXPECT_TRUE(tallowmere::testsupport::removeOnceQuiet(root));
  }

  fs::path dataFolder() const { return root / "data"; }

  AppEnvironment environment() {
    auto env = AppEnvironment::make(dataFolder(), settingsStore, secrets,
                                    std::make_shared<FixedMachine>(FixedMachine::Facts{}),
                                    AppInfo{"1.4", "140", "abc", false}, false, [this] { return clock->now(); });
    env.recording.capture = engine;
    env.clock = std::make_shared<SystemClock>(clock);
    env.files.folders = access;
    env.files.trash = trash;
    env.files.watchesRecordingFolders = true;
    env.recording.countdownSeconds = countdownSeconds;
    env.recording.maximumLengthOverrideSeconds = maximumOverride;
    env.notifier = notifier;
    return env;
  }

  void launch() {
    auto env = environment();
    events = env.events;
    events->removeAll();  // the queue file outlives a launch; each test looks at this launch's events
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
  }

  void acceptTerms() {
    ASSERT_TRUE(model->consent().acceptTerms());
    main.drain();
  }

  // Runs the main queue until `done` holds; the session starts on a queue of its own.
  void drainUntil(const std::function<bool()>& done) {
    ASSERT_TRUE(tallowmere::testsupport::eventually([&] {
      main.drain();
      return done();
    })) << "the main queue never got there";
  }

  // Makes the account of `address` on the service double through `account`'s own sign-up, with the
  // code the double sent, and marks its recovery key kept: where every signed-in case starts.
  void signUpOnTheDouble(tallowmere::AccountModel& account, tallowmere::FakeService& service,
                         const std::string& address, const std::string& password) {
    std::optional<tallowmere::AccountOutcome> outcome;
    account.startSignUp(address, password, password, [&](tallowmere::AccountOutcome got) { outcome = got; });
    drainUntil([&] { return outcome.has_value(); });
    ASSERT_EQ(outcome, tallowmere::AccountOutcome::done());
    outcome.reset();
    account.completeSignUp(service.account().latestCode(address).value_or(""),
                           [&](tallowmere::AccountOutcome got) { outcome = got; });
    drainUntil([&] { return outcome.has_value(); });
    ASSERT_EQ(outcome, tallowmere::AccountOutcome::done());
    account.recoveryKey().confirmRecoveryKeyKept();
  }

  void start() {
    bool settled = false;
    model->recording().startRecording([&] { settled = true; });
    drainUntil([&] { return settled; });
  }

  // `seconds` of sound into both sources, in steps of 0.1 s, with a beat after each step.
  void record(double seconds, bool meters = false, float amplitude = 0.3f) {
    // Every step pushes the same tone: made once, since a long recording takes thousands of steps.
    std::vector<float> samples(4800);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = amplitude * float(std::sin(double(i) * 0.05));
    for (int step = 0; step < int(std::lround(seconds * 10)); ++step) {
      const double at = std::chrono::duration<double>(clock->uptime()).count();
      for (auto* source : {engine->microphone.get(), engine->system.get()}) {
        if (source->ring) {
          ASSERT_TRUE(source->ring->push(at, 48'000, samples));
        }
      }
      clock->advance(std::chrono::milliseconds(100));
      model->recording().refresh(meters);
    }
  }

  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const auto& queued : events->queued()) names.emplace_back(queued.name);
    return names;
  }

  fs::path root;
  double countdownSeconds = 60;
  std::optional<double> maximumOverride;
  base::ManualMainQueue main;
  std::shared_ptr<base::ManualClock> clock = std::make_shared<base::ManualClock>();
  std::shared_ptr<MemoryStore> settingsStore = std::make_shared<MemoryStore>();
  std::shared_ptr<SecretStore> secrets = std::make_shared<MemorySecretStore>();
  std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
  std::shared_ptr<CountingFolderAccess> access = std::make_shared<CountingFolderAccess>();
  std::shared_ptr<FolderTrash> trash;
  std::shared_ptr<NoTranscriptionQueue> transcriptions = std::make_shared<NoTranscriptionQueue>();
  std::shared_ptr<NoEventsSender> sender = std::make_shared<NoEventsSender>();
  std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
  std::shared_ptr<Events> events;
  std::shared_ptr<AppModel> model;
};

}  // namespace appmodeltest
