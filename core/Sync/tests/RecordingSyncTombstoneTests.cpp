// Own recording files that are gone: the service is told under this account's seal, and a
// refusal tied to one file never holds back the others.
#include <gtest/gtest.h>

#include "core/Account/DeletionSeal.hpp"
#include "core/Export/DownloadedRecordings.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Store/Edits/StoreEdits.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/tests/RecordingSyncFixture.hpp"

namespace tallowmere::synctest {
namespace {

// Each test starts from rows already marked as sent, then changes the details or the record and
// runs the one step under test, so any change in a row or call on the service comes from that
// step.
class RecordingFileTombstoneTest : public RecordingSyncFixture {
 protected:
  // Record 1 promising a screen movie, with its two tracks and the movie sent at revision 3.
  void sentRecord() {
    // A recording file needs the details to promise it: emplacing `screen` is what makes
    // screen.mp4 one of the record's files.
    makeRecord(1, {{"microphone.caf", "m"}, {"system.caf", "s"}, {"screen.mp4", "v"}},
               [](RecordingDetails& details) { details.screen.emplace(); });
    // ownFiles makes the rows, and their state is then set by hand. No upload runs, so the
    // service's list of calls is still empty when a test begins.
    auto own = sync().onQueue([this] { return sync().ownFiles(); });
    ASSERT_TRUE(own && own->size() == 3);
    for (auto row : *own) {
      row.state = RecordingFileState::sent;
      row.revision = 3;
      put(row);
    }
  }
  // The details drop the screen movie, as removing the video from the record does.
  void removeScreen() {
    // The screen entry stays in the details with removedAt set. That mark is what takes the movie
    // off the list; this helper doesn't remove screen.mp4 itself.
    auto details = DetailsStore::read(root_ / "Recordings" / "record 1");
    ASSERT_TRUE(details && details->screen);
    details->screen->removedAt = marlowgate::Timestamp{1'700'000'900'000, 0};
    details->updatedAt = marlowgate::Timestamp{1'700'000'900'000, 0};
    writeDetails(root_ / "Recordings" / "record 1", *details);
  }
  void put(const RecordingFileRow& row) {
    ASSERT_EQ(store_->sync().putRecordingFile(row, marlowgate::Timestamp{}), RecordStore::Outcome::done);
  }
  // Dereferences without a check, so the row must already exist: call it only after sentRecord().
  RecordingFileRow screen() { return *row(1, "screen.mp4", SyncObjectKind::screen); }
  SyncResult<void> tombstones() {
    return sync().onQueue([this] { return sync().sendTombstones(); });
  }
};

TEST_F(RecordingFileTombstoneTest, AFileTheDetailsStillListIsLeftAlone) {
  sentRecord();
  ASSERT_TRUE(tombstones());
  EXPECT_TRUE(service_->callWords().empty());
  for (const auto& row : store_->sync().allRecordingFiles()) EXPECT_FALSE(row.isDeleted);
}

TEST_F(RecordingFileTombstoneTest, AFileTheDetailsNoLongerListGoesUnderTheAccountsSeal) {
  sentRecord();
  removeScreen();
  ASSERT_TRUE(tombstones());
  ASSERT_EQ(service_->tombstones.size(), 1u);
  const auto& sent = service_->tombstones.front();
  EXPECT_EQ(sent.objectID, screen().id);
  EXPECT_EQ(sent.kind, SyncObjectKind::screen);
  // The revision the row held before the call, 3 from sentRecord(). The service's answer then
  // replaces it with 7 in the row.
  EXPECT_EQ(sent.baseRevision, 3);
  EXPECT_EQ(sent.shareSeals, 0u);
  ASSERT_TRUE(sent.seal);
  // Checked with the deletedAt that was sent, because the step picks that moment itself. The seal
  // must match the account, record, kind, file and moment together.
  EXPECT_TRUE(
      DeletionSeal::verifies(*sent.seal, {account_, syncID(1), "screen", screen().id, sent.deletedAt}, accountKey_));
  EXPECT_TRUE(screen().isDeleted);
  EXPECT_EQ(screen().revision, 7);
  EXPECT_FALSE(row(1, "microphone.caf")->isDeleted);

  // A deleted row is never looked at again.
  ASSERT_TRUE(tombstones());
  EXPECT_EQ(service_->tombstones.size(), 1u);
}

TEST_F(RecordingFileTombstoneTest, HowAGoneFileEndsDependsOnItsUploadAndTheServicesAnswer) {
  struct Case {
    const char* name;
    // The revision the row holds before the step; with 0 and no upload the service is never
    // called.
    std::int64_t revision;
    bool withUpload;
    std::map<std::string, ServiceError> failures;
    std::vector<std::string> calls;
    // Whether sendTombstones itself returns an error, which is separate from whether this file
    // ended up marked.
    bool stepFails;
    bool deleted;
    std::int64_t revisionAfter;
  };
  // The word for a tombstone carries the file's id, so a scripted failure hits this file alone.
  const auto screenWord = [this] { return "tombstone " + fileID(1, "screen.mp4", SyncObjectKind::screen).text(); };
  // The error code decides, not the HTTP status: sync.conflict and sync.record_unknown are both
  // 409, yet the first marks the row deleted at its old revision 3 and the second leaves it
  // unmarked. An unreachable service or an ended session fails the whole step and also leaves the
  // row unmarked. A missing upload counts as already stopped, so the tombstone still follows.
  const std::vector<Case> cases{
      {"never on the service: marked without a call", 0, false, {}, {}, false, true, 0},
      {"an upload under way is stopped first", 3, true, {}, {"abort", "tombstone"}, false, true, 7},
      {"an upload the service no longer has",
       3,
       true,
       {{"abort", ServiceRefused{404, "sync.upload_missing", {}}}},
       {"abort", "tombstone"},
       false,
       true,
       7},
      {"an unreachable service at the abort", 3, true, {{"abort", ServiceUnreachable{}}}, {"abort"}, true, false, 3},
      {"another revision on the service",
       3,
       false,
       {{"tombstone", ServiceRefused{409, "sync.conflict", {}}}},
       {"tombstone"},
       false,
       true,
       3},
      {"an ended session",
       3,
       false,
       {{"tombstone", ServiceRefused{401, "account.session_expired", {}}}},
       {"tombstone"},
       true,
       false,
       3},
      {"a refusal of this file alone",
       3,
       false,
       {{"tombstone", ServiceRefused{409, "sync.record_unknown", {}}}},
       {"tombstone"},
       false,
       false,
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    sentRecord();
    auto row = screen();
    // Overrides the 3 from sentRecord(). The state stays `sent` even with an upload id, which is
    // what the last check of the loop relies on.
    row.revision = c.revision;
    if (c.withUpload) row.uploadID = syncID(77);
    put(row);
    removeScreen();
    for (const auto& [word, error] : c.failures) service_->fail(word == "tombstone" ? screenWord() : word, error);

    const auto done = tombstones();
    EXPECT_EQ(!done, c.stepFails);
    std::vector<std::string> calls;
    // Keeps the part before the first space, so a tombstone word loses its file id. A word without
    // a space is kept whole, since find then gives npos.
    for (const auto& word : service_->callWords()) calls.push_back(word.substr(0, word.find(' ')));
    EXPECT_EQ(calls, c.calls);
    const auto after = screen();
    EXPECT_EQ(after.isDeleted, c.deleted);
    EXPECT_EQ(after.revision, c.revisionAfter);
    if (c.deleted) {
      EXPECT_FALSE(after.uploadID);
      EXPECT_EQ(after.state, RecordingFileState::sent);  // every other column as it was
    }
  }
}

TEST_F(RecordingFileTombstoneTest, ARefusedFileIsMarkedAndTheNextOnesStillGo) {
  sentRecord();
  // Deleting the record makes all three of its files gone at once, though its details still list
  // them.
  ASSERT_EQ(store_->edits().tombstone(syncID(1), marlowgate::Timestamp{}), RecordStore::Outcome::done);
  service_->fail("tombstone " + fileID(1, "microphone.caf").text(), ServiceRefused{404, "sync.not_found", {}});
  ASSERT_TRUE(tombstones());
  const auto refused = *row(1, "microphone.caf");
  EXPECT_FALSE(refused.isDeleted);
  // The row gets a general code of the app's own, not the service's sync.not_found.
  EXPECT_EQ(refused.lastCode, "sync.refused");
  EXPECT_TRUE(row(1, "system.caf")->isDeleted);
  EXPECT_TRUE(screen().isDeleted);
}

TEST_F(RecordingFileTombstoneTest, ADeletedRecordTakesItsDownloadedCopiesWithIt) {
  sentRecord();
  // Turns the own row into a downloaded copy. The fields must be set before place() is asked,
  // since it works out the path from this row.
  auto copy = *row(1, "system.caf");
  copy.source = RecordingFileSource::downloaded;
  copy.state = RecordingFileState::downloaded;
  copy.downloadedAt = marlowgate::Timestamp{1000, 0};
  copy.accountID = account_;
  put(copy);
  const auto place = *DownloadedRecordings::place(copy, root_ / "Downloaded Recordings");
  ASSERT_TRUE(base::files::makeFolders(place.parent_path()));
  ASSERT_TRUE(base::files::writeAtomically(place, std::string_view("copy")));

  // While the record lives, a copy is never a gone file, listed or not.
  ASSERT_TRUE(tombstones());
  EXPECT_TRUE(base::files::exists(place));
  EXPECT_FALSE(row(1, "system.caf")->isDeleted);

  ASSERT_EQ(store_->edits().tombstone(syncID(1), marlowgate::Timestamp{}), RecordStore::Outcome::done);
  ASSERT_TRUE(tombstones());
  EXPECT_FALSE(base::files::exists(place));
  const auto gone = *row(1, "system.caf");
  EXPECT_TRUE(gone.isDeleted);
  // The source and download moment go together with the file, so the row no longer claims a copy
  // on this computer.
  EXPECT_FALSE(gone.source);
  EXPECT_FALSE(gone.downloadedAt);
  // One for each of the record's files, the downloaded copy included; the earlier step, with the
  // record alive, sent none.
  EXPECT_EQ(service_->tombstones.size(), 3u);
}

}  // namespace
}  // namespace tallowmere::synctest
