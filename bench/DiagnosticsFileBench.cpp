// The diagnostics file of a library of 1,000 recordings (20 of them described in detail) beside
// reading the same recordings' details with DetailsStore alone, on the same folders in the same
// run (goal: at most 1.5x). The file's time is the scan of the folders, the builder and the text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "base/FileLocks.hpp"
#include "bench/RunFolder.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/DiagnosticsFile/DiagnosticsBuilder.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formatting/RecordingFolderName.hpp"
#include "core/Recordings/FolderAccess.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Settings/MemoryStore.hpp"

namespace {

using namespace tallowmere;
using Path = std::filesystem::path;

// An empty list adds no folders to the library root that the store is given, and whatever the
// store writes back is dropped.
class DiagnosticsBenchFolders final : public RecordingFolderList {
 public:
  std::vector<RecordingFolderBookmark> read() const override { return {}; }
  void write(const std::vector<RecordingFolderBookmark>&) override {}
};

// Drops every event, so the measured scan carries no cost of writing log lines.
class DiagnosticsBenchLog final : public RecordingStoreLog {
 public:
  void foldersUnreachable(std::int64_t) override {}
  void userIDMismatch(std::int64_t) override {}
  void scanned(const Scanned&) override {}
  void unreadable(marlowgate::FormatFailure, const std::optional<marlowgate::LocalDateTime>&) override {}
  void recovered(double) override {}
  void unstartedRemoved(const std::optional<marlowgate::LocalDateTime>&, bool) override {}
};

// Finished meetings an hour apart, each with both tracks, three attendees with a mark each and a
// screenshot, as a few years of meetings leave them.
struct DiagnosticsBenchLibrary {
  // The details are written under this id and the store is opened with it, so both sides name the
  // same user.
  base::UUID owner = base::UUID::random();
  Path root = bench::runFolder("tallowmere-diagnostics-bench");
  // Kept in the order of creation for the benchmark that reads details alone; the store is given
  // only the root.
  std::vector<Path> folders;

  explicit DiagnosticsBenchLibrary(int count) {
    const auto start = Timestamp{1'700'000'000'000, 3600};
    for (int i = 0; i < count; ++i) {
      RecordingDetails d;
      d.id = base::UUID::random();
      // An hour is 3,600,000 ms, so recording 1 starts at 1,700,003,600,000. The LL suffix makes
      // the product 64-bit: for i = 999 it is 3,596,400,000, more than a 32-bit int can hold.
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
        // The count of marks so far sets the time: 0, 1 and 2 earlier marks give 60, 120 and 180
        // seconds, well inside the 1,800 of the recording.
        d.addMark(attendee, 60.0 * static_cast<double>(d.marks.size() + 1), base::UUID::random(), d.startedAt);
      }
      RecordingDetails::Image shot;
      shot.id = base::UUID::random();
      shot.fileName = "shot.png";
      shot.createdAt = d.startedAt;
      // The size is only stated in the details; no picture file is written here.
      shot.bytes = 200'000;
      d.images.push_back(shot);
      // The number is 1 for each recording, so the start time is the only thing that can tell the
      // folder names apart.
      Path folder = root / RecordingFolderName::name(d.startedAt, 1);
      // Creates the last level only, so the root has to exist already.
      std::filesystem::create_directory(folder);
      (void)DetailsStore::write(d, folder, owner);
      // One byte per track: the files exist and are not empty, without the cost of writing half an
      // hour of audio a thousand times.
      for (const char* track : {"microphone.caf", "system.caf"}) std::ofstream(folder / track).put('\0');
      folders.push_back(folder);
    }
  }
};

const DiagnosticsBenchLibrary& diagnosticsBenchLibrary() {
  // Built on the first call, by whichever benchmark runs first, and then shared. Both benchmarks
  // ask for it before their timed loop, so the building is not measured.
  static const DiagnosticsBenchLibrary library(1000);
  return library;
}

void diagnosticsFileOf1000Recordings(benchmark::State& state) {
  const auto& library = diagnosticsBenchLibrary();
  RecordingStore store(library.root, std::make_shared<DiagnosticsBenchFolders>(), std::make_shared<NoFolderAccess>(),
                       std::make_shared<DiagnosticsBenchLog>(), library.owner,
                       std::make_shared<tallowmere::SystemClock>(), std::make_shared<base::FileLocks>());
  // The environment is made once, outside the timing; only the scan is replaced on each pass.
  DiagnosticsBuilder::State made{
      .environment = AppEnvironment::make(
          library.root / "data", std::make_shared<MemoryStore>(), std::make_shared<MemorySecretStore>(),
          std::make_shared<FixedMachine>(FixedMachine::Facts{}), AppInfo{"1.4", "140", "abc", false}, false)};
  for (auto _ : state) {
    // Scanned anew on every pass, so the walk through the folders counts in the time along with
    // the builder and the text.
    made.scan = store.scan(std::nullopt, false, ScanTrigger::request);
    const std::string text = DiagnosticsBuilder::make(made).text();
    // Using the size keeps the compiler from dropping the text as unused.
    benchmark::DoNotOptimize(text.size());
  }
  // Counts recordings, not passes: 5 passes give 5,000 items. The factor has to match the number
  // the library is built with.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000);
}
BENCHMARK(diagnosticsFileOf1000Recordings)->Unit(benchmark::kMillisecond);

// The baseline goes straight through the known folder paths, so its time holds no directory
// listing, only the reading of details.
void detailsOf1000RecordingsAlone(benchmark::State& state) {
  const auto& library = diagnosticsBenchLibrary();
  for (auto _ : state) {
    std::size_t read = 0;
    // A failed read adds 0 and the pass goes on; the sum is 1,000 when every folder could be read.
    for (const auto& folder : library.folders) read += DetailsStore::read(folder).has_value() ? 1 : 0;
    benchmark::DoNotOptimize(read);
  }
  // The same items per pass as the benchmark above, so the two rates compare directly.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000);
}
BENCHMARK(detailsOf1000RecordingsAlone)->Unit(benchmark::kMillisecond);

}  // namespace
