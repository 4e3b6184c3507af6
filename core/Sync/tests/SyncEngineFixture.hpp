/*
 * Lets a test decide what the sync engine meets by filling the maps of a scripted service and the
 * tables of a store on disk, with no network. SetUp builds the store, then the parts that work on
 * it, and the engine last, from setup(), which a test can call again to make a second engine over
 * the same parts. Rows are sealed with the account key that engine is given, so their bytes open
 * as long as the bound fields stay unchanged. Lines the engine logs are kept as codes for the test
 * to read.
 */
#pragma once

// A record store in a scratch folder, a scripted service of synced objects and an engine over
// them, for the tests of the engine's steps.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "base/FileLocks.hpp"
#include "core/Account/ObjectCipher.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/StoreLog.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/SystemLog.hpp"

namespace tallowmere::synctest {

// Puts n in the last twelve digits, so 1 gives 00000000-0000-4000-8000-000000000001. n must not be
// negative: a sign would take a digit's place, and the parsed ID is used without a check.
inline base::UUID syncID(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return *base::UUID::fromText(text);
}

// Details of record n as this program writes them.
inline std::string syncDetailsText(int n, std::int64_t updatedSeconds, std::int64_t startSeconds = 1'700'000'000) {
  RecordingDetails details;
  details.id = syncID(n);
  // Timestamps take milliseconds and an offset in seconds, so 1'700'000'000 seconds become
  // 1'700'000'000'000 at one hour.
  details.createdAt = marlowgate::Timestamp{startSeconds * 1000, 3600};
  details.updatedAt = marlowgate::Timestamp{updatedSeconds * 1000, 3600};
  details.startedAt = marlowgate::Timestamp{startSeconds * 1000, 3600};
  details.state = RecordingDetails::State::finished;
  details.title = "Meeting " + std::to_string(n);
  auto text = marlowgate::VersionedFile::encode(details, FileKinds::recordingDetails(), syncID(99));
  // A failed encoding marks the test as failed but lets it run on with an empty text.
  EXPECT_TRUE(text);
  return text.value_or("");
}

// The service's object store as the engine's steps see it: rows by object, sealed bytes by
// address (none: the storage turns the address down), and a failure to answer with.
class ScriptedObjectService final : public ServiceClient, public ObjectService {
 public:
  // One object plays both the client and its object store, so a test scripts and inspects a single
  // place.
  ObjectService& objects() override { return *this; }

  std::optional<std::string> transcriptionBaseURL() const override { return std::nullopt; }
  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
  // The kind is ignored and rows are found by object ID alone. Details and transcript of one
  // record share that ID in these tests, so only one of them can be scripted at a time.
  ServiceResult<SyncObjectRow> object(const std::string& token, SyncObjectKind, const base::UUID& objectID) override {
    std::lock_guard guard(mutex_);
    // Noted before the failure is looked at, so calls that fail are listed too.
    calls.push_back("object " + token);
    if (failure) return std::unexpected(*failure);
    auto found = rows.find(objectID);
    if (found == rows.end()) return std::unexpected(ServiceError(ServiceRefused{404, "object.not_found", {}}));
    return found->second;
  }
  ServiceResult<std::optional<base::Bytes>> getObject(const std::string& url) override {
    std::lock_guard guard(mutex_);
    calls.push_back("get " + url);
    if (failure) return std::unexpected(*failure);
    auto found = stored.find(url);
    // An address nobody filled answers like one set to no bytes: a success without content, which
    // the engine treats as storage turning it down, not as an error.
    if (found == stored.end()) return std::optional<base::Bytes>{};
    return found->second;
  }

  // Tests fill these maps directly, without the mutex, so they must do it between engine steps and
  // not during one.
  std::map<base::UUID, SyncObjectRow> rows;
  std::map<std::string, std::optional<base::Bytes>> stored;
  // Stays in force for lookups and storage reads alike until the test resets it.
  std::optional<ServiceError> failure;
  std::vector<std::string> calls;

 private:
  std::mutex mutex_;
};

class QuietSyncStoreLog final : public StoreLog {
 public:
  void record(const StoreLogLine&) override {}
};

class QuietSyncSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// A log that keeps every line's code, for the sync tests to read back.
class KeptSyncLines {
 public:
  // Answers a copy made under the lock, so lines logged later do not change what the caller holds.
  std::vector<std::string> codes() {
    std::lock_guard guard(mutex_);
    return codes_;
  }
  // The log's sink keeps a pointer to this object, which must therefore outlive every log made
  // here.
  std::shared_ptr<marlowgate::Log> log() {
    return std::make_shared<marlowgate::Log>(
        marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; },
        [this](const marlowgate::LogLine& line) {
          std::lock_guard guard(mutex_);
          codes_.push_back(line.code);
        },
        std::make_shared<QuietSyncSystemLog>());
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> codes_;
};

class SyncEngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/tallowmere-sync-XXXXXX";
    root_ = ::mkdtemp(pattern);
    auto opening = RecordStore::open(root_ / "store.sqlite", thisDevice, std::make_shared<QuietSyncStoreLog>(), clock_);
    // A fatal failure in SetUp keeps the test body from running, so no test meets a missing store;
    // TearDown still runs, and resetting empty pointers does nothing.
    ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
    store_ = std::get<RecordStore::Ready>(opening).store;
    transcripts_ = std::make_shared<TranscriptStore>(*ownWrites_, *clock_, locks_);
    applier_ = std::make_shared<RecordFileApplier>(store_, *ownWrites_, clock_, *transcripts_);
    // Comes last because setup() copies the store, transcripts and applier pointers as they are at
    // that moment.
    engine_ = std::make_unique<SyncEngine>(setup());
  }
  // The engine goes first, as it works through the applier and the store; the folder is removed
  // only after the fixture has let go of the store inside it.
  void TearDown() override {
    engine_.reset();
    applier_.reset();
    store_.reset();
    std::filesystem::remove_all(root_);
  }

  // Each call gives a fresh setup over the same shared parts, so a test can replace one member and
  // build its own engine without touching the fixture's.
  SyncSetup setup() {
    SyncSetup setup;
    setup.store = store_;
    setup.newRecordsFolder = root_ / "Recordings";
    setup.service = service_;
    setup.accountID = account;
    setup.accountKey = accountKey_;
    setup.deviceID = thisDevice;
    // Runs the call at once with a fixed token, so a lookup shows up in the service's calls as
    // "object token".
    setup.authorize = [](const SyncSetup::Body& body) { return body("token"); };
    setup.allowed = [] { return true; };
    setup.log = log_;
    setup.clock = clock_;
    setup.ownWrites = ownWrites_;
    setup.transcripts = transcripts_;
    setup.applier = applier_;
    return setup;
  }

  // The sealed bytes of `plaintext` as the service holds them for `row`.
  base::Bytes seal(const SyncObjectRow& row, std::string_view plaintext) {
    // The bytes open only for a row with these same values. Revision, address and device are left
    // out, so a test may change those after sealing, but a new kind or moment text needs a new
    // seal.
    ObjectBinding binding{account,
                          row.recordID,
                          std::string(base::toText(row.kind)),
                          row.objectID,
                          row.formatKind.value_or(""),
                          row.formatVersion.value_or(0),
                          row.updatedAt};
    auto sealed = ObjectCipher::seal(base::Bytes(plaintext.begin(), plaintext.end()), binding, accountKey_,
                                     SymmetricKey::make(), AESGCM::Nonce{1}, AESGCM::Nonce{2});
    EXPECT_TRUE(sealed);
    return sealed.value_or(base::Bytes{});
  }
  // A row of a details object of record n at a moment, with its sealed bytes put at its address.
  SyncObjectRow detailsRow(int n, const std::string& updatedAt, std::string_view plaintext = "{}",
                           const base::UUID& device = otherDevice) {
    SyncObjectRow row;
    row.kind = SyncObjectKind::details;
    row.objectID = row.recordID = syncID(n);
    row.createdAt = updatedAt;
    row.updatedAt = updatedAt;
    row.deviceID = device;
    row.formatKind = "recording-details";
    row.formatVersion = 9;
    // Differs from putState's default of 3, so a test can tell a moved revision from a kept one.
    row.revision = 7;
    // Holds the record and the moment, so versions of one record lie side by side, while a second
    // row for the same moment replaces the first one's bytes.
    row.downloadURL = "https://storage.test/" + std::to_string(n) + "/" + updatedAt;
    // Must follow the fields above, because the seal reads them.
    service_->stored[*row.downloadURL] = seal(row, plaintext);
    return row;
  }
  static std::string detailsText(int n, std::int64_t updatedSeconds, std::int64_t startSeconds = 1'700'000'000) {
    return syncDetailsText(n, updatedSeconds, startSeconds);
  }
  // 2000 becomes 2'000'000 ms at offset 3600; the same instant at another offset gives a different
  // text.
  static std::string momentText(std::int64_t seconds) { return marlowgate::Timestamp{seconds * 1000, 3600}.text(); }

  // A live, present record n in a folder of its own; answers the folder.
  std::filesystem::path putRecord(int n) {
    RecordRow row;
    row.id = syncID(n);
    row.createdAt = row.updatedAt = row.startedAt = row.detailsUpdatedAt = marlowgate::Timestamp{1'000'000, 0};
    row.deviceID = thisDevice;
    row.folderPath = (root_ / "Recordings" / std::to_string(n)).string();
    row.title = "Meeting";
    row.state = RecordRow::State::named;
    // The folder is left empty, so a file found there later was put there by the step under test
    // or by the test itself.
    std::filesystem::create_directories(row.folderPath);
    EXPECT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = RecordRows::insertRecord(db, row); !done) return std::unexpected(done.error());
      return false;
    }),
              RecordStore::Outcome::done);
    return row.folderPath;
  }
  void putState(SyncObjectKind kind, int n, std::optional<std::string> sentUpdatedAt, bool tombstone = false,
                std::int64_t revision = 3) {
    SyncObjectState state{kind,     syncID(n),    syncID(n),      std::move(sentUpdatedAt),
                          revision, std::nullopt, "earlier.code", tombstone};
    // A failure here leaves only this helper; the calling test is marked as failed but goes on.
    ASSERT_EQ(store_->sync().putSyncObject(state, marlowgate::Timestamp{}), RecordStore::Outcome::done);
  }

  std::vector<std::string> codes() { return kept_.codes(); }
  static std::string fileText(const std::filesystem::path& path) {
    auto text = base::files::readText(path);
    return text.value_or("<none>");
  }
  // A folder that can't be listed looks the same as an empty one.
  std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    return base::files::listFolder(folder).value_or(std::vector<std::string>{});
  }

  static inline const base::UUID account = syncID(500);
  static inline const base::UUID thisDevice = *base::UUID::fromText("5d3b1a2c-7e6f-4a8b-9c0d-1e2f3a4b5c6d");
  static inline const base::UUID otherDevice = *base::UUID::fromText("9a000000-0000-4000-8000-000000000009");

  std::filesystem::path root_;
  std::shared_ptr<base::ManualClock> clock_ = std::make_shared<base::ManualClock>();
  // Built from the clock, so the clock has to be declared above it.
  std::shared_ptr<OwnWrites> ownWrites_ = std::make_shared<OwnWrites>(*clock_);
  base::FileLocks locks_;
  // One key for the whole test, shared by seal() and each engine made from setup(); without that
  // the engine could not open the bytes.
  AccountKey accountKey_ = AccountKey::make();
  std::shared_ptr<ScriptedObjectService> service_ = std::make_shared<ScriptedObjectService>();
  // Declared before the log, and so destroyed after it, because the log's sink points here.
  KeptSyncLines kept_;
  std::shared_ptr<marlowgate::Log> log_ = kept_.log();
  std::shared_ptr<RecordStore> store_;
  std::shared_ptr<TranscriptStore> transcripts_;
  std::shared_ptr<RecordFileApplier> applier_;
  std::unique_ptr<SyncEngine> engine_;
};

}  // namespace tallowmere::synctest
