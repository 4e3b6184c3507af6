/*
 * Checks what deleting everything does to a running or starting recording, the record store, the
 * data folder, the settings and the secrets. The tests bring a model over the fixture's fakes into
 * some state, delete, and then look at the model, the trash and the disk; the last one hands
 * folders straight to LocalDataDeletion. Promises hold background work at a chosen point, and what
 * comes back to the main thread runs only when the test drains the main queue. Where a test must
 * see the store closed, it watches through a weak pointer or asks for a null recordStore().
 */
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/LocalDataDeletion.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Capture/DiskSpace.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Environment/LoginItem.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Export/DownloadedRecordings.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Secrets/SecretAccount.hpp"
#include "core/Store/Sync/StoreSync.hpp"

namespace appmodeltest {
namespace {

// Lists direct children only, sorted because directory order is unspecified. A folder that does
// not exist makes the iterator throw.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

void writeFile(const fs::path& file, const std::string& text = "x") {
  fs::create_directories(file.parent_path());
  // The temporary stream closes at the end of the statement, so the text is in the file when this
  // returns.
  std::ofstream(file) << text;
}

TEST_F(AppModelTest, DeletingEverythingEndsTheRecordingClosesTheStoreAndKeepsWhatIsNotOurs) {
  launch();
  acceptTerms();
  model->lifecycle().appDidLaunch(false);
  start();
  ASSERT_NE(model->recording().session(), nullptr);
  // Copied now, since the session is gone once everything is deleted.
  const auto folder = model->recording().session()->folder();
  record(0.5);
  // Not a recording: a folder without details beside the recording, and a file of the person's.
  writeFile(dataFolder() / "Recordings" / "notes" / "todo.txt");
  writeFile(dataFolder() / "mine.txt");
  // Reports waiting to be sent and a capture an earlier run left: the program's own.
  writeFile(dataFolder() / "crash-reports" / "0a1b.json");
  writeFile(dataFolder() / "crash-pending" / "capture-1");
  ASSERT_TRUE(secrets->write(base::Bytes{1, 2, 3}, SecretAccount::openAIKey));
  auto& opensAtLogin = *model->environment().loginItem;
  ASSERT_TRUE(opensAtLogin.setOn(true));
  int told = 0;
  auto heardLocalDataDeleted = model->localDataDeleted.listen([&] { ++told; });

  // No drain follows: the checks down to the null store must hold as soon as the call returns.
  model->deleteEverythingOnThisComputer();
  EXPECT_EQ(told, 1);
  EXPECT_EQ(model->recording().session(), nullptr) << "the running recording was ended first";
  EXPECT_EQ(model->state().recording.kind, RecordingActivity::Kind::none);
  EXPECT_FALSE(engine->microphone->running());
  EXPECT_EQ(trash->moved, std::vector<fs::path>{folder}) << "only the recording goes to the Trash";
  EXPECT_TRUE(fs::exists(dataFolder() / "Recordings" / "notes" / "todo.txt"));
  EXPECT_EQ(model->records().recordStore(), nullptr) << "the store is closed before its files go";

  // Whatever still arrives finds no store to write into: no store file comes back.
  model->records().recordingFoldersChanged();
  model->environment().record(events::diagnosticsSaved());
  // Store work first, then the main queue, so that whatever the former posts has run before the
  // folder is listed.
  model->records().waitForStore();
  main.drain();
  const auto left = entries(dataFolder());
  // A prefix match, so a file lying beside the store under a longer name counts too.
  EXPECT_TRUE(std::ranges::none_of(left, [](const std::string& name) { return name.starts_with("record-store"); }))
      << ::testing::PrintToString(left);
  EXPECT_TRUE(std::ranges::find(left, "mine.txt") != left.end());
  EXPECT_TRUE(std::ranges::find(left, "crash-reports") == left.end());
  EXPECT_TRUE(std::ranges::find(left, "crash-pending") == left.end());
  EXPECT_FALSE(settingsStore->boolean("firstLaunchDone") || settingsStore->integer("settingsVersion"));
  EXPECT_EQ(secrets->read(SecretAccount::openAIKey).value_or(std::nullopt), std::nullopt);
  EXPECT_FALSE(opensAtLogin.isOn()) << "nothing starts the program at the next log-in";
}

TEST_F(AppModelTest, AfterDeletingEverythingTheStoreIsClosedAndANewRecordingWritesIntoNoStore) {
  launch();
  acceptTerms();
  model->lifecycle().appDidLaunch(false);
  // Weak on purpose: a shared pointer here would itself keep the store alive and the check after
  // the deletion could not hold.
  std::weak_ptr<RecordStore> store = model->records().recordStore();
  ASSERT_FALSE(store.expired());

  model->deleteEverythingOnThisComputer();
  EXPECT_TRUE(store.expired()) << "nothing keeps the store, and with it its connection, open";

  // A recording made afterwards has no store to tell of its details: none fails to take them.
  acceptTerms();
  start();
  ASSERT_NE(model->recording().session(), nullptr);
  record(0.5);
  model->recording().finishRecording();
  model->records().waitForStore();
  main.drain();
  std::stringstream kept;
  // Reads the whole log at once; a file that was never made gives an empty text.
  kept << std::ifstream(dataFolder() / "kept-log.jsonl").rdbuf();
  EXPECT_EQ(kept.str().find("storage.store_write_failed"), std::string::npos) << kept.str();
}

// A volume short of room for downloaded copies whose first answer waits until the test lets it
// go: the launch's room-making holds the record store meanwhile, off the main thread.
class HeldDisk final : public DiskSpace {
 public:
  std::optional<std::int64_t> freeBytes(const base::files::Path&) const override {
    // exchange answers the old value, so only the first call enters and waits. Later calls answer
    // at once, and the promise is set a single time; a second set_value would throw.
    if (!asked_.exchange(true)) {
      // Told before waiting, so the test knows the caller is held here.
      entering_.set_value();
      released_.wait();
    }
    // One byte under the minimum, so every call reports too little room.
    return DownloadedRecordings::minimumFreeBytes - 1;
  }
  std::shared_future<void> entered() const { return entered_; }
  void release() { releasing_.set_value(); }

 private:
  mutable std::atomic<bool> asked_{false};
  mutable std::promise<void> entering_;
  // Initialised from the promise above it: members are built in declaration order, so each promise
  // must stay ahead of its future.
  std::shared_future<void> entered_ = entering_.get_future().share();
  std::promise<void> releasing_;
  std::shared_future<void> released_ = releasing_.get_future().share();
};

TEST_F(AppModelTest, DeletingEverythingWaitsForTheRoomMakingThatHoldsTheStore) {
  auto env = environment();
  auto disk = std::make_shared<HeldDisk>();
  env.files.disk = disk;
  // Set by hand because launch() is not used here; TearDown flushes the events through this
  // member.
  events = env.events;
  model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
  acceptTerms();
  RecordingFileRow copy;
  copy.id = base::UUID::random();
  copy.recordID = base::UUID::random();
  copy.kind = SyncObjectKind::audio;
  copy.fileName = "microphone.caf";
  copy.source = RecordingFileSource::downloaded;
  copy.state = RecordingFileState::downloaded;
  copy.size = 5;
  // Stored before the launch begins, so the room-making finds a copy to consider and the test does
  // not need the store while it is held.
  ASSERT_EQ(model->records().recordStore()->sync().putRecordingFile(copy, marlowgate::Timestamp{}),
            RecordStore::Outcome::done);
  model->lifecycle().appDidLaunch(false);
  // Deleting before the disk has been asked would prove nothing, as the store might not be held
  // yet.
  ASSERT_EQ(disk->entered().wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "the launch makes room among the copies";
  std::weak_ptr<RecordStore> store = model->records().recordStore();

  // Time for a deletion that does not wait for the room-making to come back while it still runs.
  std::thread lettingGo([&disk] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    disk->release();
  });
  model->deleteEverythingOnThisComputer();
  // Read before the join: afterwards the room-making has had more time to let go by itself, which
  // would hide a deletion that came back early.
  const bool closed = store.expired();
  // Joined within the test, as the thread uses `disk` by reference and destroying a joinable
  // thread ends the program.
  lettingGo.join();
  EXPECT_TRUE(closed) << "the files went while the room-making still held the store open";
}

TEST_F(AppModelTest, ARecordingWhoseStartIsUnderWayDoesNotOutliveDeletingEverything) {
  launch();
  acceptTerms();
  model->lifecycle().appDidLaunch(false);
  bool settled = false;
  model->recording().startRecording([&] { settled = true; });
  // Nothing has drained the main queue since the start was asked for, so the deletion lands in the
  // middle of it.
  ASSERT_TRUE(model->state().startInProgress) << "the session's start is still to come back";

  model->deleteEverythingOnThisComputer();
  // The start's callback must come even though its recording is not kept.
  drainUntil([&] { return settled; });
  EXPECT_EQ(model->recording().session(), nullptr) << "no recording runs after everything was deleted";
  EXPECT_EQ(model->state().recording.kind, RecordingActivity::Kind::none);
  EXPECT_FALSE(engine->microphone->running());
  EXPECT_FALSE(engine->system->running());
  EXPECT_EQ(trash->moved.size(), 1u) << "its record folder went with the others";
  // The Recordings folder itself has to remain, since listing a missing one throws.
  EXPECT_TRUE(entries(dataFolder() / "Recordings").empty())
      << ::testing::PrintToString(entries(dataFolder() / "Recordings"));
}

TEST_F(AppModelTest, AStartWaitingForTheMicrophoneAnswerDoesNotRecordAfterDeletingEverything) {
  launch();
  acceptTerms();
  model->lifecycle().appDidLaunch(false);
  // Makes the start go through the permission request, where whileAsking can hold it.
  engine->permission = MicrophonePermission::notAsked;
  std::promise<void> asked;
  std::promise<void> answered;
  // Shared because std::function needs a copyable lambda, and a plain future cannot be copied.
  auto answer = answered.get_future().share();
  engine->whileAsking = [&asked, answer] {
    asked.set_value();
    answer.wait();
  };
  bool settled = false;
  model->recording().startRecording([&] { settled = true; });
  ASSERT_EQ(asked.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);

  model->deleteEverythingOnThisComputer();
  // The fake engine then answers "allowed", so a refused microphone is not what keeps the
  // recording from beginning.
  answered.set_value();
  drainUntil([&] { return settled; });
  EXPECT_EQ(model->recording().session(), nullptr) << "no recording begins after everything was deleted";
  EXPECT_FALSE(model->state().startInProgress);
  EXPECT_FALSE(engine->microphone->running());
  EXPECT_FALSE(engine->system->running());
  const auto recordings = dataFolder() / "Recordings";
  // Here the folder may be missing; the message, which lists it, is evaluated only when the check
  // fails.
  EXPECT_TRUE(!fs::exists(recordings) || entries(recordings).empty()) << ::testing::PrintToString(entries(recordings));
}

TEST_F(AppModelTest, OnlyRecordingFoldersInsideARecordingsFolderAreMoved) {
  launch();
  const auto recordings = dataFolder() / "Recordings";
  const auto real = recordings / "2026-03-05 100000";
  writeFile(real / DetailsStore::fileName, "{}");
  const auto noDetails = recordings / "2026-03-05 110000";
  writeFile(noDetails / "microphone.caf");
  const auto outside = root / "Documents" / "2026-03-05 120000";
  writeFile(outside / DetailsStore::fileName, "{}");
  const auto link = recordings / "2026-03-05 130000";
  // Lies in the recordings folder by its path, and details are found through it, yet it leads to a
  // folder elsewhere.
  fs::create_directory_symlink(outside, link);
  const auto missing = recordings / "gone";

  auto left = LocalDataDeletion::deleteEverything(model->environment(), {real, noDetails, outside, link, missing},
                                                  {recordings});
  // Neither the folders passed over nor the missing one count as leftovers.
  EXPECT_EQ(left, LocalDataDeletion::Leftovers{});
  // Of the five given, `real` alone is an actual folder inside `recordings` with a details file:
  // `noDetails` lacks the file, `outside` is elsewhere, `link` is a symlink and `missing` does not
  // exist.
  EXPECT_EQ(trash->moved, std::vector<fs::path>{real});
  EXPECT_TRUE(fs::exists(noDetails / "microphone.caf"));
  EXPECT_TRUE(fs::exists(outside / DetailsStore::fileName));
  EXPECT_TRUE(fs::is_symlink(link));
}

}  // namespace
}  // namespace appmodeltest
