// Record sync through tallowmere-service beside the same through the service double, both on
// loopback HTTPS through the program's own client and its record sync engine, taking turns in one
// run: 1,000 records (each a finished 30-minute call with its details and a transcript of about
// 500 turns) that one computer sent, synced whole to a new second computer (goal: within 1.5x of
// the double). The service keeps everything in its SQLite store and its folder of bodies, as the
// program does; the double keeps it in memory. Beside it, for what bounds a first computer: the
// same 1,000 records sent by their computer, once to each (the service commits every write to the
// disk before it answers; the double writes nothing).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "base/Clock.hpp"
#include "base/FileLocks.hpp"
#include "base/Files.hpp"
#include "bench/DoubleBenchSignUp.hpp"
#include "bench/KeptServiceOnLoopback.hpp"
#include "bench/PairedRounds.hpp"
#include "bench/ScaleRecords.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Recordings/SystemTrash.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/StoreLog.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/SystemLog.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"

namespace {

using namespace tallowmere;
namespace fs = std::filesystem;

constexpr int serviceSyncRecords = 1'000;

class ServiceSyncBenchStoreLog final : public StoreLog {
 public:
  void record(const StoreLogLine&) override {}
};

class ServiceSyncBenchSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// One account on a server, reached through the program's client.
struct ServiceSyncBenchAccount {
  std::shared_ptr<base::SystemClock> clock = std::make_shared<base::SystemClock>();
  std::shared_ptr<HttpsServiceClient> client;
  base::UUID account = base::UUID::random();
  AccountKey key = AccountKey::make();
  std::string token;

  ServiceSyncBenchAccount(ServiceRules& rules, std::shared_ptr<HttpsServiceClient> reaching)
      : client(std::move(reaching)), token(bench::signUpOnTheDouble(rules, "ada@example.com", account)) {}
};

std::shared_ptr<HttpsServiceClient> serviceSyncBenchClientOf(const platform::DoubleFront& front) {
  platform::CurlServiceTransport::Settings trusting;
  trusting.certificateAuthorities = front.certificateFile();
  return std::make_shared<HttpsServiceClient>(*ServiceEnvironment::configured(front.address()), "1", "1",
                                              std::make_shared<platform::CurlServiceTransport>(trusting));
}

// A computer of the account: a data folder of its own, its store and the record sync engine.
struct ServiceSyncBenchComputer {
  ServiceSyncBenchAccount& account;
  fs::path data;
  base::UUID device = base::UUID::random();
  std::shared_ptr<OwnWrites> ownWrites;
  base::FileLocks locks;
  std::shared_ptr<RecordStore> store;
  std::shared_ptr<TranscriptStore> transcripts;
  std::shared_ptr<RecordFileApplier> applier;
  std::unique_ptr<SyncEngine> engine;

  explicit ServiceSyncBenchComputer(ServiceSyncBenchAccount& of) : account(of) {
    char pattern[] = "/tmp/tallowmere-servicesync-XXXXXX";
    data = ::mkdtemp(pattern);
    ownWrites = std::make_shared<OwnWrites>(*account.clock);
    auto opening =
        RecordStore::open(data / "store.sqlite", device, std::make_shared<ServiceSyncBenchStoreLog>(), account.clock);
    if (!std::holds_alternative<RecordStore::Ready>(opening)) std::abort();
    store = std::get<RecordStore::Ready>(opening).store;
    transcripts = std::make_shared<TranscriptStore>(*ownWrites, *account.clock, locks);
    applier = std::make_shared<RecordFileApplier>(store, *ownWrites, account.clock, *transcripts);
    engine = std::make_unique<SyncEngine>(setup());
  }
  ~ServiceSyncBenchComputer() {
    engine.reset();
    applier.reset();
    store.reset();
    std::error_code ignored;
    fs::remove_all(data, ignored);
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
        [](const marlowgate::LogLine&) {}, std::make_shared<ServiceSyncBenchSystemLog>());
    setup.clock = account.clock;
    setup.ownWrites = ownWrites;
    setup.transcripts = transcripts;
    setup.applier = applier;
    return setup;
  }

  // Record n as a finished recording leaves it: its details and a completed transcript.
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
    auto transcript =
        TranscriptStore::make(bench::scaleResult(details.id, details.startedAt), std::nullopt, details.updatedAt);
    if (!transcripts->write(transcript, folder, device)) std::abort();
    applier->applyFileWritten({RecordFileApplier::FileChange::TranscriptFile{transcript, folder}}, std::nullopt);
  }

  // Passes until the computer has sent (or received) `objects`; none when a pass fails or a pass
  // moves nothing before then.
  std::optional<std::int64_t> passUntil(std::int64_t objects, bool sending) {
    std::int64_t moved = 0;
    while (moved < objects) {
      auto outcome = engine->onQueue([&]() -> std::optional<SyncPassOutcome> {
        engine->beginExchange();
        SyncPassOutcome outcome;
        if (!(sending ? engine->uploadPass(outcome) : engine->downloadPass(outcome))) return std::nullopt;
        return outcome;
      });
      if (!outcome) return std::nullopt;
      const auto now = sending ? outcome->sent : outcome->received;
      if (now == 0) return std::nullopt;
      moved += now;
    }
    return moved;
  }
};

// A server's side: the account, and the 1,000 records its first computer sent there.
struct ServiceSyncBenchSide {
  ServiceSyncBenchAccount account;
  std::unique_ptr<ServiceSyncBenchComputer> maker = std::make_unique<ServiceSyncBenchComputer>(account);
  std::unique_ptr<ServiceSyncBenchComputer> receiver;
  double sendingSeconds = 0;

  ServiceSyncBenchSide(ServiceRules& rules, std::shared_ptr<HttpsServiceClient> client)
      : account(rules, std::move(client)) {
    for (int n = 0; n < serviceSyncRecords; ++n) maker->makeRecord(n);
    const auto began = std::chrono::steady_clock::now();
    if (maker->passUntil(2 * serviceSyncRecords, true) != 2 * serviceSyncRecords) std::abort();
    sendingSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  }

  bench::PairedSide receiving(benchmark::State& state) {
    return {.step =
                [this, &state] {
                  if (receiver->passUntil(2 * serviceSyncRecords, false) != 2 * serviceSyncRecords)
                    state.SkipWithError("the second computer did not receive every record");
                },
            .prepare = [this] { receiver = std::make_unique<ServiceSyncBenchComputer>(account); },
            .tidy = [this] { receiver.reset(); }};
  }
};

void syncingAThousandRecordsThroughTheService(benchmark::State& state) {
  bench::KeptServiceOnLoopback service;
  ServiceSyncBenchSide kept(service.rules(), service.client());
  auto doubleRules = std::make_shared<FakeService>([] { return std::chrono::system_clock::now(); });
  platform::DoubleFront front{doubleRules};
  ServiceSyncBenchSide inMemory(*doubleRules, serviceSyncBenchClientOf(front));
  bench::runPaired(state, kept.receiving(state), inMemory.receiving(state),
                   {.rounds = 3, .roundSeconds = 0.1, .goal = 1.5});
  state.counters["records"] = serviceSyncRecords;
  state.counters["sendingSecondsService"] = kept.sendingSeconds;
  state.counters["sendingSecondsDouble"] = inMemory.sendingSeconds;
  state.counters["sendingRatio"] = kept.sendingSeconds / inMemory.sendingSeconds;
}
BENCHMARK(syncingAThousandRecordsThroughTheService)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
