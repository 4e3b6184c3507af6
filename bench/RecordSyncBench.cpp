// Record sync through the program's HTTPS client and the service double's loopback front, each
// record a finished 30-minute call with its details and a transcript of about 500 turns, each pair
// taking turns in one run:
// - the upload pass of a computer whose 10,000 records are all on the service already (its file
//   facts warm), beside a plain loop that stats the same 20,000 documents (goal: within 1.5x).
//   Making and sending those records takes minutes, so the computer's data folder is kept under
//   $TMPDIR (tallowmere-syncbench-idle-*) and taken again by a later run whose inputs are the
//   same: the record count, the documents' and the store's versions and the fixture's own. Only
//   the pass that owes nothing is measured, and it talks to no service, so a kept folder measures
//   the same pass; a folder that owes anything is made again. Remove the folder to make it anew;
// - one download page of 200 rows applied on a new computer, beside the same work done plainly:
//   libcurl fetching the same 200 objects over one connection, AES-256-GCM over their bytes, the
//   documents written to files, and the 200 sync rows and the transcripts' lines written to the
//   store's file with a plain full-text table, in one transaction (goal: within 3x).

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "base/FileLocks.hpp"
#include "base/Files.hpp"
#include "base/Hex.hpp"
#include "bench/DoubleBenchSignUp.hpp"
#include "bench/PairedRounds.hpp"
#include "bench/PlainSeal.hpp"
#include "bench/ScaleRecords.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Recordings/SystemTrash.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesObjects.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/StoreLog.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/SystemLog.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"

namespace {

using namespace tallowmere;
namespace fs = std::filesystem;

constexpr int recordSyncIdleRecords = 10'000;
// Raise when the idle fixture's records change (what `makeRecord` writes), so that kept folders of
// the old records are made again.
constexpr int recordSyncIdleFixture = 1;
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

// One account on a double of its own, served on loopback HTTPS; its computers reach it through
// the program's own client.
struct RecordSyncBenchAccount {
  std::shared_ptr<base::SystemClock> clock = std::make_shared<base::SystemClock>();
  std::shared_ptr<FakeService> service = std::make_shared<FakeService>([] { return std::chrono::system_clock::now(); });
  platform::DoubleFront front{service};
  std::shared_ptr<HttpsServiceClient> client;
  base::UUID account;
  AccountKey key;
  std::string token;

  explicit RecordSyncBenchAccount(base::UUID id = base::UUID::random(), AccountKey keyOf = AccountKey::make())
      : account(id), key(std::move(keyOf)), token(bench::signUpOnTheDouble(*service, "ada@example.com", account)) {
    platform::CurlServiceTransport::Settings trusting;
    trusting.certificateAuthorities = front.certificateFile();
    client = std::make_shared<HttpsServiceClient>(*ServiceEnvironment::configured(front.address()), "1", "1",
                                                  std::make_shared<platform::CurlServiceTransport>(trusting));
  }
};

// A computer of the account: a data folder, its store and the record sync engine over it. A
// computer made in a folder of a new name, or given one, keeps it.
struct RecordSyncBenchComputer {
  RecordSyncBenchAccount& account;
  fs::path data;
  base::UUID device;
  bool keepsData = false;
  std::shared_ptr<OwnWrites> ownWrites;
  base::FileLocks locks;
  std::shared_ptr<RecordStore> store;
  std::shared_ptr<TranscriptStore> transcripts;
  std::shared_ptr<RecordFileApplier> applier;
  std::unique_ptr<SyncEngine> engine;

  explicit RecordSyncBenchComputer(RecordSyncBenchAccount& of) : account(of), device(base::UUID::random()) {
    char pattern[] = "/tmp/tallowmere-syncbench-XXXXXX";
    data = ::mkdtemp(pattern);
    open();
  }
  RecordSyncBenchComputer(RecordSyncBenchAccount& of, fs::path kept, base::UUID id)
      : account(of), data(std::move(kept)), device(id), keepsData(true) {
    if (!base::files::makeFolders(data)) std::abort();
    open();
  }
  void open() {
    ownWrites = std::make_shared<OwnWrites>(*account.clock);
    auto opening =
        RecordStore::open(data / "store.sqlite", device, std::make_shared<RecordSyncBenchStoreLog>(), account.clock);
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
    if (!keepsData) fs::remove_all(data);
  }

  SyncSetup setup() {
    SyncSetup setup;
    setup.store = store;
    setup.newRecordsFolder = data / "Recordings";
    setup.service = account.client;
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
    // The engine's finished result of a 30-minute call: about 500 turns, as a person's meeting has.
    auto transcript =
        TranscriptStore::make(bench::scaleResult(details.id, details.startedAt), std::nullopt, details.updatedAt);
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
  // The objects the service confirmed and holds live.
  std::int64_t sentObjects() const {
    auto states = store->sync().readAllSyncObjects();
    if (!states) return -1;
    return std::ranges::count_if(*states, [](const SyncObjectState& state) {
      return state.revision > 0 && state.sentUpdatedAt && !state.isTombstone;
    });
  }
  SyncPassOutcome uploadPass() {
    auto outcome = tryUploadPass();
    if (!outcome) std::abort();
    return *outcome;
  }
  // None when the pass failed (a request that timed out on a loaded machine); what it sent stays sent.
  std::optional<SyncPassOutcome> tryUploadPass() {
    return engine->onQueue([this]() -> std::optional<SyncPassOutcome> {
      engine->beginExchange();
      SyncPassOutcome outcome;
      if (!engine->uploadPass(outcome)) return std::nullopt;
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

// Where the idle computer is kept, named by everything its records depend on, and the ids it was
// made with (account, device, account key), one a line.
struct RecordSyncBenchKept {
  fs::path folder;
  std::optional<base::UUID> account, device;
  std::optional<AccountKey> key;

  static fs::path place() {
    const char* temporary = std::getenv("TMPDIR");
    const fs::path root = temporary && *temporary ? temporary : "/tmp";
    return root / ("tallowmere-syncbench-idle-" + std::to_string(recordSyncIdleRecords) + "-f" +
                   std::to_string(recordSyncIdleFixture) + "-d" +
                   std::to_string(FileKinds::recordingDetails().currentVersion) + "-t" +
                   std::to_string(FileKinds::transcript().currentVersion) + "-s" +
                   std::to_string(RecordStoreSchema::currentVersion));
  }
  static fs::path idsFile(const fs::path& folder) { return folder / "bench-ids.txt"; }

  // The kept folder and its ids, or only the folder's name when there is none to take.
  static RecordSyncBenchKept find() {
    RecordSyncBenchKept kept{place(), {}, {}, {}};
    auto text = base::files::readFile(idsFile(kept.folder));
    if (!text) return kept;
    std::istringstream lines(std::string(text->begin(), text->end()));
    std::string account, device, key;
    if (!std::getline(lines, account) || !std::getline(lines, device) || !std::getline(lines, key)) return kept;
    auto keyBytes = base::hex::decode(key);
    kept.account = base::UUID::fromText(account);
    kept.device = base::UUID::fromText(device);
    if (keyBytes) kept.key = AccountKey::fromBytes(*keyBytes);
    if (!kept.account || !kept.device || !kept.key) kept.account.reset();
    return kept;
  }
  bool found() const { return account.has_value(); }
};

// 10,000 records made and sent once: every later upload pass finds nothing owed, and the stat loop
// reads the same files. The store holds its records' folders by path, so they are made in the kept
// place itself; its ids are written last, so a folder a stopped run left without them is made anew.
struct RecordSyncBenchIdle {
  RecordSyncBenchKept kept = RecordSyncBenchKept::find();
  RecordSyncBenchAccount account{kept.found() ? *kept.account : base::UUID::random(),
                                 kept.found() ? *kept.key : AccountKey::make()};
  std::unique_ptr<RecordSyncBenchComputer> computer;
  bool reused = false;

  RecordSyncBenchIdle() {
    if (kept.found() && takeKept()) {
      reused = true;
      return;
    }
    make();
    if (!takeKept()) std::abort();
  }

  // The kept computer, when it owes nothing: its first pass reads every document once, as the
  // set-up's second pass did, and sends nothing.
  bool takeKept() {
    computer = std::make_unique<RecordSyncBenchComputer>(account, kept.folder, *kept.device);
    if (std::ssize(computer->documents()) == 2 * recordSyncIdleRecords &&
        computer->sentObjects() == 2 * recordSyncIdleRecords && computer->uploadPass().sent == 0)
      return true;
    computer.reset();
    return false;
  }

  void make() {
    std::error_code ignored;
    fs::remove_all(kept.folder, ignored);
    kept.device = base::UUID::random();
    computer = std::make_unique<RecordSyncBenchComputer>(account, kept.folder, *kept.device);
    for (int n = 0; n < recordSyncIdleRecords; ++n) computer->makeRecord(n);
    // Twenty thousand sends over HTTPS: a pass a request of which failed is followed by another,
    // which sends the rest.
    std::int64_t sent = 0;
    for (int pass = 0; pass < 5 && sent < 2 * recordSyncIdleRecords; ++pass)
      if (auto outcome = computer->tryUploadPass()) sent += outcome->sent;
    if (sent != 2 * recordSyncIdleRecords) std::abort();
    const auto ids =
        account.account.text() + "\n" + kept.device->text() + "\n" + base::hex::encode(account.key.bytes()) + "\n";
    if (!base::files::writeAtomically(RecordSyncBenchKept::idsFile(kept.folder), std::string_view(ids))) std::abort();
    computer.reset();
  }
};

void sendingNothingFromTenThousandSyncedRecords(benchmark::State& state) {
  RecordSyncBenchIdle idle;
  const auto paths = idle.computer->documents();
  if (paths.size() != 2 * recordSyncIdleRecords) return state.SkipWithError("the documents are not all there");
  std::int64_t bytes = 0;
  bench::runPaired(state, {[&] {
                     if (idle.computer->uploadPass().sent != 0) state.SkipWithError("an idle pass sent something");
                   }},
                   {[&] {
                     for (const auto& path : paths) {
                       struct stat facts {};
                       if (::stat(path.c_str(), &facts) != 0)
                         return state.SkipWithError("a document could not be stated");
                       bytes += facts.st_size;
                     }
                   }},
                   {.rounds = 7, .roundSeconds = 0.5, .goal = 1.5});
  benchmark::DoNotOptimize(bytes);
  state.counters["records"] = recordSyncIdleRecords;
  state.counters["keptFolder"] = idle.reused ? 1 : 0;
}
BENCHMARK(sendingNothingFromTenThousandSyncedRecords)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 100 records of another computer on the service: one page of 200 rows for a new computer.
struct RecordSyncBenchPage {
  RecordSyncBenchAccount account;
  RecordSyncBenchComputer maker{account};
  RecordSyncBenchPage() {
    for (int n = 0; n < recordSyncPageRecords; ++n) maker.makeRecord(n);
    if (maker.uploadPass().sent != 2 * recordSyncPageRecords) std::abort();
  }
};

std::size_t recordSyncBenchKeep(char* data, std::size_t size, std::size_t count, void* into) {
  static_cast<std::string*>(into)->append(data, size * count);
  return size * count;
}

// The page's work done plainly: the same objects fetched, deciphered, written and entered.
struct RecordSyncBenchPlainPage {
  struct Object {
    SyncObjectRow row;
    std::string url;
    std::string fileName;            // the document's name in its record's folder
    std::vector<std::string> lines;  // the transcript's turns; none for details
  };
  RecordSyncBenchPage& page;
  std::vector<Object> objects;
  CURL* handle = curl_easy_init();
  bench::PlainSeal cipher;
  std::unique_ptr<RecordSyncBenchComputer> receiver;
  std::string failure;

  explicit RecordSyncBenchPlainPage(RecordSyncBenchPage& of) : page(of) {
    std::map<base::UUID, fs::path> folders;  // each record's folder on the computer that made it
    for (const auto& entry : fs::directory_iterator(page.maker.data / "Recordings")) {
      auto details = marlowgate::VersionedFile::read(entry.path() / "details.json", FileKinds::recordingDetails());
      if (details) folders[details->record.id] = entry.path();
    }
    for (const auto& row : page.account.service->objects().objectRows("ada@example.com")) {
      auto object = page.account.service->objects().object(page.account.token, row.kind, row.objectID);
      if (!object || !object->downloadURL || !folders.contains(row.recordID)) {
        failure = "an object of the page has no address or record";
        return;
      }
      Object plain{row, *object->downloadURL, "details.json", {}};
      if (row.kind == SyncObjectKind::transcript) {
        plain.fileName = TranscriptStore::fileName;
        auto transcript =
            marlowgate::VersionedFile::read(folders[row.recordID] / TranscriptStore::fileName, FileKinds::transcript());
        if (!transcript) {
          failure = "a transcript of the page could not be read";
          return;
        }
        for (const auto& turn : transcript->record.turns) plain.lines.push_back(turn.text);
      }
      objects.push_back(std::move(plain));
    }
    if (objects.size() != std::size_t(2 * recordSyncPageRecords)) failure = "the page does not hold 200 objects";
    curl_easy_setopt(handle, CURLOPT_CAINFO, page.account.front.certificateFile().c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, recordSyncBenchKeep);
  }
  ~RecordSyncBenchPlainPage() { curl_easy_cleanup(handle); }

  std::string fetch(const std::string& url) {
    std::string body;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    long status = 0;
    if (curl_easy_perform(handle) != CURLE_OK ||
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
      body.clear();
    return body;
  }

  // AES-256-GCM over the body's bytes: what opening it costs.
  base::Bytes decipher(const std::string& body) {
    base::Bytes plain(body.size());
    if (!cipher.open(reinterpret_cast<const std::uint8_t*>(body.data()), body.size(), plain.data())) return {};
    return plain;
  }

  bool apply() {
    const auto folder = receiver->data / "Recordings";
    for (const auto& object : objects) {
      const auto body = fetch(object.url);
      if (body.empty()) return false;
      const auto plain = decipher(body);
      const auto recordFolder = folder / object.row.recordID.text();
      if (!base::files::makeFolders(recordFolder) ||
          !base::files::writeAtomically(recordFolder / object.fileName, base::ByteView(plain)))
        return false;
    }
    const auto written = receiver->store->transact([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto made = db.execute("CREATE VIRTUAL TABLE IF NOT EXISTS plainLines USING fts5(text)"); !made)
        return std::unexpected(made.error());
      const auto now = marlowgate::Timestamp::inLocalZone(std::chrono::system_clock::now()).text();
      for (const auto& object : objects) {
        const auto& row = object.row;
        auto done = db.run(
            "INSERT INTO syncObjects (id, createdAt, updatedAt, deviceID, kind, recordID, sentUpdatedAt, revision) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {std::string(base::toText(row.kind)) + "/" + row.objectID.text(), now, now, row.deviceID.text(),
             std::string(base::toText(row.kind)), row.recordID.text(), row.updatedAt, row.revision});
        if (!done) return std::unexpected(done.error());
        for (const auto& line : object.lines)
          if (auto entered = db.run("INSERT INTO plainLines (text) VALUES (?)", {line}); !entered)
            return std::unexpected(entered.error());
      }
      return false;
    });
    return written == RecordStore::Outcome::done;
  }
};

void applyingOnePageOfTwoHundredRows(benchmark::State& state) {
  RecordSyncBenchPage page;
  RecordSyncBenchPlainPage plain(page);
  if (!plain.failure.empty()) return state.SkipWithError(plain.failure.c_str());
  std::unique_ptr<RecordSyncBenchComputer> receiver;
  bench::runPaired(state,
                   {.step =
                        [&] {
                          if (receiver->downloadPass().received != 2 * recordSyncPageRecords)
                            state.SkipWithError("the page was not applied whole");
                        },
                    .prepare = [&] { receiver = std::make_unique<RecordSyncBenchComputer>(page.account); },
                    .tidy = [&] { receiver.reset(); }},
                   {.step =
                        [&] {
                          if (!plain.apply()) state.SkipWithError("the plain page could not be written");
                        },
                    .prepare = [&] { plain.receiver = std::make_unique<RecordSyncBenchComputer>(page.account); },
                    .tidy = [&] { plain.receiver.reset(); }},
                   {.rounds = 9, .roundSeconds = 0.5, .goal = 3});
  state.counters["rows"] = 2 * recordSyncPageRecords;
}
BENCHMARK(applyingOnePageOfTwoHundredRows)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
