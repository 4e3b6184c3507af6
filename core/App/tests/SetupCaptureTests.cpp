// The setup model's capture part: the screen's quality and the camera the person chose, as the
// settings keep them, what observers are told and which usage events a change records.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/MainQueue.hpp"
#include "base/UUID.hpp"
#include "core/App/SetupCapture.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Events/Events.hpp"
#include "core/Recordings/tests/RecordingStoreTestSupport.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "core/Settings/RecordingSettings.hpp"
#include "core/Settings/SettingsRecordingFolders.hpp"

namespace {

using namespace tallowmere;
namespace fs = std::filesystem;

// An engine whose connected cameras the test sets.
class ListedCameras final : public CaptureEngine {
 public:
  // Handed out in this order by cameras(), and as a copy, so a later change here is seen only by
  // whoever asks again.
  std::vector<CameraDevice> connected;

  // Permissions are all allowed and the sources are null: these tests list and choose devices but
  // never start a capture.
  MicrophonePermission microphonePermission() const override { return MicrophonePermission::allowed; }
  bool requestMicrophonePermission() override { return true; }
  std::shared_ptr<AudioSource> makeSource(RecordingSource) override { return nullptr; }
  bool hasBuiltInInput() const override { return false; }
  ScreenPermission screenPermission() const override { return ScreenPermission::allowed; }
  void requestScreenPermission() override {}
  std::shared_ptr<ScreenSource> makeScreenSource() override { return nullptr; }
  CameraPermission cameraPermission() const override { return CameraPermission::allowed; }
  bool requestCameraPermission() override { return true; }
  std::vector<CameraDevice> cameras() const override { return connected; }
  std::shared_ptr<CameraSource> makeCameraSource() override { return nullptr; }
};

const CameraDevice builtIn{"cam-built-in", "Built-in Camera", CameraKind::builtIn};
const CameraDevice desk{"cam-desk", "Desk Camera", CameraKind::external};

// Builds a setup model over a settings store kept in memory. A test puts settings into the store
// and cameras into the engine, calls make(), and then compares what the capture part reports with
// the stored settings, the queued events and the number of times observers were told.
class SetupCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("setup-capture-" + base::UUID::random().text());
    fs::create_directories(root / "data");
  }
  void TearDown() override {
    // The observation goes before the model it watches. The drain then runs what is still waiting
    // on the main queue before the folder is removed.
    observation.reset();
    model.reset();
    main.drain();
    if (events) events->flush();  // the last event's write finishes before its folder goes
    fs::remove_all(root);
  }

  // A new object over the shared store, so a test reads what was really stored and not the model's
  // own copy.
  Settings settings() const { return Settings(store); }

  // Acts as a new launch: the model is replaced while the store and the engine stay. Stored
  // settings and connected cameras have to be in place before the call if the new model is to
  // start from them.
  void make() {
    observation.reset();
    model.reset();
    auto env = AppEnvironment::make(root / "data", store, std::make_shared<MemorySecretStore>(),
                                    std::make_shared<FixedMachine>(FixedMachine::Facts{}),
                                    AppInfo{"1.4", "140", "abc", false}, false);
    env.clock = std::make_shared<SystemClock>();
    // Set before the model is built from env, so the model meets the listed cameras.
    env.recording.capture = engine;
    // Kept outside env so that tests can count the queued events and TearDown can flush them.
    events = env.events;
    events->removeAll();  // the queue file outlives a launch; each case looks at its own events
    auto recordings = std::make_shared<RecordingStore>(
        env.recordingsFolder(), std::make_shared<SettingsRecordingFolders>(env.settings), env.files.folders,
        std::make_shared<storetest::RecordedLog>(), storetest::me, env.clock, env.files.fileLocks);
    model = std::make_unique<SetupModel>(env, recordings, main);
    observation.emplace(model->changeNotifier().observe([this] { ++told; }));
    main.drain();  // what making the model announced
    // Counting starts after the drain, so a test sees only the notices its own actions cause.
    told = 0;
  }
  SetupCapture& capture() { return model->capture(); }
  long recorded(const std::string& name) const {
    // Looks at the events still in the queue. As make() empties it, the count covers only what was
    // recorded since then.
    const auto queued = events->queued();
    return std::ranges::count_if(queued, [&](const auto& event) { return event.name == name; });
  }
  // Observers are told on the main queue.
  int toldAfterDrain() {
    // Returns the total since make() and does not reset it, so a second call in the same test
    // includes earlier notices.
    main.drain();
    return told;
  }

  fs::path root;
  // Declared before the model, which refers to it, and therefore destroyed after it.
  base::ManualMainQueue main;
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  std::shared_ptr<ListedCameras> engine = std::make_shared<ListedCameras>();
  std::shared_ptr<Events> events;
  std::unique_ptr<SetupModel> model;
  std::optional<base::Observation> observation;
  int told = 0;
};

TEST_F(SetupCaptureTest, TheScreenQualityIsStoredToldAndRecordedOnlyWhenItChanges) {
  struct Case {
    const char* name;
    ScreenQuality stored;
    ScreenQuality chosen;
    bool changes;
  };
  const std::vector<Case> cases{
      {"the same again", ScreenQuality::balanced, ScreenQuality::balanced, false},
      {"sharper", ScreenQuality::smallest, ScreenQuality::sharpest, true},
      {"smaller", ScreenQuality::sharpest, ScreenQuality::balanced, true},
  };
  for (const auto& c : cases) {
    // Stored before make(), because the check after it expects the new model to have read this
    // value.
    settings().recording().setScreenQuality(c.stored);
    make();
    EXPECT_EQ(capture().screenQuality(), c.stored) << c.name << ": read from the settings";
    capture().setScreenQuality(c.chosen);
    EXPECT_EQ(capture().screenQuality(), c.chosen) << c.name;
    // Read through separate settings before the main queue is drained, so the write cannot be
    // depending on that queue.
    EXPECT_EQ(settings().recording().screenQuality(), c.chosen) << c.name << ": written through at once";
    // Only whether observers were told matters, not how often; the event below must be recorded
    // exactly once.
    EXPECT_EQ(toldAfterDrain() > 0, c.changes) << c.name;
    EXPECT_EQ(recorded("screen_quality_changed"), c.changes ? 1 : 0) << c.name;
  }
}

TEST_F(SetupCaptureTest, TheChosenCameraIsTheStoredOneWhileConnectedElseTheFirst) {
  struct Case {
    const char* name;
    std::vector<CameraDevice> connected;
    // An id and not a device, so it can name a camera that is no longer connected.
    std::optional<std::string> stored;
    std::optional<CameraDevice> chosen;
  };
  const std::vector<Case> cases{
      {"no camera", {}, desk.id, std::nullopt},
      {"nothing stored", {builtIn, desk}, std::nullopt, builtIn},
      {"the stored one is connected", {builtIn, desk}, desk.id, desk},
      {"the stored one is gone", {builtIn}, desk.id, builtIn},
  };
  for (const auto& c : cases) {
    engine->connected = c.connected;
    settings().recording().setCameraDevice(c.stored);
    make();
    EXPECT_EQ(capture().cameras(), c.connected) << c.name;
    // With only the built-in camera connected and the desk camera's id stored, the id matches
    // nothing and the first in the list is chosen. With an empty list there is no choice, even
    // though an id is stored.
    EXPECT_EQ(capture().chosenCamera(), c.chosen) << c.name;
  }
}

TEST_F(SetupCaptureTest, ChoosingACameraStoresItAndRecordsAChangeOnlyForAnotherCamera) {
  engine->connected = {builtIn, desk};
  make();
  capture().chooseCamera(builtIn.id);  // already the chosen one: the first
  // The built-in camera was chosen only by being first. Choosing it by name changes nothing, so
  // the setting stays empty and no id is written.
  EXPECT_EQ(settings().recording().cameraDevice(), std::nullopt);
  EXPECT_EQ(recorded("setting_changed"), 0);
  EXPECT_EQ(toldAfterDrain(), 0) << "nothing changed";

  capture().chooseCamera(desk.id);
  EXPECT_EQ(settings().recording().cameraDevice(), desk.id);
  EXPECT_EQ(capture().chosenCamera(), desk);
  // One event in all since make(), so the first choice added none.
  EXPECT_EQ(recorded("setting_changed"), 1);
  EXPECT_GT(toldAfterDrain(), 0) << "the windows that show the chosen camera draw it again";
}

TEST_F(SetupCaptureTest, ReadingTheCamerasAgainTellsObserversOnlyOfANewList) {
  engine->connected = {builtIn};
  make();
  // The engine still lists the same camera, so reading again must stay silent.
  capture().readCameras();
  EXPECT_EQ(toldAfterDrain(), 0) << "the same list";

  // Changes the engine's list only; the read that follows is what brings it to the model and its
  // observers.
  engine->connected = {builtIn, desk};
  capture().readCameras();
  EXPECT_EQ(capture().cameras(), engine->connected);
  EXPECT_GT(toldAfterDrain(), 0);
}

}  // namespace
