/*
 * Runs whole exports into a real folder and checks the outcome, the progress reports, the files on
 * disk and the manifest against each other. A run plans first, then tells how many records it will
 * write, writes them one after the other with a report after each, and ends with the manifest. The
 * tests step in through callbacks: onHold fires when the library is asked to hold a record's
 * folder, onProgress after each report. With these they cancel, delete records or block paths at a
 * known moment. FakeFetch stands for the download service, and the fixture's disk and clock make
 * free space and time fixed values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Files.hpp"
#include "core/Export/tests/ExportFixture.hpp"
#include "core/TranscriptOutput/tests/SmallVolume.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::exportfixtures;
using State = ExportManifest::State;
using LeftOut = ExportManifest::LeftOutReason;
using S = RecordRow::State;
using F = RecordingFileState;
using Src = RecordingFileSource;
using Outcome = WholeExportOutcome;

// Every entry below `folder`, relative to it, sorted.
std::vector<std::string> entriesIn(const fs::path& folder) {
  // Folders are listed along with files, so a stray empty folder is noticed too. Sorting is needed
  // because a directory iterator gives no particular order.
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.push_back(fs::relative(entry.path(), folder));
  std::sort(names.begin(), names.end());
  return names;
}

class WholeExportRun : public ExportTest {
 protected:
  // What the run says when it begins: one number per run, the records it means to write. Hooks
  // also use it to tell planning from writing, as it is still empty while the plan is made.
  std::vector<std::int64_t> began;
  std::vector<WholeExportProgress> progress;
  // Called after the report was stored, so a test can change the library or the disk between two
  // records. Empty means no interference.
  std::function<void(const WholeExportProgress&)> onProgress;

  // Takes the exporter from the test, for runs that are cancelled from outside or before they
  // start.
  Outcome runInto(WholeExport& exporting, bool includeRecordings = true, RecordingFetch* fetch = nullptr) {
    return exporting.run(
        out, includeRecordings, fetch, [this](std::int64_t n) { began.push_back(n); }, std::nullopt,
        [this](const WholeExportProgress& p) {
          progress.push_back(p);
          if (onProgress) onProgress(p);
        });
  }
  Outcome runInto(bool includeRecordings = true, RecordingFetch* fetch = nullptr) {
    WholeExport exporting = exporter();
    return runInto(exporting, includeRecordings, fetch);
  }
  // Reads the file again on each call, so it shows the latest run. The check is an EXPECT because
  // a gtest ASSERT cannot be used in a function that returns a value; on failure an empty manifest
  // is returned and the test goes on.
  ExportManifest manifest() {
    auto read = marlowgate::VersionedFile::read(out / ExportManifest::fileName, ExportManifest::fileKind());
    EXPECT_TRUE(read) << "no manifest";
    return read ? read->record : ExportManifest{};
  }
  // Returns a reference into the given manifest, so the caller must keep that manifest in a
  // variable while using the line.
  const ExportManifest::Record& line(const ExportManifest& m, const RecordRow& row) {
    auto found = std::find_if(m.records.begin(), m.records.end(), [&](const auto& r) { return r.id == row.id; });
    EXPECT_NE(found, m.records.end());
    return *found;
  }
  // Five records to write, named in export order.
  std::vector<RecordRow> fiveRecords() {
    std::vector<RecordRow> rows;
    for (int i = 1; i <= 5; ++i) {
      std::string start = "2025-05-0" + std::to_string(i) + "T10:00:00.000+00:00";
      // The days run from 01 to 05, which gives folder names such as "2025-05-03 1000 Meeting 3"
      // that the tests can spell out.
      rows.push_back(addRecord("r" + std::to_string(i), start.c_str(), S::named, true, "Meeting " + std::to_string(i)));
    }
    return rows;
  }
};

TEST_F(WholeExportRun, WritesEveryRecordItsFilesAndTheManifestLast) {
  // The time is given with an offset of two hours, and the folder is still named 0905: the name
  // uses the record's own local time, not UTC.
  RecordRow named = addRecord("named", "2025-05-01T09:05:00.000+02:00", S::named, true, "Weekly sync");
  writeFile(named.folder() / "microphone.caf", 100, 'm');
  writeFile(named.folder() / "system.caf", 60, 's');
  RecordRow held = addRecord("held", "2025-05-02T10:00:00.000+00:00", S::held, true, "Held");
  RecordRow busy = addRecord("busy", "2025-05-03T10:00:00.000+00:00", S::transcribing, true, "Busy");
  writeFile(busy.folder() / "microphone.caf", 10);
  RecordRow failed = addRecord("failed", "2025-05-04T10:00:00.000+00:00", S::failed, false, "Failed");
  RecordRow unreadable = addRecord("unreadable", "2025-05-05T10:00:00.000+00:00", S::named, true, "Broken");
  // Overwrites the transcript with twenty braces, which is no valid JSON, so the file is there but
  // cannot be read.
  writeFile(unreadable.folder() / "record-transcript.json", 20, '{');
  RecordRow now = addRecord("now", "2025-05-06T10:00:00.000+00:00", S::recording, false, "Now");
  RecordRow lost = addRecord("lost", "2025-05-07T10:00:00.000+00:00", S::named, false, "Lost");
  library->rows.back().availability = RecordRow::Availability::unreachable;

  Outcome outcome = runInto();
  // Seven records are in the library and five are written: the one still being recorded and the
  // one whose folder is unreachable are not counted.
  EXPECT_EQ(outcome, (Outcome{Outcome::Finished{5, 0}}));
  EXPECT_EQ(began, (std::vector<std::int64_t>{5}));
  // One report comes before the first record and one after each, so five records make six. None
  // has a download part, as no fetcher was given.
  ASSERT_EQ(progress.size(), 6u);
  for (std::int64_t i = 0; i < 6; ++i) EXPECT_EQ(progress[i], (WholeExportProgress{i, 5, std::nullopt}));

  const std::string weekly = "2025-05-01 0905 Weekly sync";
  // A folder sorts right before its contents. The failed record and the one with the broken
  // transcript still get a folder, which stays empty.
  EXPECT_EQ(entriesIn(out),
            (std::vector<std::string>{weekly, weekly + "/" + weekly + " - transcript.md", weekly + "/microphone.caf",
                                      weekly + "/system.caf", "2025-05-02 1000 Held",
                                      "2025-05-02 1000 Held/2025-05-02 1000 Held - transcript.md",
                                      "2025-05-03 1000 Busy", "2025-05-03 1000 Busy/microphone.caf",
                                      "2025-05-04 1000 Failed", "2025-05-05 1000 Broken", "Tallowmere export.json"}));
  auto markdown = base::files::readText(out / weekly / (weekly + " - transcript.md"));
  ASSERT_TRUE(markdown);
  EXPECT_NE(markdown->find("Hello there."), std::string::npos);
  EXPECT_NE(markdown->find("Sam"), std::string::npos) << "the user is named by the person's name";
  EXPECT_EQ(*base::files::readText(out / weekly / "microphone.caf"), std::string(100, 'm'));

  ExportManifest m = manifest();
  // The fixture's clock gives the time, so the stamp can be compared exactly.
  EXPECT_EQ(m.exportedAt, marlowgate::Timestamp::inLocalZone(clock.now()));
  EXPECT_EQ(m.appVersion, "1.2.3");
  EXPECT_EQ(m.recordsTotal, 5);
  EXPECT_EQ(m.recordsWritten, 5);
  EXPECT_TRUE(m.recordingsIncluded);
  EXPECT_FALSE(m.stopped);
  // The two records left out are listed here even though the totals above say 5.
  ASSERT_EQ(m.records.size(), 7u);
  std::vector<base::UUID> order;
  for (const auto& r : m.records) order.push_back(r.id);
  EXPECT_EQ(order, (std::vector<base::UUID>{named.id, held.id, busy.id, failed.id, unreadable.id, now.id, lost.id}));

  const auto& first = line(m, named);
  EXPECT_EQ(first.folder, weekly);
  // File names are relative to the record's folder, and the transcript comes first.
  EXPECT_EQ(first.files, (std::vector<std::string>{weekly + " - transcript.md", "microphone.caf", "system.caf"}));
  EXPECT_EQ(first.people, (std::vector<std::string>{"Sam", "Speaker 2"}));
  EXPECT_EQ(first.state, State::complete);
  EXPECT_TRUE(first.recordingIncluded);
  EXPECT_TRUE(first.audioAvailable);
  EXPECT_FALSE(first.downloaded);
  EXPECT_FALSE(first.leftOutReason);
  EXPECT_EQ(first.title, "Weekly sync");
  EXPECT_EQ(first.updatedAt, named.updatedAt);

  EXPECT_EQ(line(m, held).state, State::heldForNaming);
  EXPECT_EQ(line(m, held).files.size(), 1u);
  EXPECT_EQ(line(m, busy).state, State::transcribing);
  EXPECT_EQ(line(m, busy).files, (std::vector<std::string>{"microphone.caf"})) << "no transcript while transcribing";
  EXPECT_TRUE(line(m, busy).people.empty() == false) << "people come from the transcript that is there";
  EXPECT_EQ(line(m, failed).state, State::failed);
  EXPECT_TRUE(line(m, failed).files.empty());
  EXPECT_FALSE(line(m, failed).recordingIncluded);
  // An unreadable transcript is no failure: an empty folder, no people.
  EXPECT_EQ(line(m, unreadable).folder, "2025-05-05 1000 Broken");
  EXPECT_TRUE(line(m, unreadable).files.empty());
  EXPECT_TRUE(line(m, unreadable).people.empty());

  const auto& recording = line(m, now);
  EXPECT_EQ(recording.state, State::recording);
  EXPECT_EQ(recording.leftOutReason, LeftOut::recording);
  EXPECT_FALSE(recording.folder);
  EXPECT_TRUE(recording.files.empty());
  EXPECT_EQ(line(m, lost).state, State::missing);
  EXPECT_EQ(line(m, lost).leftOutReason, LeftOut::missing);
  // Each hold on a record's folder was given back, for the records left out as well as those
  // written.
  EXPECT_EQ(library->holdsTaken, library->holdsGiven);
}

TEST_F(WholeExportRun, WithoutRecordingsWritesTranscriptsAloneYetTellsWhereAudioIs) {
  RecordRow row = addRecord("r", "2025-05-01T10:00:00.000+00:00", S::named);
  writeFile(row.folder() / "microphone.caf", 100);
  // This file could be fetched, so only the choice to leave recordings out can keep the fetcher
  // from being asked.
  addFileRow(row, "system.caf", F::onService, std::nullopt, 50);
  FakeFetch fetch(*library, downloads);

  EXPECT_EQ(runInto(false, &fetch), (Outcome{Outcome::Finished{1, 0}}));
  EXPECT_TRUE(fetch.asked.empty());
  EXPECT_EQ(progress.size(), 2u) << "no download progress";
  // Copies the record, because the manifest it comes from is a temporary that ends with this
  // statement.
  const ExportManifest::Record written = manifest().records.at(0);
  EXPECT_EQ(written.files.size(), 1u);
  EXPECT_FALSE(written.recordingIncluded);
  EXPECT_FALSE(written.downloaded);
  // Tells whether sound exists somewhere, not whether it was exported, so it is true here while
  // recordingIncluded is false.
  EXPECT_TRUE(written.audioAvailable);
  EXPECT_FALSE(manifest().recordingsIncluded);
}

TEST_F(WholeExportRun, RefusesAFolderInUseOrTooLittleSpaceBeforeWritingAnything) {
  RecordRow row = addRecord("r", "2025-05-01T10:00:00.000+00:00", S::named);
  writeFile(row.folder() / "microphone.caf", 1000);
  const std::int64_t transcript = std::int64_t(fs::file_size(row.folder() / "record-transcript.json"));
  // The transcript's size is taken from the disk, so the limits below stay exact to the byte if
  // the fixture's transcript changes.
  const std::int64_t needed = transcript + 1000;

  struct Case {
    const char* what;
    std::optional<std::int64_t> free;
    bool includeRecordings;
    Outcome expected;
  };
  // NotEnoughSpace carries first the bytes this run needs and then what the transcripts alone
  // would need, so a caller can tell whether a run without recordings would fit. Free space equal
  // to the need is enough, and unknown free space does not hold the run back.
  const std::vector<Case> cases = {
      {"one byte short", needed - 1, true, Outcome{Outcome::NotEnoughSpace{needed, transcript}}},
      {"transcripts alone, one byte short", transcript - 1, false,
       Outcome{Outcome::NotEnoughSpace{transcript, transcript}}},
      {"exactly enough", needed, true, Outcome{Outcome::Finished{1, 0}}},
      {"transcripts alone fit", transcript, false, Outcome{Outcome::Finished{1, 0}}},
      {"free space unknown", std::nullopt, true, Outcome{Outcome::Finished{1, 0}}},
  };
  for (const Case& c : cases) {
    // A finished case leaves files behind, and the next run would then be refused for a folder in
    // use instead of being judged by its space.
    fs::remove_all(out);
    began.clear();
    disk->free = c.free;
    disk->asked.clear();
    EXPECT_EQ(runInto(c.includeRecordings), c.expected) << c.what;
    const bool refused = std::holds_alternative<Outcome::NotEnoughSpace>(c.expected.value);
    // A refusal must come before the folder is made and before the run says that it begins.
    EXPECT_EQ(fs::exists(out), !refused) << c.what;
    EXPECT_EQ(began.empty(), refused) << c.what;
    // The target does not exist yet: the folder that would hold it is asked.
    EXPECT_EQ(disk->asked, (std::vector<fs::path>{scratch})) << c.what;
  }

  // A folder holding something is refused untouched, before space is asked.
  fs::remove_all(out);
  writeFile(out / "notes.txt", 3);
  // Cleared so that the empty list below proves the order of the checks: the folder's contents
  // come first, the free space second.
  disk->asked.clear();
  began.clear();
  EXPECT_EQ(runInto(), (Outcome{Outcome::FolderNotEmpty{}}));
  EXPECT_EQ(entriesIn(out), (std::vector<std::string>{"notes.txt"}));
  EXPECT_TRUE(disk->asked.empty());
  EXPECT_TRUE(began.empty());

  // Only ".DS_Store": the folder itself is used and asked.
  fs::remove_all(out);
  writeFile(out / ".DS_Store", 3);
  disk->free = std::nullopt;
  disk->asked.clear();
  EXPECT_EQ(runInto(), (Outcome{Outcome::Finished{1, 0}}));
  EXPECT_EQ(disk->asked, (std::vector<fs::path>{out}));
  EXPECT_TRUE(fs::exists(out / ".DS_Store"));
}

TEST_F(WholeExportRun, ACancelStopsBeforeTheNextRecordAndTheManifestSaysSo) {
  std::vector<RecordRow> rows = fiveRecords();
  WholeExport exporting = exporter();
  // The person cancels while the third record is being written (the plan holds folders too, before).
  library->onHold = [&](const fs::path& folder) {
    // Without the check on began the cancel would already come from the hold taken while planning,
    // and no record would be written.
    if (!began.empty() && folder == rows[2].folder()) exporting.cancel();
  };
  Outcome outcome = runInto(exporting);
  // The cancel arrives during the third record, which is still finished: 3 of 5 are written.
  EXPECT_EQ(outcome, (Outcome{Outcome::Stopped{WholeExportStop::cancelled, 3, 5, 0}}));
  ExportManifest m = manifest();
  ASSERT_TRUE(m.stopped);
  EXPECT_EQ(m.stopped->reason, "cancelled");
  EXPECT_EQ(m.stopped->recordsWritten, 3);
  EXPECT_EQ(m.stopped->at, marlowgate::Timestamp::inLocalZone(clock.now()));
  EXPECT_EQ(m.recordsWritten, 3);
  EXPECT_EQ(m.recordsTotal, 5);
  ASSERT_EQ(m.records.size(), 5u);
  // Records the run did not get to are listed without a folder but also without a left-out reason,
  // and keep their state. That tells them apart from records that were never going to be written.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(m.records[i].folder.has_value(), i < 3) << i;
    EXPECT_FALSE(m.records[i].leftOutReason) << i;
    EXPECT_EQ(m.records[i].state, State::complete) << i;
  }
  EXPECT_EQ(entriesIn(out).size(), 3u * 2 + 1) << "three folders with their transcripts, and the manifest";
  EXPECT_EQ(progress.back(), (WholeExportProgress{3, 5, std::nullopt}));

  // Cancelled before the first record: the folder and a manifest of every record, nothing else.
  fs::remove_all(out);
  WholeExport early = exporter();
  // A cancel given before run() is kept and not reset when the run starts, so no record is
  // written.
  early.cancel();
  // The old hook refers to the first exporter and would still fire, as began is not empty after
  // the first run.
  library->onHold = nullptr;
  EXPECT_EQ(runInto(early), (Outcome{Outcome::Stopped{WholeExportStop::cancelled, 0, 5, 0}}));
  EXPECT_EQ(entriesIn(out), (std::vector<std::string>{"Tallowmere export.json"}));
  EXPECT_EQ(manifest().records.size(), 5u);
  EXPECT_EQ(manifest().stopped->reason, "cancelled");
}

TEST_F(WholeExportRun, ARecordThatVanishesIsListedMissingAndNoLongerCounted) {
  std::vector<RecordRow> rows = fiveRecords();
  // The second record is deleted once the first was written; the fourth while it is written.
  onProgress = [&](const WholeExportProgress& p) {
    // The report with done at 1 falls between the first and the second record, so the second one
    // was planned but is gone when its turn comes.
    if (p.done == 1) library->markDeleted(rows[1].id);
  };
  // Once the run began, the fourth folder is held to see that it is there, then to write it.
  int fourthHolds = 0;
  library->onHold = [&](const fs::path& folder) {
    // The counter goes up only once the run has begun and the folder matches, because && stops at
    // the first false part. The first hold therefore passes, and the deletion happens at the
    // second, with the writing under way.
    if (!began.empty() && folder == rows[3].folder() && ++fourthHolds == 2) library->markDeleted(rows[3].id);
  };
  Outcome outcome = runInto();
  EXPECT_EQ(outcome, (Outcome{Outcome::Finished{3, 0}}));
  ExportManifest m = manifest();
  // The total falls along with the records: five were planned, two vanished, and the run counts as
  // finished with 3 of 3, not as stopped.
  EXPECT_EQ(m.recordsTotal, 3);
  EXPECT_EQ(m.recordsWritten, 3);
  // Both kinds of vanishing, before the writing and during it, end in the same manifest line.
  for (int vanished : {1, 3}) {
    EXPECT_EQ(m.records[vanished].state, State::missing);
    EXPECT_EQ(m.records[vanished].leftOutReason, LeftOut::missing);
    EXPECT_FALSE(m.records[vanished].folder);
  }
  EXPECT_FALSE(fs::exists(out / "2025-05-04 1000 Meeting 4")) << "written, then taken away again";
  EXPECT_TRUE(fs::exists(out / "2025-05-05 1000 Meeting 5"));
  EXPECT_EQ(progress.back(), (WholeExportProgress{3, 3, std::nullopt}));

  // A folder replaced by a file is gone too.
  fs::remove_all(out);
  library->onHold = nullptr;
  onProgress = nullptr;
  began.clear();
  // Something still exists at the path afterwards, so a plain check for existence would not be
  // enough: it must be a folder.
  fs::remove_all(rows[4].folder());
  writeFile(rows[4].folder(), 1);
  EXPECT_EQ(runInto(), (Outcome{Outcome::Finished{2, 0}})) << "the first, the third; the fifth is gone";
  // The records deleted in the first run are no longer listed at all. Three remain, and the fifth
  // is now at index 2.
  ASSERT_EQ(manifest().records.size(), 3u);
  EXPECT_EQ(manifest().records[2].state, State::missing);
}

TEST_F(WholeExportRun, FetchesWhatOnlyTheServiceHasOneFileAtATime) {
  RecordRow row = addRecord("r", "2025-05-01T10:00:00.000+00:00", S::named, true, "Remote");
  RecordingFileRow kept = addFileRow(row, "microphone.caf", F::downloaded, Src::downloaded, 5);
  writeFile(*DownloadedRecordings::place(kept, downloads), 5, 'k');
  RecordingFileRow system = addFileRow(row, "system.caf", F::onService, std::nullopt, 1000);
  // States "failed" and "noRoom" come from earlier attempts and do not keep a file from being
  // asked for again, just like "onService".
  RecordingFileRow screen = addFileRow(row, "screen.mp4", F::failed, Src::downloaded, 0);
  library->files[row.id].back().objectSize = 400;
  RecordingFileRow camera = addFileRow(row, "camera.mp4", F::noRoom, std::nullopt, 0);  // no size known
  FakeFetch fetch(*library, downloads);
  // The fetch of the screen recording fails for lack of room, in the middle of three, to show that
  // the files after it are still asked for.
  fetch.outcomes[screen.id] = RecordingFetchOutcome::noRoom;

  Outcome outcome = runInto(true, &fetch);
  EXPECT_EQ(outcome, (Outcome{Outcome::Finished{1, 1}}));
  // In order, each keeping the copies this record already has.
  ASSERT_EQ(fetch.asked.size(), 3u);
  // The set grows only by what arrived: after the system sound it holds two ids, and it stays at
  // two for the camera because the screen recording never came.
  EXPECT_EQ(fetch.asked[0], (std::pair{system.id, std::set<base::UUID>{kept.id}}));
  EXPECT_EQ(fetch.asked[1], (std::pair{screen.id, std::set<base::UUID>{kept.id, system.id}}));
  EXPECT_EQ(fetch.asked[2], (std::pair{camera.id, std::set<base::UUID>{kept.id, system.id}}));

  using D = WholeExportProgress::Downloading;
  // The system sound is told at 0, 500 and 1000 bytes. The screen recording takes its total of 400
  // from objectSize and ends at 200, where the fetch fails. The camera's size is unknown, so its
  // three reports all say 0 of 0. One report without a download part then ends the fetching before
  // the record counts as done.
  const std::vector<WholeExportProgress> expected = {
      {0, 1, std::nullopt},
      {0, 1, D{"Remote", 0, 1000, {}}},
      {0, 1, D{"Remote", 500, 1000, {}}},
      {0, 1, D{"Remote", 1000, 1000, {}}},
      {0, 1, D{"Remote", 0, 400, {}}},
      {0, 1, D{"Remote", 200, 400, {}}},
      {0, 1, D{"Remote", 0, 0, {}}},
      {0, 1, D{"Remote", 0, 0, {}}},
      {0, 1, D{"Remote", 0, 0, {}}},
      {0, 1, std::nullopt},
      {1, 1, std::nullopt},
  };
  EXPECT_EQ(progress, expected);

  const ExportManifest::Record written = manifest().records.at(0);
  // True as soon as some of the exported files were downloaded, even though one could not be had.
  EXPECT_TRUE(written.downloaded);
  EXPECT_FALSE(written.recordingIncluded) << "the screen recording is still lacking";
  EXPECT_EQ(written.files, (std::vector<std::string>{"2025-05-01 1000 Remote - transcript.md", "microphone.caf",
                                                     "system.caf", "camera.mp4"}));
  EXPECT_EQ(*base::files::readText(out / "2025-05-01 1000 Remote" / "microphone.caf"), "kkkkk");
}

// A fetch cut short while the export runs (a blip of the network) is asked again after a wait, 5 s
// and then twice as long each time, as the recording files' sync waits; a file fetched ends the
// waiting. A file still cut after five tries is written without, and the files after it are asked
// once each (the network taken to be down) until one comes again. Only a cut is asked again: no
// room or a file gone from the service is not.
TEST_F(WholeExportRun, AFetchCutShortIsAskedAgainAfterAWaitAsSyncDoes) {
  using O = RecordingFetchOutcome;
  struct Case {
    const char* name;
    std::vector<std::deque<O>> answers;  // per record's one file, in turn; then it downloads
    std::vector<int> waits;              // seconds
    std::vector<bool> downloaded;
    std::size_t asks;
  };
  // In the first case the asks are 3, 2 and 1, six in all, and the wait is back at 5 s for the
  // second file because the first one came in the end. In the second case five asks have only four
  // waits between them, as none follows the last try; then one ask each for the other two files
  // makes seven.
  const std::vector<Case> cases = {
      {"a blip: the first file cut twice, the second once",
       {{O::failed, O::failed}, {O::failed}, {}},
       {5, 10, 5},
       {true, true, true},
       6},
      {"the network down a while: the first file given up after five tries, the next asked once",
       {{O::failed, O::failed, O::failed, O::failed, O::failed}, {O::failed}, {}},
       {5, 10, 20, 40},
       {false, false, true},
       7},
      {"no room and a file gone are not asked again",
       {{O::noRoom}, {O::notOnService}, {}},
       {},
       {false, false, true},
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Records get their ids from their names, and each case uses "r0", "r1" and "r2" again. Files,
    // rows or waits left from the case before would be taken for this one's.
    fs::remove_all(scratch);
    library->rows.clear();
    library->files.clear();
    waited.clear();
    progress.clear();
    FakeFetch fetch(*library, downloads);
    std::vector<RecordRow> rows;
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      const std::string start = "2025-05-0" + std::to_string(i + 1) + "T10:00:00.000+00:00";
      rows.push_back(addRecord("r" + std::to_string(i), start.c_str(), S::named, true, "Meeting"));
      const RecordingFileRow audio = addFileRow(rows.back(), "microphone.caf", F::onService, std::nullopt, 1000);
      // The fetcher uses up these answers one per ask and delivers the file once they are spent,
      // so an empty list means success at the first ask.
      fetch.inTurn[audio.id] = c.answers[i];
    }

    EXPECT_TRUE(std::holds_alternative<Outcome::Finished>(runInto(true, &fetch).value));
    EXPECT_EQ(fetch.asked.size(), c.asks);
    std::vector<int> waits;
    for (const auto wait : waited) waits.push_back(int(std::chrono::duration_cast<std::chrono::seconds>(wait).count()));
    EXPECT_EQ(waits, c.waits);
    // Each wait is told as it begins, with its seconds, for the window to say.
    std::vector<int> told;
    for (const auto& p : progress)
      if (p.downloading && p.downloading->againIn) told.push_back(int(*p.downloading->againIn));
    EXPECT_EQ(told, c.waits);
    const ExportManifest m = manifest();
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(line(m, rows[i]).downloaded, c.downloaded[i]) << i;
  }
}

TEST_F(WholeExportRun, WithoutADownloaderWritesWhatIsHereAndCountsTheRecordAsLacking) {
  RecordRow row = addRecord("r", "2025-05-01T10:00:00.000+00:00", S::named);
  writeFile(row.folder() / "microphone.caf", 10);
  addFileRow(row, "system.caf", F::onService, std::nullopt, 1000);
  RecordRow complete = addRecord("c", "2025-05-02T10:00:00.000+00:00", S::named);
  writeFile(complete.folder() / "microphone.caf", 10);
  FakeFetch fetch(*library, downloads);

  // The second number counts written records that lack a recording file: the first record here,
  // but not the second.
  EXPECT_EQ(runInto(true, nullptr), (Outcome{Outcome::Finished{2, 1}}));
  ExportManifest m = manifest();
  EXPECT_FALSE(m.records[0].recordingIncluded);
  EXPECT_TRUE(m.records[0].audioAvailable);
  // The transcript and the microphone sound that was already here.
  EXPECT_EQ(m.records[0].files.size(), 2u);
  EXPECT_TRUE(m.records[1].recordingIncluded);

  // With a downloader and nothing to fetch: one report that nothing is fetched.
  fs::remove_all(out);
  progress.clear();
  // With no file rows left nothing is known to be elsewhere, so the first record now counts as
  // complete with the one file it has.
  library->files.clear();
  EXPECT_EQ(runInto(true, &fetch), (Outcome{Outcome::Finished{2, 0}}));
  // One report at the start, then two for each of the two records: no download running, and record
  // done. That makes five.
  EXPECT_EQ(progress.size(), 1u + 2 * 2);
  EXPECT_TRUE(fetch.asked.empty());
}

TEST_F(WholeExportRun, GivesEveryRecordAFolderNameOfItsOwn) {
  // Folder names go down to the minute, so the seconds that differ between the first four records
  // do not keep their names apart.
  addRecord("a", "2025-05-01T10:00:10.000+00:00", S::named, true, "Sync");
  addRecord("b", "2025-05-01T10:00:20.000+00:00", S::named, true, "Sync");
  addRecord("c", "2025-05-01T10:00:30.000+00:00", S::named, true, "sync");
  addRecord("d", "2025-05-01T10:00:40.000+00:00", S::named, true, "Plan/../../escape");
  addRecord("e", "2025-05-02T10:00:00.000+00:00", S::named, true, "Taken");
  // Something appears in the export folder under the fifth record's name meanwhile.
  onProgress = [&](const WholeExportProgress& p) {
    // The name was free when the run began, so the clash can only be found by looking at the
    // folder when the fifth record is written.
    if (p.done == 1) writeFile(out / "2025-05-02 1000 Taken", 1);
  };
  EXPECT_EQ(runInto(), (Outcome{Outcome::Finished{5, 0}}));
  std::vector<std::string> folders;
  for (const auto& r : manifest().records) folders.push_back(*r.folder);
  // Names that differ only in case count as the same, hence "sync (3)" after "Sync (2)". Slashes
  // in a title become spaces, so the fourth title stays one folder name and makes no path.
  EXPECT_EQ(folders,
            (std::vector<std::string>{"2025-05-01 1000 Sync", "2025-05-01 1000 Sync (2)", "2025-05-01 1000 sync (3)",
                                      "2025-05-01 1000 Plan .. .. escape", "2025-05-02 1000 Taken (2)"}));
  for (const std::string& folder : folders) EXPECT_TRUE(fs::is_directory(out / folder)) << folder;
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch), fs::directory_iterator()), 2)
      << "the records and the export folder, nothing beside them";
}

TEST_F(WholeExportRun, EndsStoppedWhenTheManifestOrTheFolderCannotBeWritten) {
  fiveRecords();
  // The manifest's place is taken by a folder once the last record was written.
  onProgress = [&](const WholeExportProgress& p) {
    // A folder with something in it at the manifest's path keeps the file from being put there.
    if (p.done == 5) writeFile(out / "Tallowmere export.json" / "inside", 1);
  };
  // All five records are written, yet the run counts as failed, because an export without its
  // manifest is not complete.
  EXPECT_EQ(runInto(), (Outcome{Outcome::Stopped{WholeExportStop::failed, 5, 5, 0}}));

  // The export folder cannot be made: no manifest either.
  onProgress = nullptr;
  // A regular file stands where the parent folder would have to be, so the export folder cannot be
  // created below it.
  writeFile(scratch / "a file", 1);
  WholeExport exporting = exporter();
  // Calls run() directly, since runInto() always exports into the fixture's usual folder.
  Outcome outcome = exporting.run(
      scratch / "a file" / "export", true, nullptr, [](std::int64_t) {}, std::nullopt,
      [](const WholeExportProgress&) {});
  EXPECT_EQ(outcome, (Outcome{Outcome::Stopped{WholeExportStop::failed, 0, 5, 0}}));
}

TEST_F(WholeExportRun, AVolumeThatFillsUpStopsTheExportWithNotEnoughSpace) {
  std::vector<RecordRow> rows = fiveRecords();
  // 3 MiB cannot fit on the volume of 1 MiB, while the first record with its transcript alone
  // does.
  writeFile(rows[1].folder() / "microphone.caf", 3 * 1024 * 1024);
  fs::create_directories(out);
  // The free space comes from the fixture's disk, not from this volume, so the run gets past the
  // check at its start and meets the limit only while copying. The number returned tells which
  // check failed: 1 the outcome, 2 the manifest, 3 a folder named for a record not written, 4 the
  // folders on the volume.
  auto status = testsupport::onSmallVolume(out, 1024 * 1024, [&] {
    WholeExport exporting = exporter();
    Outcome outcome = runInto(exporting);
    if (outcome != Outcome{Outcome::Stopped{WholeExportStop::notEnoughSpace, 1, 5, 0}}) return 1;
    ExportManifest m = manifest();
    if (!m.stopped || m.stopped->reason != "not_enough_space" || m.records.size() != 5) return 2;
    for (int i = 1; i < 5; ++i)
      if (m.records[i].folder) return 3;
    // The second record was begun before the space ran out, so its partly written folder must have
    // been taken away again.
    if (!fs::exists(out / "2025-05-01 1000 Meeting 1") || fs::exists(out / "2025-05-02 1000 Meeting 2")) return 4;
    return 0;
  });
  if (!status) GTEST_SKIP() << "this machine lets no test mount a small volume";
  EXPECT_EQ(*status, 0);
}

}  // namespace
