// Only what must outlive a crash waits for the disk: an upload's start, its part addresses and
// the storage writes of its bytes are answered once their rows are written to the store's log, and
// the commit of the upload (like every other change) is answered only once the log is synced, which
// carries the unsynced rows before it to the disk with it. Counted as the syncs of SQLite's
// write-ahead log, through a file system layer that passes everything on, on the service behind
// its real front with the program's own client.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>

#include "base/Files.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "core/Service/Wire.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceFront/BoundedFront.hpp"
#include "service/Keeping/KeptService.hpp"
#include "service/Store/SQLiteServiceStore.hpp"
#include "testsupport/LoopbackCertificate.hpp"
#include "testsupport/TemporaryFolder.hpp"

namespace tallowmere::service::testing {
namespace {

// The process's default SQLite file system, wrapped: every call passed on, each sync of a
// write-ahead log counted.
class LogSyncCounter {
 public:
  LogSyncCounter() {
    real_ = sqlite3_vfs_find(nullptr);
    counting_ = *real_;
    counting_.szOsFile = static_cast<int>(sizeof(CountedFile)) + real_->szOsFile;
    counting_.zName = "tallowmere-log-sync-counter";
    counting_.pAppData = this;
    counting_.xOpen = &LogSyncCounter::open;
    sqlite3_vfs_register(&counting_, 1);
  }
  ~LogSyncCounter() {
    sqlite3_vfs_register(real_, 1);
    sqlite3_vfs_unregister(&counting_);
  }
  LogSyncCounter(const LogSyncCounter&) = delete;
  LogSyncCounter& operator=(const LogSyncCounter&) = delete;

  int syncs() const { return syncs_.load(); }

 private:
  struct CountedFile {
    sqlite3_file base;
    LogSyncCounter* counter;
    bool log;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static CountedFile& counted(sqlite3_file* file) { return *reinterpret_cast<CountedFile*>(file); }
  static sqlite3_file* real(sqlite3_file* file) { return counted(file).real(); }

  static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* self = static_cast<LogSyncCounter*>(vfs->pAppData);
    auto& wrapped = counted(file);
    wrapped.counter = self;
    wrapped.log = (flags & SQLITE_OPEN_WAL) != 0;
    const int opened = self->real_->xOpen(self->real_, name, wrapped.real(), flags, outFlags);
    wrapped.base.pMethods = wrapped.real()->pMethods ? &methods : nullptr;
    return opened;
  }
  static int sync(sqlite3_file* file, int flags) {
    if (counted(file).log) ++counted(file).counter->syncs_;
    return real(file)->pMethods->xSync(real(file), flags);
  }

  static constexpr sqlite3_io_methods methods = {
      3,
      [](sqlite3_file* f) {
        const int closed = real(f)->pMethods->xClose(real(f));
        f->pMethods = nullptr;
        return closed;
      },
      [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); },
      [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        return real(f)->pMethods->xWrite(real(f), b, n, o);
      },
      [](sqlite3_file* f, sqlite3_int64 s) { return real(f)->pMethods->xTruncate(real(f), s); },
      &LogSyncCounter::sync,
      [](sqlite3_file* f, sqlite3_int64* s) { return real(f)->pMethods->xFileSize(real(f), s); },
      [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); },
      [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); },
      [](sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); },
      [](sqlite3_file* f, int o, void* a) { return real(f)->pMethods->xFileControl(real(f), o, a); },
      [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
      [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
      [](sqlite3_file* f, int p, int s, int e, void volatile** m) {
        return real(f)->pMethods->xShmMap(real(f), p, s, e, m);
      },
      [](sqlite3_file* f, int o, int n, int l) { return real(f)->pMethods->xShmLock(real(f), o, n, l); },
      [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
      [](sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); },
      [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return real(f)->pMethods->xFetch(real(f), o, n, p); },
      [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); },
  };

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs counting_{};
  std::atomic<int> syncs_ = 0;
};

// The store the service keeps, whose flushes wait while they are held: what a disk slow to sync
// looks like to the requests.
class HeldFlushes final : public ServiceStore {
 public:
  explicit HeldFlushes(std::unique_ptr<ServiceStore> store) : store_(std::move(store)) {}

  void hold() {
    std::lock_guard guard(lock_);
    held_ = true;
  }
  void release() {
    {
      std::lock_guard guard(lock_);
      held_ = false;
    }
    changed_.notify_all();
  }
  // Waits until a flush has begun while held.
  void waitForAHeldFlush() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return waiting_ > 0; });
  }

  StoreResult<std::vector<ServiceRow>> rows() override { return store_->rows(); }
  StoreResult<void> commit(const ServiceChange& change) override { return store_->commit(change); }
  bool flushesApart() const override { return store_->flushesApart(); }
  StoreResult<void> flush() override {
    {
      std::unique_lock guard(lock_);
      ++waiting_;
      changed_.notify_all();
      changed_.wait(guard, [&] { return !held_; });
      --waiting_;
    }
    return store_->flush();
  }
  StoreResult<std::optional<std::string>> row(const std::string& table, const std::string& key) override {
    return store_->row(table, key);
  }
  StoreResult<SharedBytes> body(const std::string& digest) override { return store_->body(digest); }
  StoreResult<SharedBytes> keptBody(const std::string& digest) override { return store_->keptBody(digest); }
  StoreResult<void> writeAhead(const SharedBytes& bytes) override { return store_->writeAhead(bytes); }
  StoreResult<void> keepOnlyBodies(const std::set<std::string>& named) override {
    return store_->keepOnlyBodies(named);
  }
  StoreResult<void> dropBodies(const std::set<std::string>& digests) override { return store_->dropBodies(digests); }
  StoreResult<int> schema() override { return store_->schema(); }
  StoreResult<void> markSchema() override { return store_->markSchema(); }

 private:
  std::unique_ptr<ServiceStore> store_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool held_ = false;
  int waiting_ = 0;
};

const ServiceDevice flushLaptop{*base::UUID::fromText("11111111-2222-4333-8444-666666666666"), "linux", std::nullopt,
                                std::nullopt, "Framework 13"};

std::string flushNow() { return Wire::momentText(std::chrono::system_clock::now()); }

class FlushedCommits : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = SQLiteServiceStore::open(folder.path() / "data");
    ASSERT_TRUE(store) << store.error().reason;
    auto holding = std::make_unique<HeldFlushes>(std::move(*store));
    flushes = holding.get();
    auto opened = KeptService::open(std::move(holding), "https://127.0.0.1/",
                                    [this](const RulesSentCode& sent) { code = sent.code; });
    ASSERT_TRUE(opened) << opened.error();
    kept = std::move(*opened);
    front = std::make_unique<platform::BoundedFront>(
        [service = kept.get()](RulesHttpRequest request) { return service->serve(std::move(request)); },
        platform::BoundedFrontPlace{}, *base::files::readText(certificate.certificateFile()),
        *base::files::readText(certificate.keyFile()));
    const auto address = "https://127.0.0.1:" + std::to_string(front->port()) + "/";
    kept->rules().serveAt(address);
    platform::CurlServiceTransport::Settings trusting;
    trusting.certificateAuthorities = certificate.certificateFile();
    client = std::make_unique<HttpsServiceClient>(*ServiceEnvironment::configured(address), "1", "1",
                                                  std::make_shared<platform::CurlServiceTransport>(trusting));
  }
  void TearDown() override {
    if (kept) kept->releaseHolds();
    // A test that stopped early leaves no flush held: the service ends once every flush has.
    if (flushes) flushes->release();
    front.reset();
    kept.reset();
  }

  // The sign-up of a new account on the laptop, answering the challenge with the code mailed.
  SignUpRequest signUpAnswering(const base::UUID& challenge) const {
    SignUpRequest request;
    request.challengeID = challenge;
    request.code = code;
    request.accountID = base::UUID::random();
    request.signInSecret = base::bytesOf("secret");
    request.device = flushLaptop;
    return request;
  }

  // Signs up, the token.
  std::string signUp(const std::string& email) {
    auto challenge = client->account().signUpStart(email);
    if (!challenge) return {};
    auto session = client->account().signUpComplete(signUpAnswering(*challenge));
    return session ? session->accessToken : std::string();
  }

  LogSyncCounter counter;
  HeldFlushes* flushes = nullptr;
  testsupport::TemporaryFolder folder{"flushed-commits"};
  testsupport::LoopbackCertificate certificate;
  std::string code;
  std::unique_ptr<KeptService> kept;
  std::unique_ptr<platform::BoundedFront> front;
  std::unique_ptr<HttpsServiceClient> client;
};

// One request of a computer's, in the order a computer sends them, and whether its answer waits
// for the log to be synced.
struct FlushStep {
  const char* what;
  bool flushed;
  std::function<bool()> send;
};

TEST_F(FlushedCommits, AnUploadsStartAndStorageWritesWaitForItsCommitWhichFlushesThemWithIt) {
  std::optional<base::UUID> challenge;
  std::string token;
  const auto record = base::UUID::random();
  const base::Bytes body(4096, 0x5a);
  // A sealed file of 252 bytes at a part size of 100: two parts, of 204 and 48 bytes.
  const base::Bytes recording(252, 0x3c);
  StartedUpload single;
  base::UUID recordingUpload;
  base::UUID abandoned;
  std::vector<UploadPartAddress> parts;
  std::int64_t revision = 0;
  const FlushStep steps[] = {
      {"a sign-up's code", true,
       [&] {
         auto started = client->account().signUpStart("ada@example.org");
         if (started) challenge = *started;
         return started.has_value();
       }},
      {"a sign-up", true,
       [&] {
         auto session = client->account().signUpComplete(signUpAnswering(*challenge));
         if (session) token = session->accessToken;
         return session.has_value();
       }},
      {"an upload's start", false,
       [&] {
         auto started =
             client->objects().startUpload(token, SyncUpload{SyncObjectKind::details, record, record, flushNow(),
                                                             flushNow(), "sealed", 1, std::ssize(body), 0});
         if (started) single = *started;
         return started.has_value();
       }},
      {"the storage write of its body", false,
       [&] { return client->objects().putObject(body, single.url).has_value(); }},
      {"its commit", true,
       [&] {
         auto committed = client->objects().commitUpload(token, single.uploadID);
         if (committed) revision = *committed;
         return committed.has_value();
       }},
      {"a recording upload's start", false,
       [&] {
         auto started = client->recordings().startRecordingUpload(
             token, RecordingUpload{SyncObjectKind::audio, base::UUID::random(), record, flushNow(), flushNow(), "m4a",
                                    1, std::ssize(recording), 0, 100});
         if (started) recordingUpload = *started;
         return started.has_value();
       }},
      {"its part addresses", false,
       [&] {
         auto addresses = client->recordings().partAddresses(token, recordingUpload, 1, 2);
         if (addresses) parts = *addresses;
         return addresses && addresses->size() == 2;
       }},
      {"its first part", false,
       [&] {
         return client->recordings()
             .putPart(base::Bytes(recording.begin(), recording.begin() + 204), parts[0].url)
             .has_value();
       }},
      {"its last part", false,
       [&] {
         return client->recordings()
             .putPart(base::Bytes(recording.begin() + 204, recording.end()), parts[1].url)
             .has_value();
       }},
      {"a second recording upload's start", false,
       [&] {
         auto started = client->recordings().startRecordingUpload(
             token, RecordingUpload{SyncObjectKind::audio, base::UUID::random(), record, flushNow(), flushNow(), "m4a",
                                    1, std::ssize(recording), 0, 100});
         if (started) abandoned = *started;
         return started.has_value();
       }},
      {"its part addresses", false,
       [&] { return client->recordings().partAddresses(token, abandoned, 1, 1).has_value(); }},
      // Its parts' bodies go from their folder once the rows are gone: the rows may not come back.
      {"its abort", true, [&] { return client->recordings().abortUpload(token, abandoned).has_value(); }},
      {"the recording's commit", true,
       [&] { return client->objects().commitUpload(token, recordingUpload).has_value(); }},
      {"a tombstone of the details", true,
       [&] {
         return client->objects()
             .tombstone(token, SyncObjectKind::details, record, record, revision, flushNow(), std::nullopt, {})
             .has_value();
       }},
      {"a sign-out", true, [&] { return client->account().signOut(token).has_value(); }},
  };
  for (const auto& step : steps) {
    const int before = counter.syncs();
    ASSERT_TRUE(step.send()) << step.what;
    // The answer came after its commit: nothing of it is left to sync.
    const int synced = counter.syncs() - before;
    if (step.flushed)
      EXPECT_GE(synced, 1) << step.what << " was answered before the log was synced";
    else
      EXPECT_EQ(synced, 0) << step.what << " waited for the log to be synced";
  }
}

// The disk taking its time over one computer's commit holds back that commit's answer only: the
// next group of requests is written meanwhile, and a start of another upload, which may wait for
// the next flush, is answered as soon as it is written.
TEST_F(FlushedCommits, AnUploadsStartIsAnsweredWhileACommitBeforeItWaitsForTheDisk) {
  const auto token = signUp("grace@example.org");
  ASSERT_FALSE(token.empty());
  const auto record = base::UUID::random();
  const base::Bytes body(4096, 0x42);
  auto first = client->objects().startUpload(
      token, SyncUpload{SyncObjectKind::details, record, record, flushNow(), flushNow(), "sealed", 1, 4096, 0});
  ASSERT_TRUE(first);
  ASSERT_TRUE(client->objects().putObject(body, first->url));

  flushes->hold();
  auto committing =
      std::async(std::launch::async, [&] { return client->objects().commitUpload(token, first->uploadID); });
  flushes->waitForAHeldFlush();
  const auto other = base::UUID::random();
  auto second = std::async(std::launch::async, [&] {
    return client->objects().startUpload(
        token, SyncUpload{SyncObjectKind::details, other, other, flushNow(), flushNow(), "sealed", 1, 4096, 0});
  });
  // Waited for, never raced: before, the start stayed behind the held flush until it was let go.
  const bool startAnswered = second.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  EXPECT_TRUE(startAnswered) << "the start waited for the flush of a commit before it";
  // The commit's answer cannot have gone out: its flush has not ended.
  EXPECT_NE(committing.wait_for(std::chrono::seconds(0)), std::future_status::ready)
      << "a commit was answered before its flush";
  flushes->release();
  const auto committed = committing.get();
  EXPECT_TRUE(committed.has_value());
  EXPECT_TRUE(second.get().has_value());
}

}  // namespace
}  // namespace tallowmere::service::testing
