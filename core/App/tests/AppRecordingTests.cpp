/*
 * Follows recordings through the app model and checks what they leave behind: tracks and details
 * in the folder, a row in the record store, folder access given back, follow-up work kicked and
 * events logged. The fixture's start() carries a start through to its outcome, record() moves the
 * recording on by the given seconds, and startRecording() with a callback leaves the start in
 * progress until the main queue is drained. Tests that look into the store first take in a scan
 * with firstScan(), and they wait for the store before reading results that are written in the
 * background.
 */
#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/SetupModel.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/App/tests/AppProbes.hpp"
#include "core/Capture/DiskSpace.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Export/DownloadedRecordings.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formatting/RecordingFolderName.hpp"
#include "core/Playback/RecordPlayer.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Settings/RecordingSettings.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "testsupport/Eventually.hpp"

namespace appmodeltest {
namespace {

using Kind = RecordingActivity::Kind;

// What a launch does with the recording folders: scan them and take the scan into the store.
void firstScan(AppModel& model) {
  // Applying the scan and then waiting means the store has settled when this returns, so what a
  // test sees afterwards comes from its own steps.
  model.records().apply(model.store().scan(std::nullopt, false, ScanTrigger::launch));
  model.records().waitForStore();
}

// The stream of a library's folder events walks every record folder as it starts: the reconciled
// scan asks for the watch on the main thread, which the stream's start leaves to the windows.
TEST_F(AppModelTest, TheFolderWatchOfTheFirstScanStartsItsStreamOffTheMainThread) {
  // The test and the stream share this state because the model owns the stream and starts it from
  // another thread. The lock guards the list that both sides touch.
  struct Started {
    std::mutex lock;
    std::vector<std::thread::id> threads;
  };
  class RecordingStream final : public FolderEventStream {
   public:
    explicit RecordingStream(std::shared_ptr<Started> started) : started_(std::move(started)) {}
    // The event callback is dropped, so this stream reports a successful start but delivers no
    // folder events.
    bool start(const std::vector<fs::path>&, std::function<void(Batch)>) override {
      std::lock_guard guard(started_->lock);
      started_->threads.push_back(std::this_thread::get_id());
      return true;
    }
    void stop() override {}

   private:
    std::shared_ptr<Started> started_;
  };
  auto started = std::make_shared<Started>();
  // The model is made here instead of through launch() so that a stream factory can be handed in.
  model = AppModel::make(environment(), main, {transcriptions, sender, nullptr, [started] {
                                                 return std::make_unique<RecordingStream>(started);
                                               }});
  acceptTerms();
  firstScan(*model);
  ASSERT_NE(probeOf(model->records()).folderWatch(), nullptr);
  // The lock is held only for one look at the size, which lets the starting thread add its entry
  // between two looks.
  auto startsSoFar = [&] {
    std::lock_guard guard(started->lock);
    return started->threads.size();
  };
  drainUntil([&] { return startsSoFar() > 0; });
  // The test's own thread plays the main thread, so the one recorded ID has to differ from it.
  std::lock_guard guard(started->lock);
  ASSERT_EQ(started->threads.size(), 1u);
  EXPECT_NE(started->threads.front(), std::this_thread::get_id()) << "started on the main thread";
}

TEST_F(AppModelTest, ARecordingRunsFromStartToAReconciledRecordWithItsTracksAndDetails) {
  launch();
  acceptTerms();
  firstScan(*model);
  ASSERT_NE(probeOf(model->records()).folderWatch(), nullptr)
      << "the first reconciliation watches the folders it looked in";
  EXPECT_EQ(probeOf(model->records()).pendingRebuildEvent(), std::nullopt);

  start();
  ASSERT_NE(model->recording().session(), nullptr);
  const auto id = model->recording().session()->id();
  const auto folder = model->recording().session()->folder();
  EXPECT_EQ(folder.parent_path(), dataFolder() / "Recordings");
  EXPECT_EQ(model->store().activeRecording(), id);
  EXPECT_EQ(probeOf(model->records()).busyFolders(), std::vector<fs::path>{folder});
  EXPECT_EQ(access->heldNow(), 1);
  EXPECT_FALSE(model->state().startInProgress);

  record(3.0);
  EXPECT_EQ(model->state().recording, RecordingActivity::recording(3));
  model->recording().pauseRecording();
  EXPECT_EQ(model->state().recording, RecordingActivity::paused(3));
  // Only the clock moves here. The refresh makes the model read the session again; without it, an
  // unchanged 3 would prove nothing.
  clock->advance(std::chrono::seconds(2));
  model->recording().refresh(false);
  EXPECT_EQ(model->state().recording, RecordingActivity::paused(3)) << "a pause does not count";

  model->recording().finishRecording();
  EXPECT_EQ(model->state().recording.kind, Kind::none);
  EXPECT_EQ(model->recording().session(), nullptr);
  EXPECT_EQ(model->store().activeRecording(), std::nullopt);
  EXPECT_TRUE(probeOf(model->records()).busyFolders().empty());
  // One kick each belongs to the finish: the launch, the scan and the pause cause none.
  EXPECT_EQ(transcriptions->kicks, 1);
  EXPECT_EQ(sender->kicks, 1);

  // The busy folder and the active recording are already cleared when finishRecording() returns,
  // but the held access and the rows are read only after the store has settled.
  model->records().waitForStore();
  EXPECT_EQ(access->heldNow(), 0) << "the recording's folder access ended with it";
  const auto& rows = model->records().storeSnapshot().records;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, id);
  // Comparing the folders themselves, not their paths, lets two spellings of the same place match.
  EXPECT_TRUE(fs::equivalent(rows[0].folder(), folder));
  EXPECT_NEAR(rows[0].length, 3.0, 0.05);

  auto details = DetailsStore::read(folder);
  ASSERT_TRUE(details);
  EXPECT_EQ(details->state, RecordingDetails::State::finished);
  EXPECT_EQ(details->endReason, RecordingDetails::EndReason::finished);
  // The pause leaves one cut, and the tracks stay at 3 seconds although 5 have passed on the
  // clock.
  ASSERT_EQ(details->cuts.size(), 1u);
  EXPECT_EQ(details->cuts[0].cause, RecordingDetails::Cut::Cause::pause);
  ASSERT_EQ(details->tracks.size(), 2u);
  for (const auto& track : details->tracks) {
    EXPECT_NEAR(track.length.value, 3.0, 0.05);
    const auto file = folder / (track.source == RecordingDetails::Source::microphone ? "microphone.caf" : "system.caf");
    ASSERT_TRUE(fs::exists(file)) << file;
    // Three seconds at 48,000 samples of 2 bytes make 288,000 bytes. The check asks for more than
    // 95 percent of that, 273,600, which tolerates a slightly short end but catches a track that
    // is largely missing.
    EXPECT_GT(fs::file_size(file), std::uintmax_t(3 * 48'000 * 2 * 95 / 100)) << "three seconds of 16-bit samples";
  }

  // The new store's rebuild event went out once, and into the store's own copy of the events.
  EXPECT_EQ(std::ranges::count(eventNames(), "store_rebuilt"), 1);
  auto stored = model->records().recordStore()->sync().storedEvents();
  EXPECT_TRUE(std::ranges::any_of(stored, [](auto& e) { return e.at("name") == "store_rebuilt"; }));
}

// A volume short of room for downloaded copies, with plenty left for the recording itself.
class ShortForCopiesDisk final : public DiskSpace {
 public:
  // One byte below the minimum, whatever path is asked about, is enough for the app to want room
  // made for copies.
  std::optional<std::int64_t> freeBytes(const base::files::Path&) const override {
    return DownloadedRecordings::minimumFreeBytes - 1;
  }
};

TEST_F(AppModelTest, ARunningRecordingMakesRoomEveryTenSecondsButKeepsTheCopiesBeingPlayed) {
  // The small disk has to be in the environment before the model is made from it, so this test
  // does not use launch(). The fixture's events are pointed at the same environment so that they
  // belong to this model.
  auto env = environment();
  env.files.disk = std::make_shared<ShortForCopiesDisk>();
  events = env.events;
  model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
  acceptTerms();
  firstScan(*model);
  // Two records made elsewhere, each with a downloaded track; the player has the first loaded.
  auto copyOf = [&](const base::UUID& record) {
    RecordingFileRow row;
    row.id = base::UUID::random();
    row.recordID = record;
    row.kind = SyncObjectKind::audio;
    row.fileName = "microphone.caf";
    row.source = RecordingFileSource::downloaded;
    row.state = RecordingFileState::downloaded;
    // The size matches the five characters of "bytes" written to the file below, so the row and
    // the file agree.
    row.size = 5;
    EXPECT_EQ(model->records().recordStore()->sync().putRecordingFile(row, marlowgate::Timestamp{}),
              RecordStore::Outcome::done);
    const auto place = *DownloadedRecordings::place(row, DownloadedRecordings::root(dataFolder()));
    EXPECT_TRUE(base::files::makeFolders(place.parent_path()));
    EXPECT_TRUE(base::files::writeAtomically(place, std::string_view("bytes")));
    return place;
  };
  const auto played = base::UUID::random();
  const auto playedCopy = copyOf(played);
  const auto otherCopy = copyOf(base::UUID::random());
  // Being loaded in the player is what sets the first copy apart: both rows are made the same way,
  // with random IDs.
  model->player()->open(played, dataFolder() / "elsewhere", 10, 0, std::vector{playedCopy});

  start();
  // The first stretch stops short of ten seconds, and the next one brings the total to 10.5. That
  // crosses the ten-second mark once, so room is made during the second call.
  record(9.5);
  EXPECT_TRUE(fs::exists(otherCopy)) << "no room is made before the first ten seconds";
  record(1.0);
  EXPECT_FALSE(fs::exists(otherCopy));
  EXPECT_TRUE(fs::exists(playedCopy));
  EXPECT_EQ(model->state().recording.kind, Kind::recording) << "the recording itself had room";
  model->recording().finishRecording();
}

TEST_F(AppModelTest, TheDetailsARecordingWritesReachTheStoreWithoutAScan) {
  launch();
  acceptTerms();
  firstScan(*model);
  start();
  ASSERT_NE(model->recording().session(), nullptr);
  const auto id = model->recording().session()->id();
  record(1.0);
  model->recording().finishRecording();
  // No scan after the end: only the written details can have brought the row.
  model->records().recordStore()->sync([] {});
  // The empty task just before this lets the work queued in the store finish, so the snapshot
  // includes the row written from the details.
  auto snapshot = model->records().recordStore()->snapshot();
  auto row = std::ranges::find_if(snapshot.records, [&](const auto& r) { return r.id == id; });
  ASSERT_NE(row, snapshot.records.end());
  EXPECT_NEAR(row->length, 1.0, 0.05);
}

TEST_F(AppModelTest, AScanTakenInWhileARecordingStartsLeavesItsRowAlone) {
  launch();
  acceptTerms();
  firstScan(*model);
  bool settled = false;
  // start() would carry the start to its end. Calling startRecording() directly returns while it
  // is still under way, and the callback sets settled only when drainUntil() below lets the
  // outcome through.
  model->recording().startRecording([&] { settled = true; });
  // The session has written its first details, and their row is in the store; the start's
  // outcome has not reached the main thread yet.
  std::vector<RecordRow> rows;
  // The store is polled without draining the main queue, because draining could deliver the
  // start's outcome and end the moment this test is about.
  ASSERT_TRUE(tallowmere::testsupport::eventually([&] {
    rows = model->records().recordStore()->records();
    return !rows.empty();
  }));
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_TRUE(model->state().startInProgress);

  firstScan(*model);
  model->records().waitForStore();
  // The row is looked up by its ID and asked whether it is deleted, because a deleted row stays in
  // the store as a tombstone and would still be found.
  auto row = model->records().recordStore()->record(rows[0].id);
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->isDeleted()) << "the recording being started was taken for one discarded while it ran";

  drainUntil([&] { return settled; });
  ASSERT_NE(model->recording().session(), nullptr);
  model->recording().finishRecording();
}

TEST_F(AppModelTest, AStartThatFailsLeavesNothingRunningAndNothingBusy) {
  launch();
  acceptTerms();
  firstScan(*model);
  // The microphone's track cannot be made: a folder stands where its file would go.
  engine->onMakeSource = [this](RecordingSource source) {
    if (source != RecordingSource::microphone) return;
    // The new recording's folder already exists when the engine is asked for a source, so walking
    // the Recordings folder reaches it without knowing its name.
    for (const auto& entry : fs::directory_iterator(dataFolder() / "Recordings"))
      fs::create_directories(entry.path() / "microphone.caf");
  };
  start();
  EXPECT_EQ(model->recording().session(), nullptr);
  EXPECT_EQ(model->state().recording.kind, Kind::none);
  EXPECT_FALSE(model->state().startInProgress);
  // The reason outlives the failed start, although no session is left to ask, and stays until a
  // later start succeeds.
  EXPECT_EQ(model->recording().stopReason(), RecordingSession::StopReason::writeFailed);
  model->records().waitForStore();
  EXPECT_EQ(access->heldNow(), 0) << "the folder access is given back";
  EXPECT_EQ(model->store().activeRecording(), std::nullopt);
  EXPECT_TRUE(probeOf(model->records()).busyFolders().empty()) << "the failed folder is no longer marked busy";
  EXPECT_EQ(engine->microphone->starts, 1);
  EXPECT_FALSE(engine->microphone->running()) << "the started microphone is stopped again";
  EXPECT_EQ(transcriptions->kicks, 0);

  // The next start goes through.
  engine->onMakeSource = nullptr;
  start();
  EXPECT_NE(model->recording().session(), nullptr);
  EXPECT_EQ(model->recording().stopReason(), std::nullopt) << "a successful start clears the last failure";
}

TEST_F(AppModelTest, AStartThatCannotClaimANewFolderNeverWritesIntoAnExistingRecording) {
  launch();
  acceptTerms();
  // Every name the store tries for this start moment is taken, the first by an earlier recording
  // of the same second: claiming a new folder fails. The make-folder call fails on any existing
  // name, so the later ones are empty files: no scan takes them away as empty starts (logging
  // each), and removing them waits on no freed folder blocks.
  const auto recordings = dataFolder() / "Recordings";
  // The names are built from the clock in the model's environment, so that they collide with the
  // ones the start will try.
  const auto moment = marlowgate::Timestamp::inLocalZone(model->environment().clock->wallTime());
  fs::create_directories(recordings / RecordingFolderName::name(moment, 1));
  // Together with the folder for number 1, this occupies ten thousand names. Each stream is a
  // temporary that creates its file and closes it at once, so open files do not pile up.
  for (std::int64_t number = 2; number <= 10'000; ++number)
    std::ofstream(recordings / RecordingFolderName::name(moment, number));
  const auto earlier = recordings / RecordingFolderName::name(moment, 1);
  std::ofstream(earlier / DetailsStore::fileName) << "the earlier recording's details";
  std::ofstream(earlier / "microphone.caf") << "the earlier recording's sound";

  start();
  // Both outcomes are accepted, no session or one in some other folder. What has to hold is that
  // the earlier recording stays as it was.
  if (model->recording().session()) {
    EXPECT_FALSE(fs::equivalent(model->recording().session()->folder(), earlier));
    model->recording().finishRecording();
  }
  // The full contents are compared because a file that was cut short or added to would still
  // exist.
  std::stringstream details, sound;
  details << std::ifstream(earlier / DetailsStore::fileName).rdbuf();
  sound << std::ifstream(earlier / "microphone.caf").rdbuf();
  EXPECT_EQ(details.str(), "the earlier recording's details");
  EXPECT_EQ(sound.str(), "the earlier recording's sound");
  // The earlier folder was given no system audio track, so finding one would mean that the new
  // start had written into it.
  EXPECT_FALSE(fs::exists(earlier / "system.caf"));
}

TEST_F(AppModelTest, DiscardingMovesTheFolderAwayAndAsksForNoTranscription) {
  launch();
  acceptTerms();
  firstScan(*model);
  start();
  ASSERT_NE(model->recording().session(), nullptr);
  const auto folder = model->recording().session()->folder();
  const auto id = model->recording().session()->id();
  record(1.0);
  model->recording().discardRecording();
  // The fake trash lists what it was handed. A single entry equal to the folder means that the
  // folder went as a whole and only once.
  EXPECT_EQ(trash->moved, std::vector<fs::path>{folder});
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(model->state().recording.kind, Kind::none);
  EXPECT_EQ(transcriptions->kicks, 0);
  model->records().waitForStore();
  // The snapshot leaves deleted rows out, so it is empty although the store itself still finds the
  // row by its ID below.
  EXPECT_TRUE(model->records().storeSnapshot().records.empty());
  // The row its written details made while it ran is tombstoned, not left live.
  auto row = model->records().recordStore()->record(id);
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->isDeleted());
}

TEST_F(AppModelTest, AStartIsRefusedUntilEveryCheckPasses) {
  // Here permission is what the engine reports beforehand and answer is the reply if it has to
  // ask. The question comes up only in the two rows where the permission is still open and the
  // microphone is on.
  struct Case {
    const char* name;
    bool terms;
    bool microphone;
    bool systemAudio;
    MicrophonePermission permission;
    MicrophonePermission answer;
    bool starts;
    int asked;
    bool termsAsked;
  };
  using P = MicrophonePermission;
  const std::vector<Case> cases{
      {"terms not accepted", false, true, true, P::allowed, P::allowed, false, 0, true},
      {"both audio sources off", true, false, false, P::allowed, P::allowed, false, 0, false},
      {"microphone refused", true, true, true, P::refused, P::allowed, false, 0, false},
      {"microphone asked and allowed", true, true, true, P::notAsked, P::allowed, true, 1, false},
      {"microphone asked and refused", true, true, true, P::notAsked, P::refused, false, 1, false},
      {"microphone off is never asked", true, false, true, P::notAsked, P::refused, true, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The model is dropped first, then the engine, the settings and the data folder are renewed
    // before launch() builds on them. Otherwise switches, question counts or recordings from one
    // row would reach the next.
    model.reset();
    engine = std::make_shared<FakeEngine>();
    engine->permission = c.permission;
    engine->answer = c.answer;
    settingsStore = std::make_shared<MemoryStore>();
    Settings(settingsStore).recording().setMicrophoneOn(c.microphone);
    Settings(settingsStore).recording().setSystemAudioOn(c.systemAudio);
    fs::remove_all(dataFolder());
    launch();
    if (c.terms) acceptTerms();
    bool showedTerms = false;
    // A start asks for the terms with the argument true, so storing the argument also notes that
    // the call was made.
    model->showTerms = [&](bool show) { showedTerms = show; };
    start();
    EXPECT_EQ(model->recording().session() != nullptr, c.starts);
    EXPECT_EQ(engine->asked, c.asked);
    EXPECT_EQ(model->state().termsAskedByStart, c.termsAsked);
    EXPECT_EQ(showedTerms, c.termsAsked);
    const bool deniedLogged = std::ranges::count(eventNames(), "error_shown") > 0;
    // The error belongs to a refused microphone: a start that fails with the terms accepted and
    // the microphone on, as in the third and fifth rows. With both sources off the microphone flag
    // is false, so no error is expected.
    EXPECT_EQ(deniedLogged, !c.starts && c.terms && c.microphone);
    if (model->recording().session()) model->recording().finishRecording();
  }
}

TEST_F(AppModelTest, TheMaximumCountdownEndsTheRecordingOnTheBeatThatSeesIt) {
  launch();
  acceptTerms();
  model->setup().setMaximumRecordingHours(1);
  start();
  ASSERT_NE(model->recording().session(), nullptr);
  model->recording().extendRecording(60);
  EXPECT_EQ(std::ranges::count(eventNames(), "recording_limit_reached"), 0) << "no countdown, no extension";
  model->recording().finishRecordingAtMaximum();
  ASSERT_NE(model->recording().session(), nullptr) << "finishing at the maximum needs the countdown";
  record(1.0);
  // The session's limit is cut to one second, which has already been recorded, so the next beat
  // meets it and the countdown appears without an hour having to pass.
  model->recording().session()->setMaximum(1);
  record(0.2);
  ASSERT_TRUE(model->recording().limitPrompt()) << "the countdown is showing";
  model->recording().finishRecordingAtMaximum();
  EXPECT_EQ(model->recording().session(), nullptr);
  EXPECT_EQ(std::ranges::count(eventNames(), "recording_limit_reached"), 1);
  EXPECT_EQ(model->state().stoppedAtMaximumHours, std::nullopt) << "only a countdown that ran out records the hours";
  // Ending the recording from the prompt shows no notification, unlike a countdown that runs out.
  EXPECT_TRUE(notifier->shown().empty());
}

TEST_F(AppModelTest, ACountdownThatRunsOutEndsTheRecordingAndKeepsItsHours) {
  countdownSeconds = 1;
  launch();
  acceptTerms();
  model->setup().setMaximumRecordingHours(2);
  start();
  ASSERT_NE(model->recording().session(), nullptr);
  // The ID is kept now because the notification names the recording after its session has gone.
  const auto id = model->recording().session()->id();
  // The limit is met at 0.5 seconds and the countdown takes 1 more, so the recording ends at about
  // 1.5 seconds, within the 2 that record() covers.
  model->recording().session()->setMaximum(0.5);
  record(2.0);
  EXPECT_EQ(model->recording().session(), nullptr) << "the beat noticed the end";
  // The 2 is the number of hours from the setting, not the half second given to the session, and
  // the notification below carries the same number.
  EXPECT_EQ(model->state().stoppedAtMaximumHours, 2);
  ASSERT_EQ(notifier->shown().size(), 1u);
  EXPECT_EQ(notifier->shown()[0].value, AppNotification::Case(AppNotification::RecordingStopped{2, id}));
  EXPECT_EQ(model->recording().limitPrompt(), std::nullopt);
  EXPECT_EQ(transcriptions->kicks, 1);
  ASSERT_EQ(std::ranges::count(eventNames(), "recording_limit_reached"), 1);
  for (const auto& queued : events->queued()) {
    if (queued.name == "recording_limit_reached") {
      EXPECT_EQ(queued.properties.at("outcome"), marlowgate::JSONValue("timed_out"));
    }
  }
}

TEST_F(AppModelTest, ARewrittenRecordReachesTheStoreAfterTheWritesQueuedBeforeIt) {
  launch();
  acceptTerms();
  firstScan(*model);
  start();
  ASSERT_NE(model->recording().session(), nullptr);
  const auto folder = model->recording().session()->folder();
  record(0.5);
  model->recording().finishRecording();
  model->records().waitForStore();
  ASSERT_EQ(model->records().storeSnapshot().records.size(), 1u);

  const auto userID = model->environment().identifiers.userID;
  // The write is queued on the model's own file writer and held up for 50 milliseconds, so
  // recordFilesChanged() is called before it is done. Reading the folder without waiting its turn
  // behind this write would bring back the old title. The folder and the user ID are copied
  // because the task runs later.
  model->records().fileWriter().async([folder, userID] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto details = DetailsStore::read(folder);
    ASSERT_TRUE(details);
    details->title = "Planning";
    ASSERT_TRUE(DetailsStore::write(*details, folder, userID));
  });
  model->records().recordFilesChanged();
  model->records().waitForStore();
  EXPECT_EQ(model->records().storeSnapshot().records[0].title, "Planning");
}

TEST_F(AppModelTest, TheCameraStateEndsWithTheRecording) {
  // The camera is switched on in the stored settings before the launch, so the recording starts
  // with it and needs no switch midway.
  Settings(settingsStore).recording().setCameraOn(true);
  launch();
  acceptTerms();
  start();
  ASSERT_NE(model->recording().session(), nullptr);
  record(0.3);
  ASSERT_TRUE(model->recording().camera()) << "the camera's state shows while recording";
  model->recording().finishRecording();
  EXPECT_EQ(model->recording().camera(), std::nullopt) << "no camera state is left for the next recording";
  EXPECT_EQ(model->recording().screen(), std::nullopt);
  EXPECT_FALSE(model->recording().cameraInUse());
}

// The one source switch a finished recording's details hold; nothing when they hold another number.
std::optional<RecordingDetails::SourceSwitch> onlySourceSwitch(const std::filesystem::path& folder) {
  auto details = DetailsStore::read(folder);
  // The details are tested before they are used, and the size before index 0 is read. Callers
  // cannot tell unreadable details from a wrong number of switches, since both give no value.
  if (!details || details->sourceSwitches.size() != 1) return std::nullopt;
  return details->sourceSwitches[0];
}

TEST_F(AppModelTest, ASwitchDuringARecordingReachesTheRecording) {
  launch();
  acceptTerms();
  start();
  ASSERT_NE(model->recording().session(), nullptr);
  const auto folder = model->recording().session()->folder();
  record(0.5);
  model->recording().setMicrophone(false);
  record(0.5);
  model->recording().finishRecording();
  const auto switched = onlySourceSwitch(folder);
  ASSERT_TRUE(switched);
  EXPECT_EQ(switched->source, RecordingDetails::Source::microphone);
  EXPECT_FALSE(switched->on);
  // The switch is timed from the start of the recording: half a second came before it and half a
  // second after, so the time is near 0.5 and not 1.0.
  EXPECT_NEAR(switched->at.value, 0.5, 0.05);
}

TEST_F(AppModelTest, ASwitchWhileTheRecordingStartsReachesTheRecording) {
  launch();
  acceptTerms();
  bool settled = false;
  model->recording().startRecording([&] { settled = true; });
  ASSERT_TRUE(model->state().startInProgress);
  // The start began with the microphone on, so this change comes too late for the starting choice
  // and has to be carried into the session.
  model->recording().setMicrophone(false);
  drainUntil([&] { return settled; });
  ASSERT_NE(model->recording().session(), nullptr);
  const auto folder = model->recording().session()->folder();
  EXPECT_FALSE(engine->microphone->running()) << "the panel shows the microphone off: it records nothing";
  record(0.5);
  model->recording().finishRecording();
  const auto switched = onlySourceSwitch(folder);
  // The details hold the change as a switch to off, not as a recording that never had a
  // microphone.
  ASSERT_TRUE(switched);
  EXPECT_EQ(switched->source, RecordingDetails::Source::microphone);
  EXPECT_FALSE(switched->on);
}

TEST_F(AppModelTest, AScreenLockWhileTheRecordingStartsIsInItsDetails) {
  using Kind = RecordingDetails::SystemEvent::Kind;
  struct Case {
    const char* what;
    std::function<void(AppModel&)> happen;
    Kind expected;
  };
  const std::vector<Case> cases{
      {"the screen is locked", [](AppModel& m) { m.recording().screenLocked(); }, Kind::screenLocked},
      {"the screen is unlocked", [](AppModel& m) { m.recording().screenUnlocked(); }, Kind::screenUnlocked},
  };
  launch();
  acceptTerms();
  // The rows share one model. Each recording is finished before the next one starts and its
  // details are read from its own folder.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool settled = false;
    model->recording().startRecording([&] { settled = true; });
    ASSERT_TRUE(model->state().startInProgress);
    c.happen(*model);
    drainUntil([&] { return settled; });
    ASSERT_NE(model->recording().session(), nullptr);
    const auto folder = model->recording().session()->folder();
    record(0.2);
    model->recording().finishRecording();
    auto details = DetailsStore::read(folder);
    ASSERT_TRUE(details);
    std::vector<Kind> kinds;
    for (const auto& event : details->systemEvents) kinds.push_back(event.kind);
    // Comparing the whole list catches a lost event as well as one noted twice or carried over
    // from the previous row.
    EXPECT_EQ(kinds, std::vector<Kind>{c.expected});
  }
}

TEST_F(AppModelTest, MetersRiseAtOnceAndFallFullScaleInAThirdOfASecond) {
  using Source = RecordingDetails::Source;
  launch();
  acceptTerms();
  start();
  record(0.5, true, 0.9f);
  ASSERT_TRUE(model->state().levels.contains(Source::microphone));
  const double loud = model->state().levels.at(Source::microphone);
  // The level must lie above 0.5 because the next step takes off 0.1 / 0.3, about 0.33. A quieter
  // start could reach zero early and spoil the exact comparison.
  ASSERT_GT(loud, 0.5);
  record(0.1, true, 0.0f);
  EXPECT_NEAR(model->state().levels.at(Source::microphone), loud - 0.1 / 0.3, 1e-9);
  record(0.3, true, 0.0f);
  // Another 0.3 seconds allows a fall of a full 1.0, more than is left, so the level stops at
  // exactly 0 and does not go below it.
  EXPECT_EQ(model->state().levels.at(Source::microphone), 0.0);
  record(0.1, true, 0.9f);
  EXPECT_NEAR(model->state().levels.at(Source::microphone), loud, 1e-9) << "a rising level shows at once";
  record(0.1, false);
  // The entries are removed, not set to zero, so code that reads a level has to expect that the
  // source is absent.
  EXPECT_TRUE(model->state().levels.empty()) << "meters out of sight are cleared";
}

// The pump plans its wake for the clock's next turn from this: the last refresh's unrounded
// reading, carried on by the session clock while recording, held while paused, gone at the end.
TEST_F(AppModelTest, TheElapsedSecondsRunOnFromTheLastRefreshOnlyWhileRecording) {
  launch();
  acceptTerms();
  EXPECT_EQ(model->recording().elapsedNow(), 0.0) << "nothing read yet";
  start();
  record(1.2);
  EXPECT_NEAR(model->recording().elapsedNow(), 1.2, 1e-9);
  EXPECT_EQ(model->state().recording, RecordingActivity::recording(1)) << "the model shows whole seconds";
  // The clock moves without a refresh, so the reading has to be the 1.2 from the last one plus the
  // 0.5 seconds since.
  clock->advance(std::chrono::milliseconds(500));
  EXPECT_NEAR(model->recording().elapsedNow(), 1.7, 1e-9) << "carried on without a refresh";

  model->recording().pauseRecording();
  // The paused reading is kept so that it can be compared exactly: it is held, not worked out
  // again from the clock, and the 2 seconds that follow must not change it.
  const double pausedAt = model->recording().elapsedNow();
  EXPECT_NEAR(pausedAt, 1.7, 1e-9);
  clock->advance(std::chrono::seconds(2));
  EXPECT_EQ(model->recording().elapsedNow(), pausedAt) << "a paused clock stands";

  model->recording().finishRecording();
  // The end brings back the same reading as before the first start, so nothing carries over into
  // the next recording.
  EXPECT_EQ(model->recording().elapsedNow(), 0.0);
}

}  // namespace
}  // namespace appmodeltest
