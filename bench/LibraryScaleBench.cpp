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
#include "core/Capture/SessionClock.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Formatting/RecordingFolderName.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Store/Reconciler.hpp"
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

const char* const scaleWords[] = {"we",    "should", "ship",   "the",   "release", "on",     "friday",  "after",
                                  "tests", "pass",   "budget", "plan",  "review",  "design", "meeting", "next",
                                  "week",  "client", "call",   "notes", "agree",   "with",   "that",    "point"};

std::string scaleSentence(std::size_t seed) {
  std::string text;
  for (std::size_t w = 0; w < 12; ++w) {
    if (!text.empty()) text += ' ';
    text += scaleWords[(seed * 7 + w * 13 + w * seed) % std::size(scaleWords)];
  }
  return text + ".";
}

std::vector<std::string> scaleAttendees(int n, bool recurring) {
  if (recurring) return {"Anna Lind", "Ben Okafor", "Cleo Marchetti", "Dev Raman"};
  std::vector<std::string> names;
  for (int i = 1; i <= 4; ++i) names.push_back("Guest " + std::to_string(n) + "-" + std::to_string(i));
  return names;
}

// The engine's finished result of a 30-minute call in three 600-second parts: the person on the
// microphone, two far voices on the system track.
Result scaleResult(const base::UUID& recordID, const Timestamp& at) {
  Result r;
  r.id = base::UUID::random();
  r.createdAt = r.updatedAt = r.startedAt = at;
  r.recordingID = recordID;
  r.model = "speech-model";
  r.state = Result::State::complete;
  Result::Track mic{RecordingSource::microphone, 48000, Seconds(600), {}};
  Result::Track sys{RecordingSource::system, 48000, Seconds(600), {}};
  Result::Voice me{base::UUID::random(), at, at, RecordingSource::microphone, Result::Place::inTheRoom,
                   true,                 std::nullopt, Seconds(), std::nullopt, {}};
  Result::Voice far1 = me, far2 = me;
  far1.id = base::UUID::random();
  far2.id = base::UUID::random();
  far1.isUser = far2.isUser = false;
  far1.source = far2.source = RecordingSource::system;
  for (int p = 0; p < 3; ++p) {
    Result::Part micPart{p, Seconds(p * 600.0), Seconds(600), Result::PartState::done, {}, {}, 0, {"A"}, {}, {}, {}, {},
                         1};
    Result::Part sysPart = micPart;
    sysPart.rawLabels = {"A", "B"};
    for (int i = 0; i < 83; ++i) {
      const double t = p * 600.0 + i * 7.2;
      const auto seed = static_cast<std::size_t>(p * 100 + i);
      sysPart.segments.push_back({Seconds(t), Seconds(t + 3), scaleSentence(seed), i % 2 ? "B" : "A", std::nullopt});
      micPart.segments.push_back({Seconds(t + 3.6), Seconds(t + 6.6), scaleSentence(seed * 31 + 5), "A", std::nullopt});
    }
    mic.parts.push_back(std::move(micPart));
    sys.parts.push_back(std::move(sysPart));
    me.members.push_back({p, "A"});
    far1.members.push_back({p, "A"});
    far2.members.push_back({p, "B"});
  }
  r.tracks = {std::move(mic), std::move(sys)};
  r.voices = {me, far1, far2};
  return r;
}

void writeScaleRecord(const Path& root, int n, bool recurring, const base::UUID& owner, base::FileLocks& locks,
                      const TranscriptStore& transcripts) {
  const Timestamp start{1'700'000'000'000 + n * 86'400'000LL, 3600};
  RecordingDetails d;
  d.id = base::UUID::random();
  d.createdAt = d.updatedAt = d.startedAt = start;
  d.state = RecordingDetails::State::finished;
  d.endReason = RecordingDetails::EndReason::finished;
  d.length = Seconds(1800);
  d.title = "Weekly planning " + std::to_string(n);
  d.sourcesAtStart = {RecordingDetails::Source::microphone, RecordingDetails::Source::system};
  for (auto source : d.sourcesAtStart) {
    RecordingDetails::Track track;
    track.source = source;
    track.sampleRate = 48'000;
    track.length = Seconds(1800);
    d.tracks.push_back(track);
  }
  const auto names = scaleAttendees(n, recurring);
  for (const auto& name : names) d.addAttendee(name, base::UUID::random(), start);
  const Path folder = root / RecordingFolderName::name(start, 1);
  std::filesystem::create_directory(folder);
  (void)DetailsStore::write(d, folder, owner);
  for (const char* track : {"microphone.caf", "system.caf"}) std::ofstream(folder / track).put('\0');

  const auto result = scaleResult(d.id, start);
  ResultStore results(locks, folder, owner, {});
  (void)results.write(result);
  auto transcript = TranscriptStore::make(result, std::nullopt, start);
  // The person's own voice under their name, the far voices named after the first two attendees.
  for (std::size_t v = 0; v < 3; ++v)
    transcript.names.push_back({base::UUID::random(), start, start, std::nullopt, result.voices[v].id,
                                v == 0 ? std::string("Me") : names[v - 1], false, std::nullopt});
  (void)transcripts.write(transcript, folder, owner);
}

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
      : root(bench::runFolder("tallowmere-library-scale-bench") / ((recurring ? "recurring-" : "spread-") +
                                                                  std::to_string(records))),
        count(records) {
    std::filesystem::create_directories(root / "Recordings");
    for (int n = 0; n < records; ++n)
      writeScaleRecord(root / "Recordings", n, recurring, owner, *locks, *transcripts);
  }

  std::unique_ptr<RecordingStore> walker() const {
    return std::make_unique<RecordingStore>(root / "Recordings", std::make_shared<ScaleBenchFolders>(),
                                            std::make_shared<NoFolderAccess>(), std::make_shared<ScaleBenchScanLog>(),
                                            owner, std::make_shared<tallowmere::SystemClock>(), locks,
                                            RecordingStore::TranscriptReaders::over(transcripts));
  }

  std::shared_ptr<RecordStore> openStore(const Path& file) const {
    auto opening = RecordStore::open(file, owner, std::make_shared<ScaleBenchStoreLog>(),
                                     std::make_shared<base::SystemClock>());
    if (auto* ready = std::get_if<RecordStore::Ready>(&opening)) return ready->store;
    return nullptr;
  }

  // One launch: the walk (told what the store knows) and the reconciliation with its index work.
  Reconciler::Outcome launch(const std::shared_ptr<RecordStore>& store) const {
    auto folders = walker();
    folders->setKnownFolders([&] { return store->settledFolderStamps(false); });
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
