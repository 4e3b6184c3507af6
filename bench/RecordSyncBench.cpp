// Record sync over the service double in memory. The upload pass of a computer whose 10,000
// records are all on the service already (its file facts warm) beside a plain loop that stats the
// same 20,000 documents (goal: within 1.5x); one download page of 200 rows applied on a new
// computer beside the same 200 sync rows written to its store in one transaction (goal: within 3x).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "base/FileLocks.hpp"
#include "base/Files.hpp"
#include "bench/DoubleBenchSignUp.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Recordings/SystemTrash.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "core/ServiceDouble/DoubleObjects.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/StoreLog.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/SystemLog.hpp"

namespace {

using namespace tallowmere;
namespace fs = std::filesystem;

constexpr int recordSyncIdleRecords = 10'000;
constexpr int recordSyncPageRecords = 100;  // details and transcript each: one page of 200 rows

class RecordSyncBenchStoreLog final : public StoreLog {
 public:
  void record(const StoreLogLine&) override {}
};

class RecordSyncBenchSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// One account on a double of its own.
struct RecordSyncBenchAccount {
  std::shared_ptr<base::SystemClock> clock = std::make_shared<base::SystemClock>();
  std::shared_ptr<FakeService> service =
      std::make_shared<FakeService>([] { return std::chrono::system_clock::now(); });
  base::UUID account = base::UUID::random();
  AccountKey key = AccountKey::make();
  std::string token;

  RecordSyncBenchAccount() : token(bench::signUpOnTheDouble(*service, "ada@example.com", account)) {}
};

// A computer of the account: a data folder, its store and the record sync engine over it.
struct RecordSyncBenchComputer {
  RecordSyncBenchAccount& account;
  fs::path data;
  base::UUID device = base::UUID::random();
  std::shared_ptr<OwnWrites> ownWrites;
  base::FileLocks locks;
  std::shared_ptr<RecordStore> store;
  std::shared_ptr<TranscriptStore> transcripts;
  std::shared_ptr<RecordFileApplier> applier;
  std::unique_ptr<SyncEngine> engine;

  explicit RecordSyncBenchComputer(RecordSyncBenchAccount& of) : account(of) {
    char pattern[] = "/tmp/tallowmere-syncbench-XXXXXX";
    data = ::mkdtemp(pattern);
    ownWrites = std::make_shared<OwnWrites>(*account.clock);
    auto opening = RecordStore::open(data / "store.sqlite", device, std::make_shared<RecordSyncBenchStoreLog>(),
                                     account.clock);
    if (!std::holds_alternative<RecordStore::Ready>(opening)) std::abort();
    store = std::get<RecordStore::Ready>(opening).store;
    transcripts = std::make_shared<TranscriptStore>(*ownWrites, *account.clock, locks);
    applier = std::make_shared<RecordFileApplier>(store, *ownWrites, account.clock, *transcripts);
    engine = std::make_unique<SyncEngine>(setup());
  }
  ~RecordSyncBenchComputer() {
    engine.reset();
    applier.reset();
    store.reset();
    fs::remove_all(data);
  }

  SyncSetup setup() {
    SyncSetup setup;
    setup.store = store;
    setup.newRecordsFolder = data / "Recordings";
    setup.service = account.service;
    setup.accountID = account.account;
    setup.accountKey = account.key;
    setup.deviceID = device;
    setup.authorize = [token = account.token](const SyncSetup::Body& body) { return body(token); };
    setup.allowed = [] { return true; };
    setup.trash = std::make_shared<SystemTrash>(data / "Trash");
    setup.log = std::make_shared<marlowgate::Log>(
        marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; },
        [](const marlowgate::LogLine&) {}, std::make_shared<RecordSyncBenchSystemLog>());
    setup.clock = account.clock;
    setup.ownWrites = ownWrites;
    setup.transcripts = transcripts;
    setup.applier = applier;
    return setup;
  }

  // Record n as a finished recording leaves it: its details and a completed transcript, both
  // taken into the store.
  void makeRecord(int n) {
    const auto folder = data / "Recordings" / ("record " + std::to_string(n));
    if (!base::files::makeFolders(folder)) std::abort();
    RecordingDetails details;
    details.id = base::UUID::random();
    details.createdAt = details.startedAt = details.updatedAt =
        marlowgate::Timestamp{1'700'000'000'000 + n * 1000LL, 3600};
    details.state = RecordingDetails::State::finished;
    details.title = "Weekly planning " + std::to_string(n);
    auto text = marlowgate::VersionedFile::encode(details, FileKinds::recordingDetails(), device);
    if (!text || !base::files::writeAtomically(folder / "details.json", *text)) std::abort();
    applier->applyFileWritten({RecordFileApplier::FileChange::Details{details, folder}}, std::nullopt);
    Transcript transcript;
    transcript.id = base::UUID::random();
    transcript.createdAt = transcript.updatedAt = details.updatedAt;
    transcript.recordingID = details.id;
    transcript.resultID = base::UUID::random();
    transcript.run.model = "model";
    transcript.run.startedAt = transcript.run.completedAt.emplace(transcript.createdAt);
    if (!transcripts->write(transcript, folder, device)) std::abort();
    applier->applyFileWritten({RecordFileApplier::FileChange::TranscriptFile{transcript, folder}}, std::nullopt);
  }
  std::vector<std::string> documents() const {
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(data / "Recordings"))
      for (const auto* name : {"details.json", "record-transcript.json"})
        paths.push_back((entry.path() / name).string());
    return paths;
  }
  SyncPassOutcome uploadPass() {
    return engine->onQueue([this] {
      engine->beginExchange();
      SyncPassOutcome outcome;
      if (!engine->uploadPass(outcome)) std::abort();
      return outcome;
    });
  }
  SyncPassOutcome downloadPass() {
    return engine->onQueue([this] {
      engine->beginExchange();
      SyncPassOutcome outcome;
      if (!engine->downloadPass(outcome)) std::abort();
      return outcome;
    });
  }
};

// 10,000 records made and sent once, for both benchmarks of the run: every later upload pass
// finds nothing owed, and the stat loop reads the same files.
struct RecordSyncBenchIdle {
  RecordSyncBenchAccount account;
  RecordSyncBenchComputer computer{account};
  RecordSyncBenchIdle() {
    for (int n = 0; n < recordSyncIdleRecords; ++n) computer.makeRecord(n);
    if (computer.uploadPass().sent != 2 * recordSyncIdleRecords) std::abort();
    if (computer.uploadPass().sent != 0) std::abort();  // the facts are warm from here on
  }
  static RecordSyncBenchIdle& shared() {
    static RecordSyncBenchIdle idle;
    return idle;
  }
};

void sendingNothingFromTenThousandSyncedRecords(benchmark::State& state) {
  auto& computer = RecordSyncBenchIdle::shared().computer;
  for (auto _ : state)
    if (computer.uploadPass().sent != 0) std::abort();
  state.counters["records"] = recordSyncIdleRecords;
}
BENCHMARK(sendingNothingFromTenThousandSyncedRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

void statingTheSameTwentyThousandDocuments(benchmark::State& state) {
  const auto paths = RecordSyncBenchIdle::shared().computer.documents();
  if (paths.size() != 2 * recordSyncIdleRecords) std::abort();
  for (auto _ : state) {
    std::int64_t bytes = 0;
    for (const auto& path : paths) {
      struct stat facts {};
      if (::stat(path.c_str(), &facts) != 0) std::abort();
      bytes += facts.st_size;
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["files"] = double(paths.size());
}
BENCHMARK(statingTheSameTwentyThousandDocuments)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100 records of another computer on the service: one page of 200 rows for a new computer.
struct RecordSyncBenchPage {
  RecordSyncBenchAccount account;
  RecordSyncBenchComputer maker{account};
  RecordSyncBenchPage() {
    for (int n = 0; n < recordSyncPageRecords; ++n) maker.makeRecord(n);
    if (maker.uploadPass().sent != 2 * recordSyncPageRecords) std::abort();
  }
};

void applyingOnePageOfTwoHundredRows(benchmark::State& state) {
  RecordSyncBenchPage page;
  for (auto _ : state) {
    state.PauseTiming();
    auto receiver = std::make_unique<RecordSyncBenchComputer>(page.account);
    state.ResumeTiming();
    if (receiver->downloadPass().received != 2 * recordSyncPageRecords) std::abort();
    state.PauseTiming();
    receiver.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = 2 * recordSyncPageRecords;
}
BENCHMARK(applyingOnePageOfTwoHundredRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sync rows such a page leaves, written to a new computer's store in one transaction.
void writingTheSameRowsInOneTransaction(benchmark::State& state) {
  RecordSyncBenchPage page;
  const auto rows = page.account.service->objects().objectRows("ada@example.com");
  if (rows.size() != std::size_t(2 * recordSyncPageRecords)) std::abort();
  for (auto _ : state) {
    state.PauseTiming();
    auto receiver = std::make_unique<RecordSyncBenchComputer>(page.account);
    state.ResumeTiming();
    const auto written = receiver->store->transact([&](SQLiteConnection& db) -> SQLResult<bool> {
      const auto now = marlowgate::Timestamp::inLocalZone(std::chrono::system_clock::now()).text();
      for (const auto& row : rows) {
        auto done = db.run(
            "INSERT INTO syncObjects (id, createdAt, updatedAt, deviceID, kind, recordID, sentUpdatedAt, revision) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {std::string(base::toText(row.kind)) + "/" + row.objectID.text(), now, now, row.deviceID.text(), std::string(base::toText(row.kind)),
             row.recordID.text(), row.updatedAt, row.revision});
        if (!done) return std::unexpected(done.error());
      }
      return false;
    });
    if (written != RecordStore::Outcome::done) std::abort();
    state.PauseTiming();
    receiver.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = double(rows.size());
}
BENCHMARK(writingTheSameRowsInOneTransaction)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
