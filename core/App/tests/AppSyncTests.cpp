// The sync switch's half in the application model: no engine without an account key, the
// recording-file sync and its downloader made and dropped with the engine, and the questions about
// held deletions asked and answered off the main thread.
#include <gtest/gtest.h>

#include <future>

#include "core/Account/RecordingFileID.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/LiveLibraryApp.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/App/tests/AppProbes.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Export/DownloadedRecordings.hpp"
#include "core/Export/RecordingFetch.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/RecordPlayerLink.hpp"
#include "core/Library/RecordingPlace.hpp"
#include "core/Playback/EnginePlayback.hpp"
#include "core/Playback/RecordPlayer.hpp"
#include "core/Playback/tests/PlaybackProbes.hpp"
#include "core/Playback/tests/VirtualAudioSink.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/HeldDeletionQuestion.hpp"
#include "core/Sync/RecordingSync.hpp"
#include "core/Sync/SyncEngine.hpp"

namespace appmodeltest {
namespace {

using tallowmere::HeldDeletion;
using tallowmere::HeldDeletionQuestion;

TEST_F(AppModelTest, SyncStartsOnlyForASignedInAccountWithItsKey) {
  launch();
  ASSERT_TRUE(model->records().recordStore());
  model->sync().startSync();
  EXPECT_EQ(probeOf(model->sync()).syncEngine(), nullptr);
  model->sync().stopSync();  // nothing to stop: no harm
  EXPECT_EQ(probeOf(model->sync()).syncEngine(), nullptr);
}

TEST_F(AppModelTest, HeldDeletionsAreAskedAboutAndAnsweredOffTheMainThread) {
  launch();
  acceptTerms();
  auto store = model->records().recordStore();
  ASSERT_TRUE(store);
  const auto first = base::UUID::random(), second = base::UUID::random();
  for (const auto& id : {first, second})
    ASSERT_TRUE(store->sync().holdDeletion(id, 4, HeldDeletion::Reason::many, std::nullopt, marlowgate::Timestamp{}));
  auto questions = model->sync().heldDeletionQuestions();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions.front().kind, HeldDeletionQuestion::Kind(HeldDeletionQuestion::Many{2}));
  EXPECT_EQ(questions.front().recordIDs, (std::vector<base::UUID>{first, second}));

  std::optional<std::int64_t> kept;
  model->sync().answerHeldDeletions(questions.front(), true, [&](std::int64_t changed) { kept = changed; });
  drainUntil([&] { return kept.has_value(); });
  EXPECT_EQ(kept, 2);
  EXPECT_TRUE(model->sync().heldDeletionQuestions().empty());
  EXPECT_EQ(store->sync().heldDeletionCounts(), (tallowmere::StoreSync::HeldDeletionCounts{0, 2}));

  // The answer is counted with the question's reason and how many records it handled.
  std::optional<marlowgate::JSONObject> answered;
  for (const auto& queued : events->queued())
    if (queued.name == "deletion_question_answered") answered = queued.properties;
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->at("reason"), marlowgate::JSONValue("many"));
  EXPECT_EQ(answered->at("answer"), marlowgate::JSONValue("keep"));
  EXPECT_EQ(answered->at("records"), marlowgate::JSONValue(std::int64_t(2)));
}

}  // namespace
}  // namespace appmodeltest

namespace appmodeltest {
namespace {

// Signed in on the service double, with sync left on by an earlier run.
class AppModelRecordingSyncTest : public AppModelTest {
 protected:
  void launchSignedIn(const std::function<void(AppEnvironment&)>& adjust = {}) {
    settingsStore->setBoolean(true, "syncOn");
    auto env = environment();
    env.account.service = fake;
    if (adjust) adjust(env);
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
    auto& account = model->account();
    signUpOnTheDouble(account, *fake, "grace@example.org", "correct horse battery");
    main.drain();
  }
  std::shared_ptr<tallowmere::FakeService> fake =
      std::make_shared<tallowmere::FakeService>([clock = clock] { return clock->now(); });
};

TEST_F(AppModelRecordingSyncTest, TheRecordingFileSyncAndTheDownloaderLiveExactlyAsLongAsSync) {
  launchSignedIn();
  model->sync().startSync();
  ASSERT_TRUE(probeOf(model->sync()).syncEngine());
  ASSERT_TRUE(model->sync().recordingSync());
  ASSERT_TRUE(model->sync().recordingFetch());
  // Both actors keep one journal, one facts cache and one status cell.
  const auto& engine = probeOf(model->sync()).syncEngine()->setup();
  const auto& recordings = model->sync().recordingSync()->setup().syncSetup;
  EXPECT_EQ(recordings.passes, engine.passes);
  EXPECT_EQ(recordings.files, engine.files);
  EXPECT_EQ(recordings.recordingsSending, engine.recordingsSending);
  EXPECT_EQ(model->sync().recordingSync()->setup().partSize, 8'388'608);

  model->account().sync().setSync(false);
  main.drain();
  EXPECT_FALSE(probeOf(model->sync()).syncEngine());
  EXPECT_FALSE(model->sync().recordingSync());
  EXPECT_FALSE(model->sync().recordingFetch());
  EXPECT_TRUE(model->sync().downloadedRecordings());  // the folder of copies needs only the store
}

// The fault this guards against: a sync pass inside a signed-in call waits for the main thread,
// and the quit on the main thread waits for the engine's end.
TEST_F(AppModelRecordingSyncTest, TheQuitEndsSyncWhileAPassWaitsForTheMainThread) {
  // Sync runs only when told, so that the pass asking the main thread below is the test's own.
  launchSignedIn([](AppEnvironment& env) { env.account.syncRunsOnItsOwn = false; });
  model->sync().startSync();
  ASSERT_TRUE(probeOf(model->sync()).syncEngine());
  main.drain();
  // The pass holds the engine as the engine's own passes do: other work of the model can post to
  // the main thread too, so the quit below may come before this pass begins, and must not free
  // the engine under it then.
  auto passed =
      std::async(std::launch::async, [engine = probeOf(model->sync()).heldSyncEngine()] { return engine->pass(); });
  // The pass's first signed-in call asks the main thread for the session; the main thread does not run.
  ASSERT_TRUE(testsupport::eventually([&] { return main.pendingCount() > 0; }));

  model->lifecycle().appWillTerminate();  // hangs here if the engine's end waits for the pass
  EXPECT_FALSE(probeOf(model->sync()).syncEngine());
  EXPECT_FALSE(passed.get()) << "the pass's call answers as if the service were out of reach";
  main.drain();
}

// Notes, as each recording folder goes, whether the record store was still open then.
class StoreWatchingTrash final : public tallowmere::Trash {
 public:
  explicit StoreWatchingTrash(std::shared_ptr<Trash> into) : into_(std::move(into)) {}
  base::files::FileResult<void> trash(const std::filesystem::path& item) override {
    openWhenTrashed.push_back(!store.expired());
    return into_->trash(item);
  }
  std::weak_ptr<RecordStore> store;
  std::vector<bool> openWhenTrashed;

 private:
  std::shared_ptr<Trash> into_;
};

// Deleting everything ends the account first: its engines and its sharing pass, which hold the
// record store, stop and let go of it before it closes and the files go.
TEST_F(AppModelRecordingSyncTest, DeletingEverythingWhileSignedInWithSyncOnClosesTheStoreBeforeTheFilesGo) {
  auto watching = std::make_shared<StoreWatchingTrash>(trash);
  // Made but run only when told: no pass is in the middle of a call when the deletion comes.
  launchSignedIn([&](AppEnvironment& env) {
    env.account.syncRunsOnItsOwn = false;
    env.files.trash = watching;
  });
  model->sync().startSync();
  ASSERT_TRUE(probeOf(model->sync()).syncEngine());
  ASSERT_TRUE(model->sync().sharesPass());
  tallowmere::RecordingDetails details;
  details.id = base::UUID::random();
  details.startedAt = marlowgate::Timestamp::inLocalZone(clock->now());
  details.createdAt = details.updatedAt = details.startedAt;
  details.state = tallowmere::RecordingDetails::State::finished;
  details.endReason = tallowmere::RecordingDetails::EndReason::finished;
  const auto folder = dataFolder() / "Recordings" / "2026-03-05 100000";
  fs::create_directories(folder);
  ASSERT_TRUE(tallowmere::DetailsStore::write(details, folder, model->environment().identifiers.userID));
  watching->store = model->records().recordStore();

  model->deleteEverythingOnThisComputer();
  EXPECT_EQ(watching->openWhenTrashed, std::vector<bool>{false})
      << "sync or the sharing pass kept the store open while the recordings went";
  EXPECT_FALSE(probeOf(model->sync()).syncEngine());
  EXPECT_FALSE(model->sync().sharesPass());
  main.drain();
}

TEST_F(AppModelRecordingSyncTest, RecordingFilesGoOnlyAfterTheAnswerYes) {
  launchSignedIn();
  model->sync().startSync();
  ASSERT_TRUE(model->sync().recordingSync());
  const auto& allowed = model->sync().recordingSync()->setup().allowed;
  EXPECT_FALSE(allowed());
  model->sync().answerRecordingsSync(true);
  EXPECT_TRUE(allowed());
}

}  // namespace
}  // namespace appmodeltest

namespace appmodeltest {
namespace {

// Two computers of one account: this fixture's model is A; B is a second model on a data folder,
// settings and secrets of its own, signed in to the same account on the same double, beside A on
// the one main thread.
class TwoAppModelsTest : public AppModelRecordingSyncTest {
 protected:
  void TearDown() override {
    const std::weak_ptr<AppModel> released = modelB;
    modelB.reset();
    main.drain();
    EXPECT_TRUE(released.expired());
    AppModelRecordingSyncTest::TearDown();
  }
  void launchB() {
    settingsB->setBoolean(true, "syncOn");
    auto env =
        AppEnvironment::make(root / "dataB", settingsB, secretsB, std::make_shared<FixedMachine>(FixedMachine::Facts{}),
                             AppInfo{"1.4", "140", "abc", false}, false, [this] { return clock->now(); });
    env.recording.capture = std::make_shared<FakeEngine>();
    env.clock = std::make_shared<SystemClock>(clock);
    env.files.folders = access;
    env.files.trash = std::make_shared<FolderTrash>(root / "TrashB");
    env.account.service = fake;
    env.media.trackPlayback = playbackB;
    modelB = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
    std::optional<tallowmere::AccountOutcome> outcome;
    modelB->account().signIn("grace@example.org", "correct horse battery",
                             [&](tallowmere::AccountOutcome o) { outcome = o; });
    drainUntil([&] { return outcome.has_value(); });
    ASSERT_EQ(*outcome, tallowmere::AccountOutcome::done());
  }
  // Blocking work of the sync actors runs off the main thread, which keeps answering them.
  template <typename Work>
  auto offMain(Work work) {
    auto done = std::async(std::launch::async, std::move(work));
    drainUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return done.get();
  }

  void recordOnAAndPassOnB();

  base::UUID recordID;
  fs::path folderA;
  std::shared_ptr<MemoryStore> settingsB = std::make_shared<MemoryStore>();
  std::shared_ptr<SecretStore> secretsB = std::make_shared<MemorySecretStore>();
  // B's sound goes to a sink whose clock the test moves.
  std::shared_ptr<tallowmere::VirtualAudioSink> soundB = std::make_shared<tallowmere::VirtualAudioSink>();
  std::shared_ptr<tallowmere::EnginePlayback> playbackB = std::make_shared<tallowmere::EnginePlayback>(soundB);
  std::shared_ptr<AppModel> modelB;
};

// A records two seconds and sends the record and its tracks; B signs in and takes the record in.
void TwoAppModelsTest::recordOnAAndPassOnB() {
  launchSignedIn();
  acceptTerms();
  model->records().apply(model->store().scan(std::nullopt, false, tallowmere::ScanTrigger::launch));
  model->sync().answerRecordingsSync(true);
  model->sync().startSync();
  ASSERT_TRUE(probeOf(model->sync()).syncEngine() && model->sync().recordingSync());

  start();
  recordID = model->recording().session()->id();
  folderA = model->recording().session()->folder();
  record(2.0);
  model->recording().finishRecording();
  model->records().waitForStore();
  ASSERT_TRUE(offMain([&] { return probeOf(model->sync()).syncEngine()->pass().has_value(); }));
  ASSERT_TRUE(offMain([&] { return model->sync().recordingSync()->pass().has_value(); }));

  launchB();
  modelB->sync().startSync();
  ASSERT_TRUE(probeOf(modelB->sync()).syncEngine() && modelB->sync().recordingFetch());
  ASSERT_TRUE(offMain([&] { return probeOf(modelB->sync()).syncEngine()->pass().has_value(); }));
  modelB->records().waitForStore();
}

TEST_F(TwoAppModelsTest, ARecordingMadeOnOneAppearsOnTheOtherAndItsTrackIsFetchedOnDemand) {
  ASSERT_NO_FATAL_FAILURE(recordOnAAndPassOnB());
  const auto id = recordID;
  // The record is in B's library, its documents here and its tracks on the service only.
  const auto rowsB = modelB->records().storeSnapshot().records;
  ASSERT_EQ(rowsB.size(), 1u);
  EXPECT_EQ(rowsB.front().id, id);
  EXPECT_NE(rowsB.front().folder(), folderA);
  EXPECT_FALSE(fs::exists(rowsB.front().folder() / "microphone.caf"));
  const auto track = tallowmere::RecordingFileID::make(id, "audio", "microphone.caf");
  auto row = modelB->records().recordStore()->sync().recordingFile(track);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->state, tallowmere::RecordingFileState::onService);

  // Played on B: fetched into B's folder of downloaded copies, byte for byte A's track.
  auto fetch = modelB->sync().recordingFetch();
  EXPECT_EQ(offMain([&] { return fetch->fetch(track, tallowmere::DownloadReason::play, {}, [](double) {}); }),
            tallowmere::RecordingFetchOutcome::downloaded);
  row = modelB->records().recordStore()->sync().recordingFile(track);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->state, tallowmere::RecordingFileState::downloaded);
  const auto copy = tallowmere::DownloadedRecordings::place(*row, modelB->sync().downloadedRecordings()->root());
  ASSERT_TRUE(copy);
  const auto made = base::files::readFile(folderA / "microphone.caf");
  const auto fetched = base::files::readFile(*copy);
  ASSERT_TRUE(made && fetched);
  EXPECT_GT(made->size(), 2u * 48'000 * 2 * 9 / 10) << "two seconds of sound";
  EXPECT_TRUE(*made == *fetched);
}

// B's library plays the record: its tracks, only on the service, are fetched first, the window
// follows the fetch, a failed fetch is said and ends the wait, and once both tracks are here the
// player plays A's sound.
TEST_F(TwoAppModelsTest, PlayingARecordMadeOnTheOtherComputerFetchesItsTracksThenPlaysThem) {
  ASSERT_NO_FATAL_FAILURE(recordOnAAndPassOnB());
  auto library = tallowmere::LibraryModel::make(std::make_shared<tallowmere::LiveLibraryApp>(
      modelB, main, std::make_shared<tallowmere::RecordPlayerLink>(modelB->player())));
  library->openRecord().select(recordID, tallowmere::OpenSource::list);
  main.drain();
  ASSERT_TRUE(library->open());
  std::int64_t onService = 0;
  for (const auto& row : modelB->records().recordStore()->sync().recordingFiles(recordID)) {
    ASSERT_EQ(row.kind, tallowmere::SyncObjectKind::audio);
    ASSERT_TRUE(row.objectSize);
    onService += *row.objectSize;
  }
  ASSERT_GT(onService, 0);
  using Place = tallowmere::RecordingPlace;
  EXPECT_EQ(library->openRecord().recordingPlace(tallowmere::SyncObjectKind::audio), Place{Place::NotHere{onService}});

  // The service cannot be reached: the fetch fails, the wish to play ends, nothing plays.
  fake->changeKnobs([](tallowmere::DoubleKnobs& knobs) { knobs.unreachable = true; });
  library->openRecord().playRecording();
  EXPECT_TRUE(*library->openRecord().playWhenFetched);
  EXPECT_EQ(library->openRecord().recordingFetches->size(), 2u) << "both tracks";
  drainUntil([&] { return library->openRecord().recordingFetches->empty(); });
  EXPECT_FALSE(*library->openRecord().playWhenFetched);
  EXPECT_FALSE(modelB->player()->isPlaying());
  EXPECT_EQ(library->openRecord().recordingPlace(tallowmere::SyncObjectKind::audio), Place{Place::NotHere{onService}});
  for (const auto& row : modelB->records().recordStore()->sync().recordingFiles(recordID))
    EXPECT_EQ(row.state, tallowmere::RecordingFileState::failed) << row.fileName;

  // Reached again: the window follows both fetches to their end, then plays.
  fake->changeKnobs([](tallowmere::DoubleKnobs& knobs) { knobs.unreachable = false; });
  std::vector<Place> shown;
  auto watching = library->changeNotifier().observe([&] {
    if (auto place = library->openRecord().recordingPlace(tallowmere::SyncObjectKind::audio);
        place && (shown.empty() || shown.back() != *place))
      shown.push_back(*place);
  });
  library->openRecord().playRecording();
  drainUntil([&] { return library->openRecord().recordingFetches->empty(); });
  EXPECT_FALSE(*library->openRecord().playWhenFetched);
  EXPECT_TRUE(modelB->player()->isPlaying());
  EXPECT_EQ(modelB->player()->recordID(), recordID);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), (Place{Place::Downloading{0, onService}}));
  EXPECT_TRUE(std::holds_alternative<Place::Downloaded>(shown.back().value));
  for (const auto& row : modelB->records().recordStore()->sync().recordingFiles(recordID)) {
    EXPECT_EQ(row.state, tallowmere::RecordingFileState::downloaded) << row.fileName;
    EXPECT_TRUE(row.lastPlayedAt) << "stamped as played: " << row.fileName;
  }

  probeOf(*playbackB).waitUntilQueuedWorkRan();
  soundB->advanceSeconds(0.5);
  const auto heard = soundB->output();
  EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](float sample) { return std::abs(sample) > 0.01f; }))
      << "A's sound is heard on B";
  library->openRecord().playRecording();  // playing already: nothing more
  EXPECT_TRUE(modelB->player()->isPlaying());
}

}  // namespace
}  // namespace appmodeltest
