// Writes a library of generated records into a data folder, as the program keeps it: the records
// under "Recordings", each one a 30-minute call with the engine's result and a named transcript
// (bench/ScaleRecords.hpp). The real program is then started on that data folder to measure its
// launch and memory (bench/tools/program-at-scale.sh, program-first-launch.sh).
//
//   library_folders DATA_FOLDER RECORDS [recurring|spread] [plain|realistic] [OPTION...]
//
// The words are the 24 plain ones of the benchmarks, or a realistic vocabulary of 1,728 words
// drawn by Zipf's law ("the" the commonest), different from record to record: what a store's
// size and its word index meet in use. The tracks are one byte each: a launch never reads them.
// Options:
//   --screenshots-every N   every Nth record also has two screenshots (1440×900 PNG files in its
//                           "images" folder, named in its details), as a screen recorder leaves
//   --lines FILE            writes every transcript line to FILE as well, one a line (record
//                           number, start in seconds, voice, text; tab-separated): what a plain
//                           SQLite load of the same lines reads (the first launch's anchor)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/Clock.hpp"
#include "base/FileLocks.hpp"
#include "base/UUID.hpp"
#include "bench/ScaleRecords.hpp"
#include "bench/ScaleScreenshots.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace {

struct FolderOptions {
  long screenshotsEvery = 0;
  std::string linesFile;
};

bool readOptions(int argc, char** argv, int from, FolderOptions& options) {
  for (int i = from; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return false;
    if (option == "--screenshots-every") {
      char* end = nullptr;
      options.screenshotsEvery = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || options.screenshotsEvery < 1) return false;
    } else if (option == "--lines") {
      options.linesFile = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

// The lines of record n as the engine's result holds them: the same words the program indexes.
void writeLines(std::ofstream& out, long n, bench::Vocabulary words) {
  const marlowgate::Timestamp start{1'700'000'000'000 + n * 86'400'000LL, 3600};
  const auto result = bench::scaleResult(base::UUID::random(), start, words, static_cast<std::size_t>(n));
  for (const auto& track : result.tracks)
    for (const auto& part : track.parts)
      for (const auto& segment : part.segments)
        out << n << '\t' << segment.start.value << '\t' << segment.rawLabel << '\t' << segment.text << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  int positional = 1;
  while (positional < argc && std::string(argv[positional]).rfind("--", 0) != 0) ++positional;
  FolderOptions options;
  if (positional < 3 || positional > 5 || !readOptions(argc, argv, positional, options)) {
    std::fputs(
        "usage: library_folders DATA_FOLDER RECORDS [recurring|spread] [plain|realistic] [--screenshots-every N] "
        "[--lines FILE]\n",
        stderr);
    return 2;
  }
  const std::filesystem::path recordings = std::filesystem::path(argv[1]) / "Recordings";
  char* end = nullptr;
  const long records = std::strtol(argv[2], &end, 10);
  if (*end != '\0' || records < 0 || records > 1'000'000) {
    std::fputs("library_folders: RECORDS is a count from 0 to 1000000\n", stderr);
    return 2;
  }
  const std::string people = positional >= 4 ? argv[3] : "recurring";
  const std::string vocabulary = positional == 5 ? argv[4] : "plain";
  if (vocabulary != "plain" && vocabulary != "realistic") {
    std::fputs("library_folders: the words are \"plain\" or \"realistic\"\n", stderr);
    return 2;
  }
  const auto words = vocabulary == "realistic" ? bench::Vocabulary::realistic : bench::Vocabulary::plain;
  if (people != "recurring" && people != "spread") {
    std::fputs("library_folders: the people are \"recurring\" or \"spread\"\n", stderr);
    return 2;
  }

  std::error_code error;
  std::filesystem::create_directories(recordings, error);
  if (error) {
    std::fprintf(stderr, "library_folders: cannot make %s\n", recordings.c_str());
    return 1;
  }
  std::ofstream lines;
  if (!options.linesFile.empty()) {
    lines.open(options.linesFile);
    if (!lines) {
      std::fprintf(stderr, "library_folders: cannot write %s\n", options.linesFile.c_str());
      return 1;
    }
  }
  // The program reads records of another user too (it only logs the difference).
  const auto owner = base::UUID::random();
  base::SystemClock clock;
  tallowmere::OwnWrites ownWrites{clock};
  base::FileLocks locks;
  const tallowmere::TranscriptStore transcripts(ownWrites, clock, locks);
  long screenshots = 0;
  for (long n = 0; n < records; ++n) {
    const auto folder = bench::writeScaleRecord(recordings, static_cast<int>(n), people == "recurring", owner, locks,
                                                transcripts, words);
    if (options.screenshotsEvery > 0 && n % options.screenshotsEvery == options.screenshotsEvery - 1) {
      if (!bench::addScreenshots(folder, owner, 2, static_cast<std::uint64_t>(n))) {
        std::fprintf(stderr, "library_folders: cannot add screenshots to %s\n", folder.c_str());
        return 1;
      }
      ++screenshots;
    }
    if (lines.is_open()) writeLines(lines, n, words);
  }
  std::printf("%ld records in %s, %ld with two screenshots\n", records, recordings.c_str(), screenshots);
  return lines.is_open() && !lines.flush() ? 1 : 0;
}
