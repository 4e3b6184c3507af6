// A library as a person's year of meetings leaves it, written with the program's own writers: each
// record a 30-minute call with four attendees, the engine's result and a named transcript of about
// 500 turns. Measured: adopting it into a new store (the first launch), and the scan and
// reconciliation of a launch on the unchanged library (every launch after), with the people
// recurring (a team's weekly meeting) or spread (new people in every record).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "base/Clock.hpp"
#include "base/FileLocks.hpp"
#include "bench/RunFolder.hpp"
#include "bench/ScaleRecords.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Formatting/RecordingFolderName.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Store/Folders/Reconciler.hpp"
#include "core/Store/Folders/StoreFolders.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace {

using namespace tallowmere;
using Path = std::filesystem::path;
using Result = TranscriptionResult;

class ScaleBenchFolders final : public RecordingFolderList {
 public:
  std::vector<RecordingFolderBookmark> read() const override { return {}; }
  void write(const std::vector<RecordingFolderBookmark>&) override {}
};

class ScaleBenchScanLog final : public RecordingStoreLog {
 public:
  void foldersUnreachable(std::int64_t) override {}
  void userIDMismatch(std::int64_t) override {}
  void scanned(const Scanned&) override {}
  void unreadable(marlowgate::FormatFailure, const std::optional<marlowgate::LocalDateTime>&) override {}
  void recovered(double) override {}
  void unstartedRemoved(const std::optional<marlowgate::LocalDateTime>&, bool) override {}
};

class ScaleBenchStoreLog final : public StoreLog {
 public:
  void record(const StoreLogLine&) override {}
};

// What a launch works with: the folders' walker and the store beside them.
struct ScaleLibrary {
  base::UUID owner = base::UUID::random();
  base::SystemClock clock;
  OwnWrites ownWrites{clock};
  std::shared_ptr<base::FileLocks> locks = std::make_shared<base::FileLocks>();
  std::shared_ptr<TranscriptStore> transcripts = std::make_shared<TranscriptStore>(ownWrites, clock, *locks);
  Path root;
  int count;

  ScaleLibrary(int records, bool recurring)
      : root(bench::runFolder("tallowmere-library-scale-bench") /
             ((recurring ? "recurring-" : "spread-") + std::to_string(records))),
        count(records) {
    std::filesystem::create_directories(root / "Recordings");
    for (int n = 0; n < records; ++n)
      bench::writeScaleRecord(root / "Recordings", n, recurring, owner, *locks, *transcripts);
  }

  std::unique_ptr<RecordingStore> walker() const {
    return std::make_unique<RecordingStore>(root / "Recordings", std::make_shared<ScaleBenchFolders>(),
                                            std::make_shared<NoFolderAccess>(), std::make_shared<ScaleBenchScanLog>(),
                                            owner, std::make_shared<tallowmere::SystemClock>(), locks,
                                            RecordingStore::TranscriptReaders::over(transcripts));
  }

  std::shared_ptr<RecordStore> openStore(const Path& file) const {
    auto opening =
        RecordStore::open(file, owner, std::make_shared<ScaleBenchStoreLog>(), std::make_shared<base::SystemClock>());
    if (auto* ready = std::get_if<RecordStore::Ready>(&opening)) return ready->store;
    return nullptr;
  }

  // One launch: the walk (told what the store knows) and the reconciliation with its index work.
  Reconciler::Outcome launch(const std::shared_ptr<RecordStore>& store) const {
    auto folders = walker();
    folders->setKnownFolders([&] { return store->folders().settledFolderStamps(false); });
    const auto scan = folders->scan(std::nullopt, false, ScanTrigger::launch);
    Reconciler reconciler(store, std::make_shared<ScaleBenchStoreLog>(), std::make_shared<base::SystemClock>(),
                          *transcripts);
    const auto outcome = reconciler.reconcile(scan, std::nullopt, "Me", false);
    store->waitForWrites();
    return outcome;
  }
};

const ScaleLibrary& scaleLibrary(int records, bool recurring) {
  static std::map<std::pair<int, bool>, std::unique_ptr<ScaleLibrary>> made;
  auto& entry = made[{records, recurring}];
  if (!entry) entry = std::make_unique<ScaleLibrary>(records, recurring);
  return *entry;
}

double residentMegabytes() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The first launch: every folder read, every record adopted into a new store.
void adoptLibrary(benchmark::State& state) {
  const bool recurring = state.range(1) == 1;
  const auto& library = scaleLibrary(static_cast<int>(state.range(0)), recurring);
  std::int64_t storeBytes = 0;
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto file = library.root / ("adopted-" + std::to_string(run++) + ".sqlite");
    auto store = library.openStore(file);
    state.ResumeTiming();
    const auto outcome = library.launch(store);
    state.PauseTiming();
    if (outcome.adopted != library.count) state.SkipWithError("not every record was adopted");
    store.reset();
    storeBytes = static_cast<std::int64_t>(std::filesystem::file_size(file));
    std::filesystem::remove(file);
    state.ResumeTiming();
  }
  state.counters["storeKBPerRecord"] = double(storeBytes) / 1024.0 / double(library.count);
  state.counters["residentMB"] = residentMegabytes();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * library.count);
}
BENCHMARK(adoptLibrary)
    ->ArgsProduct({{250, 500, 1000}, {1, 0}})
    ->ArgNames({"records", "recurring"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Every launch after: the library is as the store last saw it.
void relaunchUnchangedLibrary(benchmark::State& state) {
  const auto& library = scaleLibrary(static_cast<int>(state.range(0)), true);
  const auto file = library.root / "relaunched.sqlite";
  if (auto first = library.openStore(file)) library.launch(first);
  for (auto _ : state) {
    malloc_trim(0);
    auto store = library.openStore(file);
    const auto outcome = library.launch(store);
    if (outcome.adopted != 0 || outcome.refreshed != 0) state.SkipWithError("the unchanged library was read again");
  }
  state.counters["residentMB"] = residentMegabytes();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * library.count);
  std::filesystem::remove(file);
}
BENCHMARK(relaunchUnchangedLibrary)->Arg(250)->Arg(1000)->ArgName("records")->Unit(benchmark::kMillisecond);

}  // namespace
