/*
 * Checks how the window finds an open record's recording files: where the files of a kind are,
 * which path a file name leads to, and which copies are stamped when played. Tests put rows
 * straight into the app, and the model answers from the rows it last read until fileRowsVersion
 * changes, so a test that replaces rows already read has to raise the version too. Running fetches
 * are set directly on the model, with no downloader involved.
 */
#include <gtest/gtest.h>

#include "base/Files.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryRowState.hpp"
#include "core/Library/OpenRecord.hpp"
#include "core/Library/RecordingPlace.hpp"
#include "core/Library/tests/LibraryFixture.hpp"
#include "core/Store/Sync/RecordingFileRow.hpp"

namespace tallowmere::library {
namespace {

using FileKind = SyncObjectKind;
using FileState = RecordingFileState;
using Place = RecordingPlace;

const base::UUID filesRecordID = base::UUID::nameBased(base::UUID{}, "record");
base::UUID fileID(int n) { return base::UUID::nameBased(base::UUID{}, "file " + std::to_string(n)); }

// Without a source the row stands for a file made elsewhere and not fetched; recorded means made
// on this computer, and downloaded means a fetched copy.
RecordingFileRow fileRow(int n, FileKind kind, FileState state, std::int64_t size,
                         std::optional<RecordingFileSource> source = std::nullopt) {
  RecordingFileRow row;
  row.id = fileID(n);
  row.recordID = filesRecordID;
  row.kind = kind;
  row.fileName = "file " + std::to_string(n) + ".caf";
  row.source = source;
  row.objectSize = size;
  row.state = state;
  return row;
}

// An open record whose folder lies in the test's folder; its recording-file rows are set per test.
class LibraryRecordingFilesTest : public LibraryTest {
 protected:
  // The record gets no row state and no body here, so the test that presses play adds them itself.
  void SetUp() override {
    LibraryTest::SetUp();
    make();
    folder = root / "Recordings" / "Record";
    std::filesystem::create_directories(folder);
    OpenRecord record;
    record.id = filesRecordID;
    record.folder = folder;
    model->setOpen(record);
  }
  std::filesystem::path folder;
};

// The answer is a single place for the kind, so mixed states need an order: still on its maker
// comes before a running fetch, and unreadable before no room. Files made here and deleted files
// do not count, and if no others are left there is no place at all.
TEST_F(LibraryRecordingFilesTest, SaysWhereTheFilesOfAKindMadeElsewhereAre) {
  struct Case {
    std::string shows;
    std::vector<RecordingFileRow> rows;
    std::map<base::UUID, double> fetching;
    std::optional<Place> audio;
  };
  auto downloaded = [](int n, std::int64_t size, std::optional<std::int64_t> atMs) {
    auto row = fileRow(n, FileKind::audio, FileState::downloaded, size, RecordingFileSource::downloaded);
    if (atMs) row.downloadedAt = Timestamp{*atMs, 0};
    return row;
  };
  auto deleted = fileRow(3, FileKind::audio, FileState::onService, 50);
  deleted.isDeleted = true;
  // With sizes 100 and 300 and the second half fetched, 100 + 150 = 250 of 400 bytes are here.
  // Half of 3 bytes is 1.5 and is shown as 2, so part bytes are rounded and not cut off. Copies
  // fetched at 1000 and 3000 ms show the later time and their summed size, 1 + 2 = 3.
  const std::vector<Case> cases = {
      {"all made here",
       {fileRow(1, FileKind::audio, FileState::sent, 10, RecordingFileSource::recorded)},
       {},
       std::nullopt},
      {"only a deleted file", {deleted}, {}, std::nullopt},
      {"one being fetched, one fetched",
       {downloaded(1, 100, std::nullopt), fileRow(2, FileKind::audio, FileState::onService, 300)},
       {{fileID(2), 0.5}},
       Place{Place::Downloading{250, 400}}},
      {"half of three bytes is two",
       {fileRow(1, FileKind::audio, FileState::onService, 3)},
       {{fileID(1), 0.5}},
       Place{Place::Downloading{2, 3}}},
      {"still on its maker wins over a fetch",
       {fileRow(1, FileKind::audio, FileState::stillOnMaker, 5), fileRow(2, FileKind::audio, FileState::onService, 5)},
       {{fileID(2), 0.1}},
       Place{Place::StillOnMaker{}}},
      {"unreadable wins over no room",
       {fileRow(1, FileKind::audio, FileState::noRoom, 5), fileRow(2, FileKind::audio, FileState::unreadable, 5)},
       {},
       Place{Place::Unreadable{}}},
      {"no room", {fileRow(1, FileKind::audio, FileState::noRoom, 5)}, {}, Place{Place::NoRoom{5}}},
      {"all fetched, the latest time",
       {downloaded(1, 1, 1000), downloaded(2, 2, 3000)},
       {},
       Place{Place::Downloaded{3, Timestamp{3000, 0}}}},
      {"all fetched, no times", {downloaded(1, 1, std::nullopt)}, {}, Place{Place::Downloaded{1, std::nullopt}}},
      {"the screen video is fetched",
       {fileRow(1, FileKind::audio, FileState::onService, 7), fileRow(2, FileKind::screen, FileState::onService, 9)},
       {{fileID(2), 0.2}},
       Place{Place::WaitingToDownload{7}}},
      {"nothing fetched", {fileRow(1, FileKind::audio, FileState::failed, 7)}, {}, Place{Place::NotHere{7}}},
  };
  for (const auto& c : cases) {
    app->fileRows = c.rows;
    ++app->fileRowsVersion;
    // Replaces the whole map, so no fetch of the previous case is left to affect this one.
    model->openRecord().recordingFetches.set(c.fetching);
    EXPECT_EQ(model->openRecord().recordingPlace(FileKind::audio), c.audio) << c.shows;
  }
}

// Rows are read once for the record and not once per kind: asking about audio and then the screen
// video costs one read. Raising the version makes the next question read again, which brings the
// count to 2.
TEST_F(LibraryRecordingFilesTest, ReadsTheRowsOfTheOpenRecordOnlyAfterTheStoreWroteSome) {
  app->fileRows = {fileRow(1, FileKind::audio, FileState::onService, 7)};
  (void)model->openRecord().recordingPlace(FileKind::audio);
  (void)model->openRecord().recordingPlace(FileKind::screen);
  EXPECT_EQ(app->fileRowReads, 1);
  ++app->fileRowsVersion;
  (void)model->openRecord().recordingPlace(FileKind::audio);
  EXPECT_EQ(app->fileRowReads, 2);
}

TEST_F(LibraryRecordingFilesTest, FindsARecordingFileOnlyByAPlainNameInsideItsFolderOrItsDownloadedCopy) {
  auto away = fileRow(1, FileKind::audio, FileState::downloaded, 7, RecordingFileSource::downloaded);
  app->fileRows = {away};
  const auto copy = root / "Downloaded" / "copy.caf";
  std::filesystem::create_directories(copy.parent_path());
  ASSERT_TRUE(base::files::writeAtomically(copy, std::string_view("x")));
  app->downloaded[away.id] = copy;
  // A name made of more than one path component is refused even when it leads to an existing file:
  // from the record's folder, ../../Downloaded/copy.caf is the very copy written above. own.caf
  // has no row, so it counts as made here and keeps its place in the folder although nothing is
  // there.
  const std::vector<std::pair<std::string, std::optional<std::filesystem::path>>> cases = {
      {"own.caf", folder / "own.caf"},  // made here: its place even while missing
      {away.fileName, copy},           {"../../Downloaded/copy.caf", std::nullopt},
      {"sub/own.caf", std::nullopt},   {"..", std::nullopt},
  };
  for (const auto& [name, found] : cases)
    EXPECT_EQ(model->openRecord().recordingFile(name, filesRecordID, folder), found) << name;

  // With a file of that name in both places the record's own folder wins over the downloaded copy.
  ASSERT_TRUE(base::files::writeAtomically(folder / away.fileName, std::string_view("x")));
  EXPECT_EQ(model->openRecord().recordingFile(away.fileName, filesRecordID, folder), folder / away.fileName)
      << "the folder's own first";
  // With both copies gone the answer is empty, unlike own.caf, because the row says the file was
  // made elsewhere and its place in the folder would mislead.
  app->downloaded.clear();
  std::filesystem::remove(folder / away.fileName);
  EXPECT_EQ(model->openRecord().recordingFile(away.fileName, filesRecordID, folder), std::nullopt);
}

TEST_F(LibraryRecordingFilesTest, PlaysNothingWhileTheAudioIsElsewhereAndStampsDownloadedCopiesWhenPlayed) {
  OpenRecord record = *model->open();
  record.state = LibraryRowState{LibraryRowState::None{}};
  record.body = OpenRecord::Body{OpenRecord::Body::NoSpeech{}};
  model->setOpen(record);
  app->fixturePlayer.open(filesRecordID, folder, 60, 0, std::nullopt);

  app->fileRows = {fileRow(1, FileKind::audio, FileState::onService, 7)};
  model->lines().togglePlayback();
  EXPECT_FALSE(app->fixturePlayer.isPlaying());

  app->fileRows = {fileRow(1, FileKind::audio, FileState::downloaded, 7, RecordingFileSource::downloaded),
                   fileRow(2, FileKind::screen, FileState::sent, 7, RecordingFileSource::recorded)};
  // The first press has already read the rows, so without this the model would still take the
  // audio to be on the service and the second press would play nothing.
  ++app->fileRowsVersion;
  model->lines().togglePlayback();
  EXPECT_TRUE(app->fixturePlayer.isPlaying());
  // The screen video was recorded here and is not a downloaded copy, so it gets no stamp.
  EXPECT_EQ(app->played, std::vector{fileID(1)});
}

}  // namespace
}  // namespace tallowmere::library
