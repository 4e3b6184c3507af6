// Writes a library of generated records into a data folder, as the program keeps it: the records
// under "Recordings", each one a 30-minute call with the engine's result and a named transcript
// (bench/ScaleRecords.hpp). The real program is then started on that data folder to measure its
// launch and memory (bench/tools/program-at-scale.sh).
//
//   library_folders DATA_FOLDER RECORDS [recurring|spread] [plain|realistic]
//
// The words are the 24 plain ones of the benchmarks, or a realistic vocabulary of 1,728 words
// that differ from record to record (what a store's size and its word index meet in use).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/Clock.hpp"
#include "base/FileLocks.hpp"
#include "base/UUID.hpp"
#include "bench/ScaleRecords.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Transcript/TranscriptStore.hpp"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fputs("usage: library_folders DATA_FOLDER RECORDS [recurring|spread] [plain|realistic]\n", stderr);
    return 2;
  }
  const std::filesystem::path recordings = std::filesystem::path(argv[1]) / "Recordings";
  char* end = nullptr;
  const long records = std::strtol(argv[2], &end, 10);
  if (*end != '\0' || records < 0 || records > 1'000'000) {
    std::fputs("library_folders: RECORDS is a count from 0 to 1000000\n", stderr);
    return 2;
  }
  const std::string people = argc >= 4 ? argv[3] : "recurring";
  const std::string vocabulary = argc == 5 ? argv[4] : "plain";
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
  // The program reads records of another user too (it only logs the difference).
  const auto owner = base::UUID::random();
  base::SystemClock clock;
  tallowmere::OwnWrites ownWrites{clock};
  base::FileLocks locks;
  const tallowmere::TranscriptStore transcripts(ownWrites, clock, locks);
  for (long n = 0; n < records; ++n)
    bench::writeScaleRecord(recordings, static_cast<int>(n), people == "recurring", owner, locks, transcripts,
                             words);
  std::printf("%ld records in %s\n", records, recordings.c_str());
  return 0;
}
