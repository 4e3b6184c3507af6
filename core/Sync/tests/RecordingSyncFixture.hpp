/*
 * Runs a RecordingSync against a RecordStore in a temporary folder, with an in-memory service at
 * the other end. A test writes records and files to disk, sets failures or a hook on the service,
 * and then calls sync(), which builds the RecordingSync from the fixture's members as they are at
 * that moment. A pass starts uploads, asks for part addresses, puts the parts and commits; the
 * service notes these calls, while callbacks given in setup() collect statuses and events. The
 * service's own lock guards what its calls write, and a second lock guards statuses and events.
 * Between rows of a table, fresh() replaces store, service and sync.
 */
#pragma once

// A record store in a scratch folder with records whose details reached the service, a scripted
// service of uploads in parts, and the recording-file sync over them.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/Account/RecordingFileID.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/RecordingSync.hpp"
#include "core/Sync/tests/SyncEngineFixture.hpp"

namespace tallowmere::synctest {

// The service's side of uploads in parts, tombstones and object rows, as told. Every call is
// noted by a short word; a failure given for a word answers that call (every time) until removed,
// or only the next time.
class ScriptedRecordingService final : public ServiceClient, public ObjectService, public RecordingService {
 public:
  ObjectService& objects() override { return *this; }
  RecordingService& recordings() override { return *this; }

  struct Put {
    std::int64_t part = 0;
    base::Bytes body;
  };

  std::optional<std::string> transcriptionBaseURL() const override { return std::nullopt; }
  // Unlike the upload calls, this answer takes no note, so it leaves no word in callWords() and
  // cannot be scripted through fail().
  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }

  ServiceResult<base::UUID> startRecordingUpload(const std::string&, const RecordingUpload& upload) override {
    std::lock_guard guard(mutex_);
    if (auto failure = noted("start")) return std::unexpected(*failure);
    // Reached after the failure check, so a refused start is noted in calls but leaves no entry in
    // starts or uploads.
    starts.push_back(upload);
    uploads.push_back(base::UUID::random());
    return uploads.back();
  }
  ServiceResult<std::vector<UploadedPart>> uploadedParts(const std::string&, const base::UUID& uploadID) override {
    std::lock_guard guard(mutex_);
    if (auto failure = noted("parts")) return std::unexpected(*failure);
    askedParts.push_back(uploadID);
    // The answer is whatever the test put in held, regardless of the upload asked about; it is
    // empty by default, so an upload begins with no parts on the service.
    return held;
  }
  ServiceResult<std::vector<UploadPartAddress>> partAddresses(const std::string&, const base::UUID&, std::int64_t from,
                                                              std::int64_t to) override {
    std::lock_guard guard(mutex_);
    if (auto failure = noted("addresses")) return std::unexpected(*failure);
    addressRanges.push_back({from, to});
    std::vector<UploadPartAddress> addresses;
    // Both ends of the range are included: from 2 to 4 gives parts 2, 3 and 4, and with 3 in
    // withheld the answer has two addresses, 2 and 4. The part number is the last segment of the
    // address, which is how putPart learns it.
    for (auto part = from; part <= to; ++part)
      if (!withheld.contains(part)) addresses.push_back({part, "https://storage.test/part/" + std::to_string(part)});
    return addresses;
  }
  ServiceDone putPart(const base::Bytes& bytes, const std::string& url) override {
    std::function<void(std::int64_t)> hook;
    // Reads the number after the last slash, as written by partAddresses. It is needed before the
    // failure check, because the word holds it: part 1 is noted as "put 1", so a test can fail one
    // part and let the others through.
    std::int64_t part = std::stoll(url.substr(url.rfind('/') + 1));
    {
      std::lock_guard guard(mutex_);
      if (auto failure = noted("put " + std::to_string(part))) return std::unexpected(*failure);
      puts.push_back({part, bytes});
      hook = onPut;
    }
    // Called after the lock is released, since mutex_ is not recursive and a hook that used
    // callWords() or fail() would deadlock under it. A put that fails returns earlier, so the hook
    // sees accepted parts only.
    if (hook) hook(part);
    return {};
  }
  ServiceResult<std::int64_t> commitUpload(const std::string&, const base::UUID&) override {
    std::lock_guard guard(mutex_);
    if (auto failure = noted("commit")) return std::unexpected(*failure);
    // The revision is not advanced by a commit or a tombstone: both answer 7 until a test changes
    // nextRevision.
    return nextRevision;
  }
  ServiceDone abortUpload(const std::string&, const base::UUID& uploadID) override {
    std::lock_guard guard(mutex_);
    if (auto failure = noted("abort")) return std::unexpected(*failure);
    aborted.push_back(uploadID);
    return {};
  }
  ServiceResult<std::int64_t> tombstone(const std::string&, SyncObjectKind kind, const base::UUID& objectID,
                                        const base::UUID& recordID, std::int64_t baseRevision,
                                        const std::string& deletedAt, const std::optional<base::Bytes>& seal,
                                        const std::vector<ShareDeletionSeal>& shareSeals) override {
    std::lock_guard guard(mutex_);
    // The object's ID is part of the word, so a failure can be scripted for one object's tombstone
    // while others succeed.
    if (auto failure = noted("tombstone " + objectID.text())) return std::unexpected(*failure);
    // Of the share seals just their number is kept.
    tombstones.push_back({kind, objectID, recordID, baseRevision, deletedAt, seal, shareSeals.size()});
    return nextRevision;
  }
  ServiceResult<SyncObjectRow> object(const std::string&, SyncObjectKind, const base::UUID& objectID) override {
    std::lock_guard guard(mutex_);
    if (auto failure = noted("object")) return std::unexpected(*failure);
    auto found = rows.find(objectID);
    // An object without an entry in rows is answered as a 404 refusal, which differs from a
    // scripted failure: the service was reached and said no.
    if (found == rows.end()) return std::unexpected(ServiceError(ServiceRefused{404, "sync.not_found", {}}));
    return found->second;
  }

  struct Tombstone {
    SyncObjectKind kind;
    base::UUID objectID;
    base::UUID recordID;
    std::int64_t baseRevision;
    std::string deletedAt;
    std::optional<base::Bytes> seal;
    std::size_t shareSeals;
  };

  std::vector<std::string> callWords() {
    std::lock_guard guard(mutex_);
    return calls;
  }
  void fail(const std::string& word, ServiceError error) {
    std::lock_guard guard(mutex_);
    failures[word] = std::move(error);
  }
  // The word goes in both failures and once; noted() removes it from both when the first matching
  // call takes the failure, so the second call succeeds.
  void failOnce(const std::string& word, ServiceError error) {
    std::lock_guard guard(mutex_);
    failures[word] = std::move(error);
    once.insert(word);
  }
  void heal() {
    std::lock_guard guard(mutex_);
    failures.clear();
  }

  std::vector<RecordingUpload> starts;
  std::vector<base::UUID> uploads;
  std::vector<base::UUID> askedParts;
  std::vector<UploadedPart> held;
  std::set<std::int64_t> withheld;  // parts the address answer leaves out
  std::vector<std::pair<std::int64_t, std::int64_t>> addressRanges;
  std::vector<Put> puts;
  std::vector<base::UUID> aborted;
  std::vector<Tombstone> tombstones;
  std::map<base::UUID, SyncObjectRow> rows;
  std::function<void(std::int64_t part)> onPut;
  std::int64_t nextRevision = 7;

 private:
  // Must be called with mutex_ held, as it changes calls, failures and once. The word is noted
  // before the failure is looked up, so failed calls count too: a call that is cut and asked again
  // appears twice.
  std::optional<ServiceError> noted(const std::string& word) {
    calls.push_back(word);
    auto found = failures.find(word);
    if (found == failures.end()) return std::nullopt;
    // Copied before the erase below, which destroys the map's entry.
    auto failure = found->second;
    if (once.erase(word) > 0) failures.erase(found);
    return failure;
  }
  std::mutex mutex_;
  std::vector<std::string> calls;
  std::map<std::string, ServiceError> failures;
  std::set<std::string> once;
};

class RecordingSyncFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/tallowmere-recsync-XXXXXX";
    root_ = ::mkdtemp(pattern);
    auto opening =
        RecordStore::open(root_ / "store.sqlite", syncID(900), std::make_shared<QuietSyncStoreLog>(), clock_);
    ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
    store_ = std::get<RecordStore::Ready>(opening).store;
    transcripts_ = std::make_shared<TranscriptStore>(*ownWrites_, *clock_, locks_);
    applier_ = std::make_shared<RecordFileApplier>(store_, *ownWrites_, clock_, *transcripts_);
  }
  void TearDown() override {
    // The sync goes first: it was given the store and callbacks into this fixture. The folder is
    // removed last, after the fixture has let go of its store.
    sync_.reset();
    applier_.reset();
    store_.reset();
    std::filesystem::remove_all(root_);
  }

  // Values such as service_, partSize_ and accountKey_ are taken when this runs, so changing them
  // after the first sync() has no effect on that sync. The allowed callback instead reads allowed_
  // at each call, which lets a test change the answer in the middle of a pass.
  RecordingSyncSetup setup() {
    RecordingSyncSetup made;
    auto& sync = made.syncSetup;
    sync.store = store_;
    sync.newRecordsFolder = root_ / "Recordings";
    sync.service = service_;
    sync.accountID = account_;
    sync.accountKey = accountKey_;
    sync.deviceID = syncID(900);
    sync.authorize = [](const SyncSetup::Body& body) { return body("token"); };
    sync.log = log_;
    sync.clock = clock_;
    sync.record = [this](const TallowmereEvent& event) {
      std::lock_guard guard(eventsLock_);
      events_.push_back(event);
    };
    sync.status = [this](const SyncStatus& status) {
      std::lock_guard guard(eventsLock_);
      statuses_.push_back(status);
    };
    sync.downloadedRecordings = root_ / "Downloaded Recordings";
    made.allowed = [this] { return allowed_.load(); };
    made.partSize = partSize_;
    return made;
  }
  RecordingSync& sync() {
    // Built on first use, so a test can prepare members beforehand or put its own RecordingSync in
    // sync_, as the backoff test does with its sleeper.
    if (!sync_) sync_ = std::make_unique<RecordingSync>(setup());
    return *sync_;
  }

  // Record n with its details applied to the store and sent (revision 1), and these files in its folder.
  std::filesystem::path makeRecord(int n, const std::map<std::string, std::string>& files,
                                   std::function<void(RecordingDetails&)> change = {}, std::int64_t startSeconds = 0) {
    const auto folder = root_ / "Recordings" / ("record " + std::to_string(n));
    std::filesystem::create_directories(folder);
    RecordingDetails details;
    details.id = syncID(n);
    // In milliseconds, one second apart by n: record 1 with startSeconds 0 starts at
    // 1'700'000'001'000 and record 2 with 100 at 1'700'000'102'000, so record 1 is the older
    // whichever was made first.
    details.createdAt = details.startedAt = marlowgate::Timestamp{(1'700'000'000 + startSeconds + n) * 1000, 3600};
    details.updatedAt = marlowgate::Timestamp{1'700'000'500'000 + n, 3600};
    details.state = RecordingDetails::State::finished;
    details.title = "Meeting " + std::to_string(n);
    // Runs before the details are written and before the sync state is filled in, so a changed
    // updatedAt also reaches sentUpdatedAt and the details still look sent.
    if (change) change(details);
    writeDetails(folder, details);
    for (const auto& [name, bytes] : files)
      EXPECT_TRUE(base::files::writeAtomically(folder / name, std::string_view(bytes)));
    SyncObjectState state;
    state.kind = SyncObjectKind::details;
    state.objectID = state.recordID = syncID(n);
    state.revision = 1;
    state.sentUpdatedAt = details.updatedAt.text();
    EXPECT_EQ(store_->sync().putSyncObject(state, marlowgate::Timestamp{}), RecordStore::Outcome::done);
    return folder;
  }
  void writeDetails(const std::filesystem::path& folder, const RecordingDetails& details) {
    auto text = marlowgate::VersionedFile::encode(details, FileKinds::recordingDetails(), syncID(99));
    ASSERT_TRUE(text);
    ASSERT_TRUE(base::files::writeAtomically(folder / "details.json", *text));
    applier_->applyFileWritten({RecordFileApplier::FileChange::Details{details, folder}}, std::nullopt);
  }
  base::UUID fileID(int record, const std::string& name, SyncObjectKind kind = SyncObjectKind::audio) {
    // The ID is computed from record, kind and name, so a test can find a row without having seen
    // its ID. A screen or camera file needs its kind passed; with the default of audio the ID is a
    // different one and row() finds nothing.
    return RecordingFileID::make(syncID(record), base::toText(kind), name);
  }
  std::optional<RecordingFileRow> row(int record, const std::string& name,
                                      SyncObjectKind kind = SyncObjectKind::audio) {
    return store_->sync().recordingFile(fileID(record, name, kind));
  }
  std::vector<SyncStatus> statuses() {
    std::lock_guard guard(eventsLock_);
    return statuses_;
  }
  void clearStatuses() {
    std::lock_guard guard(eventsLock_);
    statuses_.clear();
    events_.clear();
  }
  // A new scratch folder, store, service and sync, for the next row of a table.
  void fresh() {
    TearDown();
    SetUp();
    // Replaced after TearDown has dropped the old sync, so the next sync() is built with this
    // service. Failures, hooks and pointers set on the earlier service do not carry over, so
    // script a case after fresh(). The clock, account, allowed_ and partSize_ do carry over.
    service_ = std::make_shared<ScriptedRecordingService>();
    clearStatuses();
  }
  std::vector<TallowmereEvent> events() {
    std::lock_guard guard(eventsLock_);
    return events_;
  }

  std::filesystem::path root_;
  std::shared_ptr<base::ManualClock> clock_ = std::make_shared<base::ManualClock>();
  // Uses clock_ in its initializer, so clock_ has to be declared above it.
  std::shared_ptr<OwnWrites> ownWrites_ = std::make_shared<OwnWrites>(*clock_);
  base::FileLocks locks_;
  std::shared_ptr<RecordStore> store_;
  std::shared_ptr<TranscriptStore> transcripts_;
  std::shared_ptr<RecordFileApplier> applier_;
  std::shared_ptr<ScriptedRecordingService> service_ = std::make_shared<ScriptedRecordingService>();
  base::UUID account_ = syncID(500);
  AccountKey accountKey_ = AccountKey::make();
  KeptSyncLines kept_;
  std::shared_ptr<marlowgate::Log> log_ = kept_.log();
  // Read by the pass and set from a part's callback, which may run on another thread.
  std::atomic<bool> allowed_{true};
  // 8 MiB (8 × 1024 × 1024), so the small files of these tests go as a single part, number 1.
  std::int64_t partSize_ = 8'388'608;
  std::mutex eventsLock_;
  std::vector<TallowmereEvent> events_;
  std::vector<SyncStatus> statuses_;
  // Declared last and therefore destroyed first, while the lock, lists and flag its callbacks use
  // still exist.
  std::unique_ptr<RecordingSync> sync_;
};

}  // namespace tallowmere::synctest
