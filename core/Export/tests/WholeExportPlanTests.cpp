/*
 * Checks what a whole export decides before it writes anything: which records it lists and in what
 * state, which recording files it finds here or must fetch, how many bytes that makes, and which
 * target folders it accepts. The tests fill the fixture's library with record and file rows, put
 * real files below the scratch folder, and then ask a WholeExport built by exporter() or one of
 * its static helpers. Rows and disk are set separately on purpose, since many cases are about the
 * two disagreeing. The library also counts the holds taken on record folders, which must all be
 * given back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Export/tests/ExportFixture.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::exportfixtures;
using State = ExportManifest::State;
using LeftOut = ExportManifest::LeftOutReason;
using S = RecordRow::State;
using F = RecordingFileState;
using Src = RecordingFileSource;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class WholeExportRecords : public ExportTest {};

TEST_F(WholeExportRecords, ListsEveryLiveRecordOldestFirstWithItsManifestState) {
  struct Case {
    const char* name;
    S state;
    RecordRow::Availability availability;
    State expected;
    std::optional<LeftOut> leftOut;
  };
  using A = RecordRow::Availability;
  // The first three cases settle which fact wins when the folder is not there: a record still
  // being recorded stays "recording", while a transcribed or failed one becomes "missing". With
  // the folder present no record here is left out, not even a failed one, and waiting, stopped and
  // importing are all told as "transcribing".
  const std::vector<Case> cases = {
      {"recording, folder unreachable", S::recording, A::unreachable, State::recording, LeftOut::recording},
      {"transcribed, folder missing", S::transcribed, A::missing, State::missing, LeftOut::missing},
      {"failed, folder unreachable", S::failed, A::unreachable, State::missing, LeftOut::missing},
      {"waiting", S::waiting, A::present, State::transcribing, std::nullopt},
      {"transcribing", S::transcribing, A::present, State::transcribing, std::nullopt},
      {"stopped", S::stopped, A::present, State::transcribing, std::nullopt},
      {"importing", S::importing, A::present, State::transcribing, std::nullopt},
      {"failed", S::failed, A::present, State::failed, std::nullopt},
      {"transcribed", S::transcribed, A::present, State::complete, std::nullopt},
      {"named", S::named, A::present, State::complete, std::nullopt},
      {"held", S::held, A::present, State::heldForNaming, std::nullopt},
  };
  // Later cases start earlier, so the order comes out reversed.
  int minute = 59;
  // The minute runs from 59 down to 49 for the eleven cases, so it keeps two digits and the time
  // stays valid.
  for (const Case& c : cases) {
    std::string start = "2025-05-01T10:" + std::to_string(minute--) + ":00.000+00:00";
    RecordRow row = addRecord(c.name, start.c_str(), c.state, false);
    // The availability is set on the library's own row, because the returned row is a copy and
    // changing it would not reach the export.
    library->rows.back().availability = c.availability;
  }
  // This start is the earliest of all, so if deleted records were listed it would come first and
  // shift every comparison below, besides failing the size check.
  RecordRow deleted = addRecord("deleted", "2025-05-01T09:00:00.000+00:00", S::named, false);
  library->markDeleted(deleted.id);

  std::vector<WholeExport::Entry> entries = exporter().entries();
  ASSERT_EQ(entries.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Entry 0 is the oldest, which is the last case: with eleven cases, i = 0 looks at case 10 and
    // i = 10 at case 0.
    const Case& c = cases[cases.size() - 1 - i];
    EXPECT_EQ(entries[i].row.id, base::UUID::nameBased(base::UUID{}, c.name)) << c.name;
    EXPECT_EQ(entries[i].state, c.expected) << c.name;
    EXPECT_EQ(entries[i].leftOut, c.leftOut) << c.name;
  }
}

TEST_F(WholeExportRecords, OrdersRecordsOfTheSameStartByTheirIdsText) {
  // Equal starts leave the order to the tie-break, which keeps two exports of the same library in
  // the same order.
  for (const char* name : {"a", "b", "c", "d", "e"}) addRecord(name, "2025-05-01T10:00:00.000+00:00", S::named, false);
  std::vector<std::string> ids;
  for (const auto& entry : exporter().entries()) ids.push_back(entry.row.id.text());
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  // An empty list counts as sorted too, so the number of ids is checked as well.
  EXPECT_EQ(ids.size(), 5u);
}

TEST_F(WholeExportRecords, NamesTracksByTheDetailsSourcesAndAlwaysBothMovies) {
  const fs::path none = scratch / "no details";
  fs::create_directories(none);
  // Without readable details both usual sound tracks are assumed. With details, as below, the
  // track names come from their sources, and a single "file" track gives "file.caf" alone. The
  // movies follow in either case.
  EXPECT_EQ(WholeExport::recordingNames(none),
            (std::vector<std::string>{"microphone.caf", "system.caf", "screen.mp4", "camera.mp4"}));

  const fs::path imported = scratch / "imported";
  fs::create_directories(imported);
  RecordingDetails details;
  details.source = RecordingDetails::Origin::file;
  details.tracks = {RecordingDetails::Track{}};
  details.tracks[0].source = RecordingDetails::Source::file;
  ASSERT_TRUE(DetailsStore::write(details, imported, userID));
  EXPECT_EQ(WholeExport::recordingNames(imported), (std::vector<std::string>{"file.caf", "screen.mp4", "camera.mp4"}));
}

// Where each recording file of a record is found: here (its folder first, then a downloaded
// copy), elsewhere, and fetchable from the service.
TEST_F(WholeExportRecords, FindsRecordingFilesHereElsewhereAndOnTheService) {
  RecordRow row = addRecord("r", "2025-05-01T10:00:00.000+00:00", S::named, false);
  // The sizes 10 and 3 differ so that the plan further down can tell the folder's file from the
  // downloaded copy.
  writeFile(row.folder() / "microphone.caf", 10);
  // A copy of the same name was downloaded too: the folder's file wins.
  RecordingFileRow micCopy = addFileRow(row, "microphone.caf", F::downloaded, Src::downloaded);
  writeFile(*DownloadedRecordings::place(micCopy, downloads), 3);
  RecordingFileRow systemCopy = addFileRow(row, "system.caf", F::downloaded, Src::downloaded);
  writeFile(*DownloadedRecordings::place(systemCopy, downloads), 3);
  // A row marked downloaded whose copy is gone: neither here nor fetchable.
  addFileRow(row, "screen.mp4", F::downloaded, Src::downloaded, 500);
  addFileRow(row, "camera.mp4", F::stillOnMaker, std::nullopt, 40);  // elsewhere, not fetchable
  addFileRow(row, "extra.mp4", F::onService, Src::downloaded, 0);    // fetchable
  // The row's own size is 0, so the 70 set here is the only size the plan can count for this file.
  library->files[row.id].back().objectSize = 70;
  RecordingFileRow deleted = addFileRow(row, "gone.caf", F::onService, std::nullopt, 9);
  library->files[row.id].back().isDeleted = true;
  addFileRow(row, "own.caf", F::sent, Src::recorded, 9);  // made here
  addFileRow(row, "", F::onService, std::nullopt, 9);     // no name

  WholeExport exporting = exporter();
  WholeExport::Entry entry = exporting.entries().at(0);
  // The result is in the order of the names, not grouped by place: the microphone comes from the
  // record's folder and the system sound from the downloads.
  EXPECT_EQ(
      exporting.localRecordingFiles(entry),
      (std::vector<fs::path>{row.folder() / "microphone.caf", *DownloadedRecordings::place(systemCopy, downloads)}));
  std::vector<std::string> elsewhere;
  for (const auto& file : exporting.elsewhere(entry)) elsewhere.push_back(file.fileName);
  // Files found here drop out, as do the deleted row, the one recorded on this device and the one
  // without a name. The movie marked as downloaded stays in, because its copy is not on the disk.
  EXPECT_EQ(elsewhere, (std::vector<std::string>{"screen.mp4", "camera.mp4", "extra.mp4"}));
  std::vector<std::string> away;
  for (const auto& file : exporting.awayFiles(entry)) away.push_back(file.fileName);
  // Being elsewhere is not enough to be fetched: "screen.mp4" is marked as downloaded already and
  // "camera.mp4" has not left the device that made it.
  EXPECT_EQ(away, (std::vector<std::string>{"extra.mp4"}));

  // Without a downloads folder, no copy is looked for.
  WholeExport noDownloads(library, WholeExport::Settings{"Sam", userID, "1", std::nullopt}, disk,
                          [this] { return clock.now(); });
  EXPECT_EQ(noDownloads.localRecordingFiles(entry), (std::vector<fs::path>{row.folder() / "microphone.caf"}));

  // The plan: the transcript document's size, the files here and images, and what must be fetched.
  fs::remove(row.folder() / "microphone.caf");
  // plan() looks at the disk again. With the folder's microphone file removed, the downloaded copy
  // of 3 bytes takes its place.
  tallowmere::WholeExportPlan plan = exporting.plan();
  EXPECT_EQ(plan.records, 1);
  EXPECT_EQ(plan.transcriptBytes, 0);  // no transcript document written for this record
  // Microphone copy 3, system copy 3 and 70 to fetch make 76. The 500 and 40 bytes of the two
  // files that cannot be had are not counted.
  EXPECT_EQ(plan.recordingBytes, 3 + 3 + 70);
  EXPECT_EQ(plan.awayRecords, 1);
  EXPECT_EQ(plan.awayBytes, 70);
  EXPECT_EQ(plan.totalBytes(), 76);
  // Without recordings only transcripts need room, and this record has none.
  EXPECT_EQ(plan.neededBytes(false), 0);
  EXPECT_EQ(library->holdsTaken, library->holdsGiven);
  (void)deleted;
}

TEST_F(WholeExportRecords, CountsOnlyRecordsThatWillBeWritten) {
  EXPECT_EQ(exporter().plan(), tallowmere::WholeExportPlan{}) << "an empty library plans nothing";

  RecordRow done = addRecord("done", "2025-05-01T10:00:00.000+00:00", S::named);
  writeFile(done.folder() / "microphone.caf", 100);
  writeFile(done.folder() / "system.caf", 50);
  RecordRow now = addRecord("now", "2025-05-02T10:00:00.000+00:00", S::recording);
  // The size of 1000 would stand out in the sum if the record still being recorded were counted.
  writeFile(now.folder() / "microphone.caf", 1000);
  RecordRow gone = addRecord("gone", "2025-05-03T10:00:00.000+00:00", S::named);
  library->rows.back().availability = RecordRow::Availability::missing;

  tallowmere::WholeExportPlan plan = exporter().plan();
  EXPECT_EQ(plan.records, 1);
  EXPECT_EQ(plan.transcriptBytes, std::int64_t(fs::file_size(done.folder() / "record-transcript.json")));
  EXPECT_EQ(plan.recordingBytes, 150);
  EXPECT_EQ(plan.awayRecords, 0);
  EXPECT_EQ(plan.neededBytes(true), plan.transcriptBytes + 150);
  // Only the record that will be written has its folder held; the other two are dropped before
  // that.
  EXPECT_EQ(library->holdsTaken, 1);
  EXPECT_EQ(library->holdsGiven, 1);
  (void)gone;
}

TEST_F(WholeExportRecords, AcceptsOnlyANewOrEmptyFolder) {
  fs::create_directories(scratch);
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"nothing there", [](const fs::path&) {}, true},
      {"an empty folder", [](const fs::path& p) { fs::create_directories(p); }, true},
      {"only .DS_Store", [](const fs::path& p) { writeFile(p / ".DS_Store", 1); }, true},
      {"a hidden file", [](const fs::path& p) { writeFile(p / ".hidden", 1); }, false},
      {"an empty subfolder", [](const fs::path& p) { fs::create_directories(p / "sub"); }, false},
      {"a file at the path", [](const fs::path& p) { writeFile(p, 1); }, false},
      {"a link to an empty folder",
       [this](const fs::path& p) {
         fs::create_directories(scratch / "target");
         fs::create_directory_symlink(scratch / "target", p);
       },
       true},
  };
  // Each case gets a path of its own, so nothing made for one is found by the next.
  int n = 0;
  for (const Case& c : cases) {
    const fs::path folder = scratch / ("case" + std::to_string(n++));
    c.make(folder);
    // Only ".DS_Store" is overlooked; other hidden files and even an empty subfolder count as
    // content. A link is judged by the folder it leads to.
    EXPECT_EQ(WholeExport::isEmptyOrNew(folder), c.accepted) << c.what;
  }
}

TEST_F(WholeExportRecords, ListsThePeopleOfATranscriptAsItsMarkdownShowsThem) {
  using namespace tallowmere::fixtures;
  // The voices speak in the order 3, 1, 2, 4, 3, 5, and people are listed by their first turn, not
  // by voice number.
  TranscriptInput in = input({turn(3, 1, 2, "a"), turn(1, 3, 4, "b"), turn(2, 5, 6, "c"), turn(4, 7, 8, "d"),
                              turn(3, 9, 10, "e"), turn(5, 11, 12, "f")});
  in.voices = {voiceRecord(1, true), voiceRecord(2), voiceRecord(3), voiceRecord(4), voiceRecord(5)};
  in.names = {{voice(3), "Dana"}, {voice(5), "Dana"}};
  in.notParticipants = {voice(4)};
  // Voices 3 and 5 share the name "Dana", which is listed once, at the earlier place. Voice 4
  // speaks but is marked as no participant, so it is left out, and voice 2 falls back to its
  // number.
  EXPECT_EQ(WholeExport::people(in), (std::vector<std::string>{"Dana", "Me", "Speaker 2"}));
  // The user's name replaces "Me" with the spaces around it removed, and the place in the list
  // does not change.
  in.userName = "  Sam ";
  EXPECT_EQ(WholeExport::people(in), (std::vector<std::string>{"Dana", "Sam", "Speaker 2"}));
}

}  // namespace
