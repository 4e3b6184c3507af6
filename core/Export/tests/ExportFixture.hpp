#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "base/FileLocks.hpp"
#include "base/UUID.hpp"
#include "core/Capture/DiskSpace.hpp"
#include "core/Export/DownloadedRecordings.hpp"
#include "core/Export/ExportLibrary.hpp"
#include "core/Export/RecordingFetch.hpp"
#include "core/Export/WholeExport.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/TranscriptOutput/tests/TranscriptFixtures.hpp"

// A library of record folders on disk with their store rows held in memory, for exports.
namespace tallowmere::exportfixtures {

namespace fs = std::filesystem;

// Makes the parent folders first and replaces a file already there.
inline void writeFile(const fs::path& path, std::size_t size, char fill = 'x') {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(size, fill);
}

// The text must be a valid timestamp, since the result is dereferenced unchecked.
inline marlowgate::Timestamp at(const char* text) { return *marlowgate::Timestamp::fromText(text); }

// The store's rows and the counted folder holds; every call may come from any thread.
class FakeExportLibrary final : public ExportLibrary {
 public:
  explicit FakeExportLibrary(const TranscriptStore& transcripts) : transcripts_(transcripts) {}

  std::vector<RecordRow> rows;  // every row, deleted ones too
  std::map<base::UUID, std::vector<RecordingFileRow>> files;
  // Called with each folder whose access is taken, before the hold is handed out.
  std::function<void(const fs::path&)> onHold;

  std::vector<RecordRow> records() override {
    std::lock_guard lock(mutex_);
    std::vector<RecordRow> live;
    for (const RecordRow& row : rows)
      if (!row.isDeleted()) live.push_back(row);
    return live;
  }
  // Unlike `records`, this also finds deleted rows, so a caller can tell a record deleted midway
  // from one that was never there.
  std::optional<RecordRow> record(const base::UUID& id) override {
    std::lock_guard lock(mutex_);
    for (const RecordRow& row : rows)
      if (row.id == id) return row;
    return std::nullopt;
  }
  std::vector<RecordingFileRow> recordingFiles(const base::UUID& recordID) override {
    std::lock_guard lock(mutex_);
    auto found = files.find(recordID);
    return found == files.end() ? std::vector<RecordingFileRow>{} : found->second;
  }
  RecordingStore::FolderAccessHold holdAccess(const fs::path& folder) override {
    // Called before the lock is taken, so the callback may itself use the library, for example
    // `markDeleted`; `mutex_` is not recursive and would deadlock otherwise.
    if (onHold) onHold(folder);
    std::lock_guard lock(mutex_);
    ++holdsTaken;
    // The returned hold carries the function that counts its release, so equal counts at the end
    // mean that no hold was left open.
    return {[this] {
      std::lock_guard inner(mutex_);
      ++holdsGiven;
    }};
  }
  const TranscriptStore& transcripts() const override { return transcripts_; }

  void markDeleted(const base::UUID& id) {
    std::lock_guard lock(mutex_);
    for (RecordRow& row : rows)
      if (row.id == id) row.deletedAt = at("2026-01-01T00:00:00.000+00:00");
  }
  void setFileState(const base::UUID& fileID, RecordingFileState state) {
    std::lock_guard lock(mutex_);
    for (auto& [record, list] : files)
      for (RecordingFileRow& row : list)
        if (row.id == fileID) row.state = state;
  }
  int holdsTaken = 0;
  int holdsGiven = 0;

 private:
  // Held by reference, so the transcript store must outlive the library.
  const TranscriptStore& transcripts_;
  std::mutex mutex_;
};

// An empty `free` stands for a free space that can't be told. The folders in `asked` show which
// path the export chose to ask about.
class FixedDiskSpace final : public DiskSpace {
 public:
  std::optional<std::int64_t> free;
  mutable std::vector<fs::path> asked;
  std::optional<std::int64_t> freeBytes(const base::files::Path& folder) const override {
    asked.push_back(folder);
    return free;
  }
};

// Hands each fetched file over as a downloaded copy, or answers as told.
class FakeFetch final : public RecordingFetch {
 public:
  FakeFetch(FakeExportLibrary& library, fs::path root) : library_(library), root_(std::move(root)) {}
  std::map<base::UUID, RecordingFetchOutcome> outcomes;            // default: downloaded
  std::map<base::UUID, std::deque<RecordingFetchOutcome>> inTurn;  // answered first, one a fetch
  std::vector<std::pair<base::UUID, std::set<base::UUID>>> asked;  // file, keeping
  RecordingFetchOutcome fetch(const base::UUID& fileID, DownloadReason reason, const std::set<base::UUID>& keeping,
                              const std::function<void(double)>& progress) override {
    EXPECT_EQ(reason, DownloadReason::export_);
    asked.push_back({fileID, keeping});
    // Half the progress is reported before the answer is chosen, so a failing fetch reports some
    // too.
    progress(0.5);
    // Two `failed` answers queued here make the first two fetches of the file fail; the third
    // falls through to `outcomes`, and without an entry there it succeeds. A queued `downloaded`
    // falls through in the same way.
    if (auto turns = inTurn.find(fileID); turns != inTurn.end() && !turns->second.empty()) {
      const RecordingFetchOutcome answer = turns->second.front();
      turns->second.pop_front();
      if (answer != RecordingFetchOutcome::downloaded) return answer;
    }
    auto told = outcomes.find(fileID);
    if (told != outcomes.end() && told->second != RecordingFetchOutcome::downloaded) return told->second;
    // The copy is put where its row places it, always seven bytes long whatever size the row
    // gives.
    for (auto& [record, list] : library_.files)
      for (const RecordingFileRow& row : list)
        if (row.id == fileID) writeFile(*DownloadedRecordings::place(row, root_), 7, 'd');
    // Changes the state alone; the row's source stays as the test added it.
    library_.setFileState(fileID, RecordingFileState::downloaded);
    progress(1.0);
    return RecordingFetchOutcome::downloaded;
  }

 private:
  FakeExportLibrary& library_;
  fs::path root_;
};

// Members are built in the order declared, and later ones refer to earlier ones: the transcript
// store to the clock and the locks, the library to the transcript store.
class ExportTest : public ::testing::Test {
 protected:
  base::ManualClock clock{marlowgate::Timestamp::Date{std::chrono::seconds(1'900'000'000)}};
  OwnWrites ownWrites{clock};
  base::FileLocks locks;
  TranscriptStore transcripts{ownWrites, clock, locks};
  std::shared_ptr<FakeExportLibrary> library = std::make_shared<FakeExportLibrary>(transcripts);
  std::shared_ptr<FixedDiskSpace> disk = std::make_shared<FixedDiskSpace>();
  // The random ID keeps tests that run at the same time out of each other's folders.
  fs::path scratch = fs::temp_directory_path() / ("whole-export-" + base::UUID::random().text());
  fs::path recordings = scratch / "Recordings";
  fs::path downloads = scratch / "Downloaded Recordings";
  fs::path out = scratch / "export";
  base::UUID userID = *base::UUID::fromText("11111111-2222-3333-4444-555555555555");
  std::vector<std::chrono::milliseconds> waited;  // the waits before a fetch is asked again

  void TearDown() override { fs::remove_all(scratch); }

  // The wait function notes each wait and returns at once, so tests of repeated fetches take no
  // real time and can check the lengths. Each call builds a new exporter, which carries nothing
  // over from an earlier run.
  WholeExport exporter(std::optional<fs::path> downloadsRoot = std::nullopt) {
    return WholeExport(
        library, WholeExport::Settings{"Sam", userID, "1.2.3", downloadsRoot ? downloadsRoot : downloads}, disk,
        [this] { return clock.now(); }, [this](std::chrono::milliseconds wait) { waited.push_back(wait); });
  }

  // A record row and its folder. `transcribed`: details and a named transcript are written.
  RecordRow addRecord(const std::string& name, const char* startedAt, RecordRow::State state, bool transcribed = true,
                      const std::string& title = "Weekly") {
    RecordRow row;
    row.id = base::UUID::nameBased(base::UUID{}, name);
    row.title = title;
    row.startedAt = at(startedAt);
    row.updatedAt = at("2025-06-01T10:00:00.000+02:00");
    row.length = 120;
    row.state = state;
    row.folderPath = (recordings / name).string();
    fs::create_directories(row.folder());
    if (transcribed) writeDocuments(row);
    library->rows.push_back(row);
    return library->rows.back();
  }
  // Two voices with one turn each are the least that gives a transcript with more than one
  // speaker.
  void writeDocuments(const RecordRow& row) {
    RecordingDetails details;
    details.id = row.id;
    details.startedAt = row.startedAt;
    details.title = row.title;
    details.length = marlowgate::Seconds(row.length);
    ASSERT_TRUE(DetailsStore::write(details, row.folder(), userID));
    Transcript transcript;
    transcript.voices = {fixtures::voiceRecord(1, true), fixtures::voiceRecord(2)};
    transcript.turns = {fixtures::turn(1, 2, 5, "Hello there."), fixtures::turn(2, 6, 9, "Hi.")};
    ASSERT_TRUE(transcripts.write(transcript, row.folder(), userID));
  }
  RecordingFileRow addFileRow(const RecordRow& row, const std::string& fileName, RecordingFileState state,
                              std::optional<RecordingFileSource> source, std::int64_t size = 0) {
    RecordingFileRow file;
    // The number of rows the record already has goes into the ID, so a second row with the same
    // file name still gets its own. No file is written here; a test that needs one on disk must
    // make it.
    file.id = base::UUID::nameBased(row.id, fileName + std::to_string(library->files[row.id].size()));
    file.recordID = row.id;
    file.fileName = fileName;
    file.state = state;
    file.source = source;
    file.size = size;
    library->files[row.id].push_back(file);
    return library->files[row.id].back();
  }
};

}  // namespace tallowmere::exportfixtures
