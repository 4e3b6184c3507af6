#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/Clock.hpp"
#include "bench/RunFolder.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formatting/RecordingFolderName.hpp"
#include "core/Recordings/RecordingStore.hpp"

namespace {

using namespace tallowmere;
using Path = std::filesystem::path;

class NoFolders final : public RecordingFolderList {
 public:
  std::vector<RecordingFolderBookmark> read() const override { return {}; }
  void write(const std::vector<RecordingFolderBookmark>&) override {}
};

class ScanQuietLog final : public RecordingStoreLog {
 public:
  void foldersUnreachable(std::int64_t) override {}
  void userIDMismatch(std::int64_t) override {}
  void scanned(const Scanned&) override {}
  void unreadable(marlowgate::FormatFailure, const std::optional<marlowgate::LocalDateTime>&) override {}
  void recovered(double) override {}
  void unstartedRemoved(const std::optional<marlowgate::LocalDateTime>&, bool) override {}
};

// A library of finished recordings, one hour apart, each with three attendees, a few marks and
// both tracks, as a year of daily meetings leaves it (ten thousand of them).
Path makeLibrary(int count, const base::UUID& owner) {
  Path root = bench::runFolder("tallowmere-scan-bench");
  // The first record's start; record i starts i hours later, so the LL matters: 9,999 × 3,600,000
  // ms is far beyond a 32-bit int.
  auto start = Timestamp{1'700'000'000'000, 3600};
  for (int i = 0; i < count; ++i) {
    RecordingDetails d;
    d.id = base::UUID::random();
    d.createdAt = d.updatedAt = d.startedAt = Timestamp{start.millisecondsSince1970 + i * 3'600'000LL, 3600};
    d.state = RecordingDetails::State::finished;
    d.endReason = RecordingDetails::EndReason::finished;
    d.length = Seconds(1800);
    d.title = "Weekly planning " + std::to_string(i);
    d.sourcesAtStart = {RecordingDetails::Source::microphone, RecordingDetails::Source::system};
    for (auto source : d.sourcesAtStart) {
      RecordingDetails::Track track;
      track.source = source;
      track.sampleRate = 48'000;
      track.length = Seconds(1800);
      track.devices = {{Seconds(0), RecordingDetails::Device::Kind::builtIn, std::nullopt}};
      d.tracks.push_back(track);
    }
    for (const char* name : {"Anna Lind", "Ben Okafor", "Cleo Marchetti"}) {
      auto attendee = d.addAttendee(name, base::UUID::random(), d.startedAt);
      // The position follows from the marks already held, so the first mark sits at 60.
      d.addMark(attendee, 60.0 * static_cast<double>(d.marks.size() + 1), base::UUID::random(), d.startedAt);
    }
    Path folder = root / RecordingFolderName::name(d.startedAt, 1);
    // Makes one level only and throws if the parent is missing, so `root` has to exist by now.
    std::filesystem::create_directory(folder);
    (void)DetailsStore::write(d, folder, owner);
    // Each track is a single zero byte: the half hour of sound exists only in the details'
    // lengths, which keeps the library small on disk.
    for (const char* track : {"microphone.caf", "system.caf"}) std::ofstream(folder / track).put('\0');
  }
  return root;
}

// Made once, removed when the program ends.
struct ScanLibrary {
  // Must stay declared before `root`: members are initialised in declaration order, and
  // makeLibrary writes every record with this owner.
  base::UUID owner = base::UUID::random();
  Path root;
  explicit ScanLibrary(int count) : root(makeLibrary(count, owner)) {}
  ~ScanLibrary() { std::filesystem::remove_all(root); }
};

void scanTenThousandRecordFolders(benchmark::State& state) {
  // Built on the first call and reused by later ones, so the first call's count decides the size;
  // a second Arg would still scan the first library.
  static const ScanLibrary library(static_cast<int>(state.range(0)));
  RecordingStore store(library.root, std::make_shared<NoFolders>(), std::make_shared<NoFolderAccess>(),
                       std::make_shared<ScanQuietLog>(), library.owner, std::make_shared<tallowmere::SystemClock>(),
                       std::make_shared<base::FileLocks>());
  for (auto _ : state) {
    auto scan = store.scan(std::nullopt, false, ScanTrigger::request);
    benchmark::DoNotOptimize(scan.recordings.size());
  }
  // Counts folders, not scans: 3 iterations over 10,000 folders give 30,000 items, so the reported
  // rate is folders per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(scanTenThousandRecordFolders)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
