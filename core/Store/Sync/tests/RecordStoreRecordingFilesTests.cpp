/*
 * Checks the recording-file rows: writing and rereading them, listing and forgetting downloaded
 * copies, and skipping rows that cannot be read. The rows come from one helper and are compared
 * whole, so a field lost on the way to the table or back shows up. Alongside the rows the tests
 * watch recordingFilesVersion, which must move with a successful write and stay put after a failed
 * one.
 */
#include <gtest/gtest.h>

#include "core/Store/Sync/RecordingFileRow.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::testing;

class RecordingFiles : public StoreFixture {
 protected:
  // The size depends on n, so rows differ in more than their id. The upload id, parts and revision
  // are filled in so that a reset or a lost column becomes visible.
  static RecordingFileRow file(int n, std::optional<RecordingFileSource> source, RecordingFileState state) {
    RecordingFileRow row;
    row.id = uuid(n);
    row.recordID = uuid(1);
    row.kind = SyncObjectKind::audio;
    row.fileName = "microphone.caf";
    row.source = source;
    row.size = 1000 + n;
    row.state = state;
    row.uploadID = uuid(90);
    row.partsDone = 3;
    row.revision = 7;
    row.accountID = uuid(80);
    return row;
  }
};

TEST_F(RecordingFiles, APutReplacesEverythingButTheFirstCreationTime) {
  auto row = file(1, RecordingFileSource::recorded, RecordingFileState::sending);
  ASSERT_EQ(store_->sync().putRecordingFile(row, at(10)), RecordStore::Outcome::done);
  row.state = RecordingFileState::sent;
  row.sentAt = at(15);
  row.uploadID.reset();
  row.isDeleted = true;
  ASSERT_EQ(store_->sync().putRecordingFile(row, at(20)), RecordStore::Outcome::done);
  EXPECT_EQ(store_->sync().recordingFile(row.id), row);
  // The second put came at 20, but the creation time stays at 10.
  EXPECT_EQ(value("SELECT createdAt FROM recordingFiles"), SQLValue(at(10).text()));
  // The row carries only the flag; the moment in the column is that of the put which set it.
  EXPECT_EQ(value("SELECT deletedAt FROM recordingFiles"), SQLValue(at(20).text()));
  row.isDeleted = false;
  ASSERT_EQ(store_->sync().putRecordingFile(row, at(30)), RecordStore::Outcome::done);
  // Putting the row with the flag off takes the deletion back.
  EXPECT_EQ(value("SELECT deletedAt FROM recordingFiles"), SQLValue());
  // One step for each of the three puts.
  EXPECT_EQ(store_->sync().recordingFilesVersion(), 3);
  EXPECT_EQ(store_->sync().recordingFiles(uuid(1)), std::vector<RecordingFileRow>{row});
}

TEST_F(RecordingFiles, DownloadedCopiesComeLeastRecentlyPlayedFirstAndCanBeForgotten) {
  auto neverPlayed = file(1, RecordingFileSource::downloaded, RecordingFileState::downloaded);
  auto playedLate = file(2, RecordingFileSource::downloaded, RecordingFileState::downloaded);
  auto playedEarly = file(3, RecordingFileSource::downloaded, RecordingFileState::downloaded);
  auto fetching = file(4, RecordingFileSource::downloaded, RecordingFileState::downloading);
  auto own = file(5, RecordingFileSource::imported, RecordingFileState::sent);
  auto others = file(6, std::nullopt, RecordingFileState::onService);
  // Stored in an order other than the expected one, so the list cannot pass by following
  // insertion.
  for (const auto& row : {playedLate, neverPlayed, playedEarly, fetching, own, others})
    ASSERT_EQ(store_->sync().putRecordingFile(row, at(10)), RecordStore::Outcome::done);
  // The later moment at an earlier wall offset: ordered by the moment, not the text.
  store_->sync().markPlayed(playedLate.id, at(200, -36000));
  // The instants are 100 and 200, but the offsets of ten hours ahead and ten behind put the texts
  // the other way round.
  store_->sync().markPlayed(playedEarly.id, at(100, 36000));
  auto ids = [](const std::vector<RecordingFileRow>& rows) {
    std::vector<base::UUID> ids;
    for (const auto& row : rows) ids.push_back(row.id);
    return ids;
  };
  // The copy never played comes first, then the one played at 100, then the one played at 200. The
  // file still downloading is left out despite its source, as are the imported file and the one
  // with no source.
  EXPECT_EQ(ids(store_->sync().downloadedFiles()), (std::vector<base::UUID>{uuid(1), uuid(3), uuid(2)}));

  const auto version = store_->sync().recordingFilesVersion();
  ASSERT_EQ(store_->sync().forgetDownloadedCopies(), RecordStore::Outcome::done);
  // Forgetting moves the version by one for the whole call, not once for each copy.
  EXPECT_EQ(store_->sync().recordingFilesVersion(), version + 1);
  EXPECT_TRUE(store_->sync().downloadedFiles().empty());
  auto forgotten = store_->sync().recordingFile(uuid(2));
  ASSERT_TRUE(forgotten);
  // A forgotten copy keeps its row: it loses its source and its parts and goes back to onService,
  // so the file can still be listed.
  EXPECT_EQ(forgotten->state, RecordingFileState::onService);
  EXPECT_EQ(forgotten->source, std::nullopt);
  EXPECT_EQ(forgotten->partsDone, 0);
  // Files that are not downloaded copies must come through unchanged in every field.
  EXPECT_EQ(store_->sync().recordingFile(own.id), own);
  EXPECT_EQ(store_->sync().recordingFile(others.id), others);
}

TEST_F(RecordingFiles, UnreadableRowsAreSkippedAndFailedWritesLeaveTheVersion) {
  ASSERT_EQ(store_->sync().putRecordingFile(file(1, RecordingFileSource::recorded, RecordingFileState::waiting), at(1)),
            RecordStore::Outcome::done);
  ASSERT_EQ(store_->sync().putRecordingFile(file(2, RecordingFileSource::recorded, RecordingFileState::waiting), at(1)),
            RecordStore::Outcome::done);
  // The stored words are matched with their case, so the capital letter makes this row unreadable.
  exec("UPDATE recordingFiles SET state = 'Waiting' WHERE id = ?", {uuid(2).text()});
  EXPECT_EQ(store_->sync().allRecordingFiles().size(), 1u);
  const auto version = store_->sync().recordingFilesVersion();
  exec("DROP TABLE recordingFiles");
  EXPECT_EQ(store_->sync().markPlayed(uuid(1), at(2)), RecordStore::Outcome::failed);
  // Nothing was written, so readers get no signal to look again.
  EXPECT_EQ(store_->sync().recordingFilesVersion(), version);

  // A default row has no source and no size, which covers the fallbacks of both helpers.
  RecordingFileRow bare;
  EXPECT_FALSE(bare.isOwn());
  EXPECT_EQ(bare.shownSize(), 0);
  bare.objectSize = 12;
  EXPECT_EQ(bare.shownSize(), 12);
}

}  // namespace
