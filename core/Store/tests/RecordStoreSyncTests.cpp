/*
 * Drives the sync side of the record store: the cursor, the recording files and the rows of
 * syncObjects. The tests put rows in through the store's own calls, or write SQL by hand for
 * states those calls would not leave behind, then read back through the public getters. The cases
 * of a table share one store, so each starts by setting again what the one before may have
 * changed.
 */
#include <gtest/gtest.h>

#include "core/Store/tests/StoreFixture.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::testing;

class Sync : public StoreFixture {
 protected:
  // Fills the upload fields with values a waiting file would not have (sent, revision 4, an upload
  // ID, a sent time), so a reset shows in all of them. A failed ASSERT here leaves this helper but
  // not the test that called it.
  void putFile(int n, std::optional<RecordingFileSource> source) {
    RecordingFileRow row;
    row.id = uuid(n);
    row.recordID = uuid(1);
    row.fileName = "system.caf";
    row.source = source;
    row.state = RecordingFileState::sent;
    row.revision = 4;
    row.uploadID = uuid(90);
    row.sentAt = at(3);
    ASSERT_EQ(store_->putRecordingFile(row, at(1)), RecordStore::Outcome::done);
  }
  static SyncObjectState object(int n, bool tombstone = false) {
    return {SyncObjectKind::details, uuid(n),  uuid(1), "2026-01-01T00:00:00.000Z", 3, at(9),
            "format.newer_version",  tombstone};
  }
};

TEST_F(Sync, AnotherAccountStartsTheSyncStateAgainFromNothing) {
  EXPECT_EQ(store_->syncCursor(), RecordStore::SyncCursor{});
  putFile(1, RecordingFileSource::recorded);
  putFile(2, RecordingFileSource::downloaded);
  putFile(3, std::nullopt);
  ASSERT_EQ(store_->putSyncObject(object(10), at(1)), RecordStore::Outcome::done);
  ASSERT_EQ(store_->setSyncRevision(40), RecordStore::Outcome::done);
  auto version = store_->recordingFilesVersion();
  // Has letters in it, unlike the digits of uuid(n), so that upper and lower case can differ.
  const auto account = *base::UUID::fromText("ABCDEF00-0000-4000-8000-0000000000AB");

  struct Case {
    const char* name;
    // Empty stands for NULL in the column.
    std::string storedAccount;  // before the call
    bool resets;
  };
  const Case cases[] = {
      {"no account yet", "", true},
      {"the same account", account.text(), false},
      {"the same account in lower case", "abcdef00-0000-4000-8000-0000000000ab", true},
      {"another account", uuid(51).text(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets the revision to 40 again, since a case that resets leaves 0. The first case ends at 0,
    // and the second must still find 40.
    exec("UPDATE store SET syncAccountID = ?, syncRevision = 40",
         {c.storedAccount.empty() ? SQLValue() : SQLValue(c.storedAccount)});
    ASSERT_EQ(store_->putSyncObject(object(10), at(1)), RecordStore::Outcome::done);
    ASSERT_EQ(store_->beginSync(account), RecordStore::Outcome::done);
    // Only a reset raises the version, and by exactly one; beginning again with the same account
    // leaves it alone.
    EXPECT_EQ(store_->recordingFilesVersion(), version + (c.resets ? 1 : 0));
    version = store_->recordingFilesVersion();
    EXPECT_EQ(store_->syncObjects().empty(), c.resets);
    EXPECT_EQ(store_->syncCursor().revision, c.resets ? 0 : 40);
    EXPECT_EQ(store_->syncCursor().accountID, account);
  }
  // Only this computer's own file stays, waiting again for the new account.
  auto files = store_->allRecordingFiles();
  // Of the three files the recorded one is left; the downloaded one and the one without a source
  // are gone.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].id, uuid(1));
  EXPECT_EQ(files[0].state, RecordingFileState::waiting);
  EXPECT_EQ(files[0].revision, 0);
  EXPECT_EQ(files[0].uploadID, std::nullopt);
  EXPECT_EQ(files[0].sentAt, std::nullopt);
  EXPECT_EQ(files[0].accountID, account);
}

TEST_F(Sync, TheRevisionOnlyRises) {
  struct Case {
    SQLValue stored;
    std::int64_t asked;
    std::int64_t after;
  };
  // A stored 7 withstands 5, NULL gives way to 9, and a real 7.9 gives way to 8.
  const Case cases[] = {{SQLValue(7), 5, 7}, {SQLValue(), 9, 9}, {SQLValue(7.9), 8, 8}};
  for (const auto& c : cases) {
    exec("UPDATE store SET syncRevision = ?", {c.stored});
    ASSERT_EQ(store_->setSyncRevision(c.asked), RecordStore::Outcome::done);
    EXPECT_EQ(store_->syncCursor().revision, c.after);
  }
  // The way back down: the last case left 8, and this makes it 0.
  store_->resetSyncRevision();
  EXPECT_EQ(store_->syncCursor().revision, 0);
  store_->setSyncSucceeded(at(44));
  EXPECT_EQ(store_->syncCursor().lastSuccessAt, at(44));
}

TEST_F(Sync, ObjectRowsAreKeyedByKindAndUpperCaseId) {
  auto state = object(10, true);
  ASSERT_EQ(store_->putSyncObject(state, at(1)), RecordStore::Outcome::done);
  EXPECT_EQ(store_->syncObject(SyncObjectKind::details, uuid(10)), state);
  EXPECT_EQ(value("SELECT id FROM syncObjects"), SQLValue("details/" + uuid(10).text()));
  state.isTombstone = false;
  state.lastCode.reset();
  ASSERT_EQ(store_->putSyncObject(state, at(2)), RecordStore::Outcome::done);
  EXPECT_EQ(store_->syncObject(SyncObjectKind::details, uuid(10)), state);
  // The second put rewrote the row in place: the tombstone mark and code changed, but createdAt is
  // still that of the first.
  EXPECT_EQ(value("SELECT createdAt FROM syncObjects"), SQLValue(at(1).text()));
  EXPECT_EQ(store_->syncObject(SyncObjectKind::transcript, uuid(10)), std::nullopt);

  const std::string insert =
      "INSERT INTO syncObjects (id, kind, recordID) VALUES (?, ?, '00000000-0000-4000-8000-000000000001')";
  exec(insert, {"details/00000000-0000-4000-8000-00000000000a", "details"});  // lower case: not found by key
  exec(insert, {"image/not-a-uuid", "image"});
  exec(insert, {"video/" + uuid(12).text(), "video"});
  exec(insert, {"image/" + uuid(13).text() + "/", "image"});
  auto all = store_->syncObjects();
  // Five rows are stored and three come back. The key with a slash after its UUID still reads as
  // uuid(13).
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].objectID, uuid(13));
  EXPECT_EQ(store_->syncObject(SyncObjectKind::details, *base::UUID::fromText("00000000-0000-4000-8000-00000000000A")),
            std::nullopt);
}

}  // namespace
