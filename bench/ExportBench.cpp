#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "base/FileLocks.hpp"
#include "bench/RunFolder.hpp"
#include "core/Export/ExportLibrary.hpp"
#include "core/Export/WholeExport.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Transcript/TranscriptStore.hpp"

// Exporting a library of ten ten-minute records with their recordings, beside `cp -r` of the
// same record folders: how much the export's own work (reading the documents, rendering the
// Markdown, staging each record and the manifest) adds to the copying of the bytes.
namespace {

namespace fs = std::filesystem;
using namespace tallowmere;

constexpr int recordCount = 10;
constexpr double recordSeconds = 600;
// Each record holds two mono 16-bit tracks at 48 kHz, as the recorder writes them.
constexpr std::int64_t trackBytes = std::int64_t(recordSeconds) * 48'000 * 2;

base::UUID numbered(int n) { return base::UUID::nameBased(base::UUID{}, "bench record " + std::to_string(n)); }

// The records on disk and their rows; holds cost nothing here.
class BenchLibrary final : public ExportLibrary {
 public:
  explicit BenchLibrary(const TranscriptStore& transcripts) : transcripts_(transcripts) {}
  std::vector<RecordRow> rows;
  std::vector<RecordRow> records() override { return rows; }
  std::optional<RecordRow> record(const base::UUID& id) override {
    for (const RecordRow& row : rows)
      if (row.id == id) return row;
    return std::nullopt;
  }
  std::vector<RecordingFileRow> recordingFiles(const base::UUID&) override { return {}; }
  RecordingStore::FolderAccessHold holdAccess(const fs::path&) override { return {}; }
  const TranscriptStore& transcripts() const override { return transcripts_; }

 private:
  const TranscriptStore& transcripts_;
};

void writeTrack(const fs::path& file, int seed) {
  // Not zeros: a copier may skip runs of zeros as holes, which real audio never is.
  std::string block(1 << 20, '\0');
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = char((i * 131 + std::size_t(seed) * 17) & 0xff);
  std::ofstream out(file, std::ios::binary);
  for (std::int64_t left = trackBytes; left > 0; left -= std::int64_t(block.size()))
    out.write(block.data(), std::streamsize(std::min<std::int64_t>(left, std::int64_t(block.size()))));
}

// A ten-minute meeting of three voices: a turn every five seconds.
Transcript meetingTranscript() {
  Transcript transcript;
  for (int v = 1; v <= 3; ++v) {
    Transcript::Voice voice;
    voice.id = base::UUID::nameBased(base::UUID{}, "voice " + std::to_string(v));
    voice.number = v;
    voice.isUser = v == 1;
    transcript.voices.push_back(voice);
  }
  for (int t = 0; t * 5 < int(recordSeconds); ++t)
    transcript.turns.push_back(
        {transcript.voices[std::size_t(t % 3)].id, marlowgate::Seconds(t * 5.0), marlowgate::Seconds(t * 5.0 + 4.5),
         "We went through the release plan and agreed to ship after the tests pass, turn " + std::to_string(t) + "."});
  return transcript;
}

// Made once per run: 10 record folders of about 115 MB each under the run's own folder.
struct Library {
  base::ManualClock clock;
  OwnWrites ownWrites{clock};
  base::FileLocks locks;
  TranscriptStore transcripts{ownWrites, clock, locks};
  std::shared_ptr<BenchLibrary> library = std::make_shared<BenchLibrary>(transcripts);
  fs::path root = bench::runFolder("export-bench");
  fs::path recordings = root / "Recordings";
  std::int64_t bytes = 0;

  Library() {
    const base::UUID userID = numbered(-1);
    const Transcript transcript = meetingTranscript();
    for (int n = 0; n < recordCount; ++n) {
      RecordRow row;
      row.id = numbered(n);
      row.title = "Weekly planning " + std::to_string(n);
      row.startedAt = marlowgate::Timestamp{1'770'000'000'000 + n * 86'400'000LL, 3600};
      row.length = recordSeconds;
      row.state = RecordRow::State::named;
      row.folderPath = (recordings / ("2026-02-0" + std::to_string(n) + " Weekly planning")).string();
      fs::create_directories(row.folder());
      RecordingDetails details;
      details.id = row.id;
      details.title = row.title;
      details.startedAt = row.startedAt;
      details.length = marlowgate::Seconds(recordSeconds);
      if (!DetailsStore::write(details, row.folder(), userID) || !transcripts.write(transcript, row.folder(), userID))
        std::abort();  // nothing to measure
      for (RecordingDetails::Source source : details.audioSources())
        writeTrack(row.folder() / trackFileName(source), n);
      library->rows.push_back(row);
    }
    for (const auto& entry : fs::recursive_directory_iterator(recordings))
      if (entry.is_regular_file()) bytes += std::int64_t(entry.file_size());
  }
  static Library& shared() {
    static Library made;
    return made;
  }
};

// A destination that does not exist yet; the one of the iteration before is removed untimed.
fs::path freshDestination(benchmark::State& state, const Library& library, const char* name) {
  const fs::path into = library.root / name;
  state.PauseTiming();
  fs::remove_all(into);
  state.ResumeTiming();
  return into;
}

void exportWholeLibraryWithRecordings(benchmark::State& state) {
  Library& library = Library::shared();
  for (auto _ : state) {
    const fs::path into = freshDestination(state, library, "export");
    WholeExport exporting(library.library, WholeExport::Settings{"Sam", numbered(-1), "bench", std::nullopt}, nullptr,
                          [] { return std::chrono::system_clock::now(); });
    const WholeExportOutcome outcome = exporting.run(
        into, true, nullptr, [](std::int64_t) {}, std::nullopt, [](const WholeExportProgress&) {});
    const auto* finished = std::get_if<WholeExportOutcome::Finished>(&outcome.value);
    if (!finished || finished->written != recordCount) {
      state.SkipWithError("the export did not write every record");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * library.bytes);
  state.counters["libraryMB"] = double(library.bytes) / 1e6;
}
BENCHMARK(exportWholeLibraryWithRecordings)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void copySameFoldersWithCp(benchmark::State& state) {
  Library& library = Library::shared();
  for (auto _ : state) {
    const fs::path into = freshDestination(state, library, "copy");
    const std::string command = "cp -r '" + library.recordings.string() + "' '" + into.string() + "'";
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("cp failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * library.bytes);
  state.counters["libraryMB"] = double(library.bytes) / 1e6;
}
BENCHMARK(copySameFoldersWithCp)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
