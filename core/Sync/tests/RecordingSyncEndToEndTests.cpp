// Recording files between two computers of one account on the service double: made on one,
// played on the other byte for byte, also when uploads are cut short; and deletions carried over.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "core/Account/RecordingFileID.hpp"
#include "core/Capture/DiskSpace.hpp"
#include "core/Export/DownloadedRecordings.hpp"
#include "core/Store/Edits/StoreEdits.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/RecordingFileFetch.hpp"
#include "core/Sync/RecordingSync.hpp"
#include "core/Sync/tests/SteppedSleeper.hpp"
#include "core/Sync/tests/TwoComputers.hpp"

namespace tallowmere::synctest {
namespace {

// The double, with the answers of the recording-file calls cut as told: a part put that never
// arrives, or a commit that takes effect and whose answer is lost.
class CutRecordingService final : public ServiceClient, public ObjectService, public RecordingService {
 public:
  // Both interfaces lead to this object, so the sync cannot reach the double past the cuts.
  ObjectService& objects() override { return *this; }
  RecordingService& recordings() override { return *this; }

  explicit CutRecordingService(std::shared_ptr<FakeService> inner) : inner_(std::move(inner)) {}
  std::optional<std::string> transcriptionBaseURL() const override { return std::nullopt; }
  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
  ServiceResult<base::UUID> startRecordingUpload(const std::string& token, const RecordingUpload& upload) override {
    {
      // Every try is counted, also one the double then refuses. The lock is let go before the call
      // is passed on.
      std::lock_guard guard(mutex_);
      ++starts;
    }
    return inner_->recordings().startRecordingUpload(token, upload);
  }
  ServiceResult<std::vector<UploadedPart>> uploadedParts(const std::string& token, const base::UUID& id) override {
    return inner_->recordings().uploadedParts(token, id);
  }
  ServiceResult<std::vector<UploadPartAddress>> partAddresses(const std::string& token, const base::UUID& id,
                                                              std::int64_t from, std::int64_t to) override {
    return inner_->recordings().partAddresses(token, id, from, to);
  }
  ServiceDone putPart(const base::Bytes& bytes, const std::string& url) override {
    {
      std::lock_guard guard(mutex_);
      // An empty putsLeft means no cut. After cutAfterPuts(2) the first two puts find 2 and 1 and
      // pass, the third finds 0 and fails, and the ones after it fail on negative numbers until
      // heal().
      if (putsLeft && (*putsLeft)-- <= 0) return std::unexpected(ServiceError(ServiceUnreachable{}));
    }
    return inner_->recordings().putPart(bytes, url);
  }
  ServiceResult<std::int64_t> commitUpload(const std::string& token, const base::UUID& id) override {
    // The hook runs without the mutex held, so it may use this object's other methods.
    if (beforeCommit) beforeCommit();
    // The commit is carried out first and only its answer is dropped, so the service has the file
    // while the caller is told it could not be reached.
    auto done = inner_->objects().commitUpload(token, id);
    std::lock_guard guard(mutex_);
    if (loseCommit) {
      // One commit only is lost; the next try gets its real answer.
      loseCommit = false;
      return std::unexpected(ServiceError(ServiceUnreachable{}));
    }
    return done;
  }
  ServiceDone abortUpload(const std::string& token, const base::UUID& id) override {
    return inner_->recordings().abortUpload(token, id);
  }
  ServiceResult<std::int64_t> tombstone(const std::string& token, SyncObjectKind kind, const base::UUID& objectID,
                                        const base::UUID& recordID, std::int64_t base, const std::string& deletedAt,
                                        const std::optional<base::Bytes>& seal,
                                        const std::vector<ShareDeletionSeal>& shareSeals) override {
    return inner_->objects().tombstone(token, kind, objectID, recordID, base, deletedAt, seal, shareSeals);
  }
  ServiceResult<SyncObjectRow> object(const std::string& token, SyncObjectKind kind, const base::UUID& id) override {
    return inner_->objects().object(token, kind, id);
  }
  ServiceResult<std::optional<base::Bytes>> getRange(const std::string& url, ByteRange range) override {
    return inner_->recordings().getRange(url, range);
  }

  void cutAfterPuts(int puts) {
    std::lock_guard guard(mutex_);
    putsLeft = puts;
  }
  // This lifts the cut on puts alone; a lost commit clears itself.
  void heal() {
    std::lock_guard guard(mutex_);
    putsLeft.reset();
  }
  void loseTheNextCommit() {
    std::lock_guard guard(mutex_);
    loseCommit = true;
  }
  int startsSoFar() {
    std::lock_guard guard(mutex_);
    return starts;
  }
  // Run on the sync's queue before each commit reaches the double; set while no pass runs.
  std::function<void()> beforeCommit;

 private:
  std::shared_ptr<FakeService> inner_;
  std::mutex mutex_;
  std::optional<int> putsLeft;
  bool loseCommit = false;
  int starts = 0;
};

class EndToEndDisk final : public DiskSpace {
 public:
  // With the free space unknown a fetch goes ahead, so these tests do not depend on the disk they
  // run on.
  std::optional<std::int64_t> freeBytes(const base::files::Path&) const override { return std::nullopt; }
};

class RecordingFilesTwoComputersTest : public TwoComputersTest {
 protected:
  void SetUp() override {
    TwoComputersTest::SetUp();
    // The base set-up has to run first, since this wraps the service it provides.
    cut_ = std::make_shared<CutRecordingService>(service);
  }
  void TearDown() override {
    // The syncs go before the base class takes down the computers and the service their setups
    // were made from.
    syncA_.reset();
    syncB_.reset();
    TwoComputersTest::TearDown();
  }
  RecordingSync& recordingSync(SyncComputer& computer, std::unique_ptr<RecordingSync>& made) {
    // Each computer's sync is made at first use and then kept, so its counts carry over from one
    // pass to the next. A test that needs another setup can fill the pointer itself beforehand.
    if (!made) {
      RecordingSyncSetup setup;
      setup.syncSetup = setupFor(computer);
      setup.syncSetup.service = cut_;
      setup.syncSetup.status = [this](const SyncStatus& status) { statuses_.push_back(status); };
      setup.syncSetup.downloadedRecordings = computer.data / "Downloaded Recordings";
      setup.allowed = [] { return true; };
      // Small parts let short tracks take several uploads: 20,000 bytes make five parts, the last
      // of 3,616 bytes.
      setup.partSize = 4096;
      made = std::make_unique<RecordingSync>(std::move(setup));
    }
    return *made;
  }
  RecordingSync& syncA() { return recordingSync(a, syncA_); }
  RecordingSync& syncB() { return recordingSync(b, syncB_); }
  RecordingFileFetch fetchOn(SyncComputer& computer) {
    // The service is left as setupFor gives it, so cuts made for the uploads do not touch a fetch.
    auto setup = setupFor(computer);
    setup.downloadedRecordings = computer.data / "Downloaded Recordings";
    return RecordingFileFetch(
        setup, DownloadedRecordings(computer.store, computer.data / "Downloaded Recordings",
                                    std::make_shared<EndToEndDisk>(), clock_, [](const TallowmereEvent&) {}));
  }
  // The bytes depend only on the seed and the position, so a run can be repeated, and parts that
  // were swapped, repeated or left out would show in a comparison. The shifts and xors never turn
  // a state other than zero into zero, so the sequence does not dry up.
  static std::string trackBytes(std::size_t count, int seed) {
    std::string bytes(count, '\0');
    std::uint32_t state = 2'463'534'242u + std::uint32_t(seed);
    for (auto& byte : bytes) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      byte = char(state & 0xff);
    }
    return bytes;
  }
  // Record n made on A with two tracks, its documents on the service.
  std::filesystem::path recordOnA(const std::string& microphone, const std::string& system, int n = 1) {
    const auto folder = a.makeRecord(n, 1'700'000'100);
    EXPECT_TRUE(base::files::writeAtomically(folder / "microphone.caf", std::string_view(microphone)));
    EXPECT_TRUE(base::files::writeAtomically(folder / "system.caf", std::string_view(system)));
    // This pass is the record loop's and sends the documents; the tracks wait for the recording
    // sync's own pass.
    EXPECT_TRUE(a.pass());
    return folder;
  }
  // The id is made from the record, the kind and the file name alone, so both computers arrive at
  // the same one without asking each other.
  base::UUID track(const std::string& name, int n = 1) { return RecordingFileID::make(syncID(n), "audio", name); }
  // B learns of the files and fetches one; its copy's bytes.
  std::string playedOnB(const std::string& name, int n = 1) {
    EXPECT_TRUE(b.pass());
    auto fetched = fetchOn(b).fetch(track(name, n), DownloadReason::play, {}, [](double) {});
    EXPECT_EQ(fetched, RecordingFetchOutcome::downloaded);
    // The row is read again after the fetch, which has written the account and the new state into
    // it.
    auto row = b.store->sync().recordingFile(track(name, n));
    // Failures come back as marker texts that match no track, so the caller's comparison fails and
    // nothing empty is dereferenced.
    if (!row) return "<no row>";
    auto copy = DownloadedRecordings::place(*row, b.data / "Downloaded Recordings");
    auto bytes = copy ? base::files::readFile(*copy) : std::unexpected(base::files::FileError{});
    return bytes ? base::textOf(*bytes) : "<no copy>";
  }
  // Passes until A has nothing left to send, at most a few.
  void sendAllFromA() {
    // A pass may fail on the way, so its result is ignored and the counts decide. The limit turns
    // a sync that never finishes into a failed test instead of an endless loop.
    for (int pass = 0; pass < 6; ++pass) {
      (void)syncA().pass();
      const auto counts = syncA().counts();
      if (counts.waitingByKind.empty() && counts.failedByKind.empty()) return;
    }
    ADD_FAILURE() << "A never finished sending";
  }

  std::shared_ptr<CutRecordingService> cut_;
  // What the recording syncs showed, in order; written on their queues while a pass is waited for.
  std::vector<SyncStatus> statuses_;
  // Declared after statuses_, which their status callback writes to.
  std::unique_ptr<RecordingSync> syncA_, syncB_;
};

TEST_F(RecordingFilesTwoComputersTest, ARecordingMadeOnOnePlaysOnTheOtherByteForByte) {
  // One track ends on a short part, the other fills exactly three.
  const auto microphone = trackBytes(20'000, 1), system = trackBytes(4096 * 3, 2);
  recordOnA(microphone, system);
  ASSERT_TRUE(syncA().pass());
  EXPECT_EQ(syncA().counts().sentByKind, (std::map<std::string, std::int64_t>{{"audio", 2}}));
  // The strings are compared inside EXPECT_TRUE so that a failure does not print thousands of raw
  // bytes.
  EXPECT_TRUE(playedOnB("microphone.caf") == microphone);
  EXPECT_TRUE(playedOnB("system.caf") == system);
  // B never sends a copy back.
  ASSERT_TRUE(syncB().pass());
  EXPECT_TRUE(syncB().counts().waitingByKind.empty());
  // Both of B's files count as downloads, and neither is waiting to be sent.
  EXPECT_EQ(syncB().counts().downloads, 2);
}

TEST_F(RecordingFilesTwoComputersTest, UploadsCutShortEndInAFileTheOtherOpens) {
  struct Case {
    const char* name;
    std::function<void(CutRecordingService&)> cut;
    bool growsBetween;
    bool passFails = true;
  };
  // Each case cuts the upload of a track of 20,580 bytes, which is six parts.
  const std::vector<Case> cases{
      {"cut after a pair of parts", [](CutRecordingService& cut) { cut.cutAfterPuts(2); }, false},
      // Asked again at once, the commit that landed answers the revision it took: one pass.
      {"the commit's answer lost", [](CutRecordingService& cut) { cut.loseTheNextCommit(); }, false, false},
      {"the file grew between attempts", [](CutRecordingService& cut) { cut.cutAfterPuts(2); }, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    // The case number is both the record and the seed, so no case can pass on a file sent by an
    // earlier one.
    auto microphone = trackBytes(4096 * 5 + 100, n);
    // The system track is an empty file here, which still has an upload of its own.
    const auto folder = recordOnA(microphone, "", n);
    c.cut(*cut_);
    const auto startsBefore = cut_->startsSoFar();
    EXPECT_EQ(!syncA().pass(), c.passFails);
    if (!c.passFails) {
      // A third start would mean the lost answer was taken for a failed upload and the file sent
      // all over again.
      EXPECT_EQ(cut_->startsSoFar(), startsBefore + 2) << "one upload for each of its two tracks";
    }
    cut_->heal();
    if (c.growsBetween) {
      // The track grows from 20,580 to 25,580 bytes, so six parts become seven. An upload finished
      // at the old length would give B a file that is too short.
      microphone += trackBytes(5000, 4);
      ASSERT_TRUE(base::files::writeAtomically(folder / "microphone.caf", std::string_view(microphone)));
    }
    sendAllFromA();
    const auto played = playedOnB("microphone.caf", n);
    // The sizes are compared first because they make a readable message when a part is missing.
    EXPECT_EQ(played.size(), microphone.size());
    EXPECT_TRUE(played == microphone);
  }
}

// Files cut off by the network wait in a backoff that doubles up to ten minutes; once the record
// loop's pass goes through, the service is there again, and the files go at once.
TEST_F(RecordingFilesTwoComputersTest, ARetryWaitEndsAsSoonAsTheRecordLoopReachesTheServiceAgain) {
  const auto microphone = trackBytes(5000, 1);
  recordOnA(microphone, trackBytes(3000, 2));
  // Time passes on this sleeper only when the test advances it, so the waits can be read exactly.
  auto sleeper = std::make_shared<SteppedSleeper>();
  RecordingSyncSetup setup;
  setup.syncSetup = setupFor(a);
  setup.syncSetup.service = cut_;
  setup.syncSetup.sleeper = sleeper;
  // A fixed random value keeps the waits at 5, 10 and 20 seconds.
  setup.syncSetup.random = [] { return 0.0; };
  // The recording sync shares this with A's record engine, and through it a pass of the record
  // loop can end the wait.
  setup.syncSetup.serviceReached = a.engine->setup().serviceReached;
  setup.allowed = [] { return true; };
  setup.partSize = 4096;
  // Put into syncA_ directly, so TearDown also takes this sync down before the computers.
  syncA_ = std::make_unique<RecordingSync>(std::move(setup));
  // Uploads can still be started, but the very first part fails.
  cut_->cutAfterPuts(0);

  syncA_->start();
  // The test waits until the sleep is pending before it advances the clock, as otherwise there
  // might be no wait to end yet.
  ASSERT_TRUE(testsupport::eventually([&] { return sleeper->pendingSeconds() == std::vector<double>{5}; }));
  sleeper->advanceSeconds(5);
  ASSERT_TRUE(testsupport::eventually([&] { return sleeper->pendingSeconds() == std::vector<double>{10}; }));
  sleeper->advanceSeconds(10);
  ASSERT_TRUE(testsupport::eventually([&] { return sleeper->pendingSeconds() == std::vector<double>{20}; }));

  cut_->heal();
  // This runs the record loop only; the recording sync is left in its wait of 20 seconds.
  ASSERT_TRUE(a.pass());
  // No second of the sleeper's clock passes: the pass after the heal is the record loop's doing.
  ASSERT_TRUE(testsupport::eventually([&] { return sleeper->pendingSeconds() == std::vector<double>{300}; }));
  EXPECT_EQ(a.store->sync().recordingFile(track("microphone.caf"))->state, RecordingFileState::sent);
  EXPECT_EQ(a.store->sync().recordingFile(track("system.caf"))->state, RecordingFileState::sent);
  // The loop is stopped before B plays the file, so it does not run beside the rest of the test.
  syncA_->stop();
  EXPECT_TRUE(playedOnB("microphone.caf") == microphone);
}

// An upload refused for the account's storage quota, at its start or at its commit, ends the pass
// saying the service has no room left, without trying the other files; once there is room again a
// later pass sends them all.
TEST_F(RecordingFilesTwoComputersTest, ARefusalForTheStorageQuotaEndsThePassSayingSo) {
  struct Case {
    const char* name;
    std::function<void(CutRecordingService&, FakeService&)> refuse;
  };
  // In the first case the quota is there before the upload starts. In the second it is set only as
  // the commit is on its way, when the parts have already been sent.
  const std::vector<Case> cases{
      {"refused at the start",
       [](CutRecordingService&, FakeService& double_) { double_.objects().setStorageQuota(1); }},
      {"refused at the commit",
       [](CutRecordingService& cut, FakeService& double_) {
         cut.beforeCommit = [&double_] { double_.objects().setStorageQuota(1); };
       }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    // The seeds differ by ten, so the two tracks of a record never hold the same bytes.
    const auto microphone = trackBytes(4096 * 2 + 10, n), system = trackBytes(3000, n + 10);
    recordOnA(microphone, system, n);
    c.refuse(*cut_, *service);
    const auto startsBefore = cut_->startsSoFar();
    statuses_.clear();
    // A full quota is not a failed pass, unlike a service that cannot be reached; the status is
    // what tells of it.
    ASSERT_TRUE(syncA().pass());
    // Whether refused at the start or at the commit, the first file is the only one begun. The
    // refused start counts too, since it is counted before it is passed on.
    EXPECT_EQ(cut_->startsSoFar() - startsBefore, 1);
    ASSERT_FALSE(statuses_.empty());
    EXPECT_EQ(statuses_.back(), SyncStatus{SyncStatus::StorageFull{}});
    for (const auto* name : {"microphone.caf", "system.caf"}) {
      const auto row = a.store->sync().recordingFile(track(name, n));
      ASSERT_TRUE(row);
      EXPECT_NE(row->state, RecordingFileState::sent) << name;
      // No upload id may stay in the row, also when the upload had got as far as its commit, so
      // the later pass starts afresh.
      EXPECT_FALSE(row->uploadID) << name;
    }

    // The hook has to go as well as the quota, or the next commit would set the quota again.
    cut_->beforeCommit = nullptr;
    service->objects().setStorageQuota(std::nullopt);
    statuses_.clear();
    // One pass is enough to send both tracks once there is room.
    ASSERT_TRUE(syncA().pass());
    ASSERT_FALSE(statuses_.empty());
    EXPECT_TRUE(std::holds_alternative<SyncStatus::UpToDate>(statuses_.back().value));
    EXPECT_TRUE(playedOnB("microphone.caf", n) == microphone);
    EXPECT_TRUE(playedOnB("system.caf", n) == system);
  }
}

TEST_F(RecordingFilesTwoComputersTest, AFileDeletedOnOneGoesToTheOthersTrash) {
  // Made on B this time: on A it is a file of the service, gone with its record.
  const auto folderB = b.makeRecord(1, 1'700'000'100);
  ASSERT_TRUE(base::files::writeAtomically(folderB / "microphone.caf", std::string_view("spoken on B")));
  ASSERT_TRUE(base::files::writeAtomically(folderB / "system.caf", std::string_view("heard on B")));
  // The order matters: B's documents go first, then its files, and only then can A's pass learn of
  // both.
  ASSERT_TRUE(b.pass());
  ASSERT_TRUE(syncB().pass());
  ASSERT_TRUE(a.pass());
  ASSERT_TRUE(a.store->sync().recordingFile(track("microphone.caf")));

  // A has the row of the file but never fetched a copy, so the deletion starts from the record
  // alone.
  ASSERT_EQ(a.store->edits().tombstone(syncID(1), a.store->record(syncID(1))->updatedAt), RecordStore::Outcome::done);
  // This pass carries the deletion to the service for the record's files and marks A's own row.
  ASSERT_TRUE(syncA().pass());
  EXPECT_TRUE(a.store->sync().recordingFile(track("microphone.caf"))->isDeleted);

  // B's recording sync does not run again; the record loop's pass alone marks the row and moves
  // the file.
  ASSERT_TRUE(b.pass());
  EXPECT_TRUE(b.store->sync().recordingFile(track("microphone.caf"))->isDeleted);
  EXPECT_FALSE(base::files::exists(folderB / "microphone.caf"));
  std::vector<std::string> trashed;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(b.trashFiles()))
    if (entry.is_regular_file()) trashed.push_back(base::files::readText(entry.path()).value_or(""));
  // The trash is searched by content, whatever name or folder the file was given there.
  EXPECT_NE(std::find(trashed.begin(), trashed.end(), "spoken on B"), trashed.end());
}

}  // namespace
}  // namespace tallowmere::synctest
