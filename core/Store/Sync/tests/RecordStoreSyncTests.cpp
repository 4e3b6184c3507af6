/*
 * Exercises the sync side of a store: its cursor, object states, recording file rows, whole
 * batches and the write mark. Tests write and read back through store_->sync(), while exec and
 * value run SQL directly to plant column values or look past that interface. Where a step must
 * fail, a temporary trigger aborts one chosen statement and the test compares the store with its
 * state before the batch. Table-driven tests share one store among their cases, so each loop
 * restores what it depends on or takes a fresh reading before it acts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/Store/Sync/StoreSync.hpp"
#include "core/Store/Sync/SyncBatch.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::testing;

class Sync : public StoreFixture {
 protected:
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
    ASSERT_EQ(store_->sync().putRecordingFile(row, at(1)), RecordStore::Outcome::done);
  }
  static SyncObjectState object(int n, bool tombstone = false) {
    return {SyncObjectKind::details, uuid(n),  uuid(1), "2026-01-01T00:00:00.000Z", 3, at(9),
            "format.newer_version",  tombstone};
  }
};

// beginSync compares the stored account with the one given. On a difference it drops the object
// states, sets the cursor's revision to 0 and keeps just the files recorded here; a file with no
// source goes like a downloaded one. On a match all of that stays as it was.
TEST_F(Sync, AnotherAccountStartsTheSyncStateAgainFromNothing) {
  EXPECT_EQ(store_->sync().syncCursor(), StoreSync::SyncCursor{});
  putFile(1, RecordingFileSource::recorded);
  putFile(2, RecordingFileSource::downloaded);
  putFile(3, std::nullopt);
  ASSERT_EQ(store_->sync().putSyncObject(object(10), at(1)), RecordStore::Outcome::done);
  ASSERT_EQ(store_->sync().setSyncRevision(40), RecordStore::Outcome::done);
  // Read after the setup, whose writes may have moved it. A reset counts as one step however many
  // rows it touches: the first case drops two files and changes a third, and still adds 1.
  auto version = store_->sync().recordingFilesVersion();
  // The letters matter: an ID of digits alone would read the same in lower case, and the third
  // case would test nothing.
  const auto account = *base::UUID::fromText("ABCDEF00-0000-4000-8000-0000000000AB");

  struct Case {
    const char* name;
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
    // No account is stored as NULL. The revision is put back to 40 because a reset in the case
    // before has set it to 0.
    exec("UPDATE store SET syncAccountID = ?, syncRevision = 40",
         {c.storedAccount.empty() ? SQLValue() : SQLValue(c.storedAccount)});
    // Put back before every call, so that an empty list afterwards is the work of this beginSync
    // and not of an earlier case.
    ASSERT_EQ(store_->sync().putSyncObject(object(10), at(1)), RecordStore::Outcome::done);
    ASSERT_EQ(store_->sync().beginSync(account), RecordStore::Outcome::done);
    EXPECT_EQ(store_->sync().recordingFilesVersion(), version + (c.resets ? 1 : 0));
    version = store_->sync().recordingFilesVersion();
    EXPECT_EQ(store_->sync().syncObjects().empty(), c.resets);
    EXPECT_EQ(store_->sync().syncCursor().revision, c.resets ? 0 : 40);
    EXPECT_EQ(store_->sync().syncCursor().accountID, account);
  }
  // Only this computer's own file stays, waiting again for the new account.
  auto files = store_->sync().allRecordingFiles();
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
  // A stored 7 asked to become 5 stays 7, a missing revision gives way to 9, and a stored 7.9 does
  // not keep 8 out.
  const Case cases[] = {{SQLValue(7), 5, 7}, {SQLValue(), 9, 9}, {SQLValue(7.9), 8, 8}};
  for (const auto& c : cases) {
    exec("UPDATE store SET syncRevision = ?", {c.stored});
    ASSERT_EQ(store_->sync().setSyncRevision(c.asked), RecordStore::Outcome::done);
    EXPECT_EQ(store_->sync().syncCursor().revision, c.after);
  }
  store_->sync().resetSyncRevision();
  EXPECT_EQ(store_->sync().syncCursor().revision, 0);
  store_->sync().setSyncSucceeded(at(44));
  EXPECT_EQ(store_->sync().syncCursor().lastSuccessAt, at(44));
}

TEST_F(Sync, ObjectRowsAreKeyedByKindAndUpperCaseId) {
  auto state = object(10, true);
  ASSERT_EQ(store_->sync().putSyncObject(state, at(1)), RecordStore::Outcome::done);
  EXPECT_EQ(store_->sync().syncObject(SyncObjectKind::details, uuid(10)), state);
  EXPECT_EQ(value("SELECT id FROM syncObjects"), SQLValue("details/" + uuid(10).text()));
  state.isTombstone = false;
  state.lastCode.reset();
  // The second put updates the same row: the new fields are read back, while createdAt keeps the
  // time of the first put.
  ASSERT_EQ(store_->sync().putSyncObject(state, at(2)), RecordStore::Outcome::done);
  EXPECT_EQ(store_->sync().syncObject(SyncObjectKind::details, uuid(10)), state);
  EXPECT_EQ(value("SELECT createdAt FROM syncObjects"), SQLValue(at(1).text()));
  EXPECT_EQ(store_->sync().syncObject(SyncObjectKind::transcript, uuid(10)), std::nullopt);

  const std::string insert =
      "INSERT INTO syncObjects (id, kind, recordID) VALUES (?, ?, '00000000-0000-4000-8000-000000000001')";
  exec(insert, {"details/00000000-0000-4000-8000-00000000000a", "details"});  // lower case: not found by key
  exec(insert, {"image/not-a-uuid", "image"});
  exec(insert, {"video/" + uuid(12).text(), "video"});
  exec(insert, {"image/" + uuid(13).text() + "/", "image"});
  auto all = store_->sync().syncObjects();
  // Five rows are stored and three are listed. The text not-a-uuid cannot give an object ID, while
  // the slash after the last UUID does no harm: that row is read as object 13.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].objectID, uuid(13));
  // The lookup goes by the exact key text, in which the ID is upper case, so the row ending in 00a
  // does not answer for 00A.
  EXPECT_EQ(
      store_->sync().syncObject(SyncObjectKind::details, *base::UUID::fromText("00000000-0000-4000-8000-00000000000A")),
      std::nullopt);
}

// A page's states, applied files and cursor are one transaction: each case writes one batch over
// a store holding object 10 at revision 3 and the cursor at 40.
TEST_F(Sync, ABatchLandsWholeOrNotAtAll) {
  auto revised = object(10);
  revised.revision = 8;
  revised.lastCode.reset();
  auto other = object(11);
  other.kind = SyncObjectKind::transcript;
  const RecordFileChange file{RecordFileChange::TranscriptFile{Transcript{}, "/nowhere"}};
  // Fires for the key of `other` alone, so `revised`, listed before it in the same batch, has to
  // be undone as well.
  const std::string refuseOther = "CREATE TEMP TRIGGER refuseSyncBatch BEFORE INSERT ON syncObjects WHEN NEW.id = '" +
                                  other.key() + "' BEGIN SELECT RAISE(ABORT, 'refused'); END";
  // Watches syncRevision alone, so applyFile's update of syncLastSuccessAt in the same table
  // passes and the batch fails at its cursor.
  const std::string refuseCursor =
      "CREATE TEMP TRIGGER refuseSyncBatch BEFORE UPDATE OF syncRevision ON store BEGIN SELECT RAISE(ABORT, "
      "'refused'); END";

  struct Case {
    const char* name;
    SyncBatch batch;
    std::string trigger;  // makes one step of the batch fail
    bool fileFails;       // the second applied file fails
    bool lands;
    std::int64_t cursor;  // afterwards
  };
  // In the second case object 10 gets revision 8 and then 3 again, so 3 must remain; with no
  // cursor in the batch, 40 stays. In the sixth the first file's mark is already written when the
  // second file fails, and it must vanish with the rest.
  const Case cases[] = {
      {"states and cursor", {{revised, other}, {}, 55}, "", false, true, 55},
      {"the later state of one object wins", {{other, revised, object(10)}, {}, std::nullopt}, "", false, true, 40},
      {"a cursor below the stored one stays", {{revised}, {}, 30}, "", false, true, 40},
      {"files applied with their states", {{revised}, {file, file}, 55}, "", false, true, 55},
      {"a state refused", {{revised, other}, {file}, 55}, refuseOther, false, false, 40},
      {"a file refused", {{revised}, {file, file}, 55}, "", true, false, 40},
      {"the cursor refused", {{revised}, {file}, 55}, refuseCursor, false, false, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM syncObjects");
    // Has to run before the case's trigger exists: refuseCursor would refuse this very update of
    // syncRevision.
    exec("UPDATE store SET syncRevision = 40, syncLastSuccessAt = NULL");
    ASSERT_EQ(store_->sync().putSyncObject(object(10), at(1)), RecordStore::Outcome::done);
    // A TEMP trigger acts on the connection that made it, so exec has to use the one the batch is
    // written through.
    if (!c.trigger.empty()) exec(c.trigger);
    int applied = 0;
    // Each applied file leaves its mark in the same transaction; the second fails when asked.
    auto applyFile = [&](SQLiteConnection& db, const RecordFileChange&) -> SQLResult<bool> {
      if (++applied == 2 && c.fileFails) return std::unexpected(SQLiteFailure{1});
      if (auto done = db.run("UPDATE store SET syncLastSuccessAt = ?", {at(applied).text()}); !done)
        return std::unexpected(done.error());
      return false;
    };
    EXPECT_EQ(store_->sync().writeSyncBatch(c.batch, at(2), applyFile),
              c.lands ? RecordStore::Outcome::done : RecordStore::Outcome::failed);
    EXPECT_EQ(store_->sync().syncCursor().revision, c.cursor);
    const auto files = static_cast<std::int64_t>(c.batch.files.size());
    // The mark is at(number of files), so at(2) shows that both files were applied. A failed batch
    // leaves the NULL set above.
    EXPECT_EQ(store_->sync().syncCursor().lastSuccessAt,
              c.lands && files > 0 ? std::optional(at(files)) : std::nullopt);
    // Works out the outcome in plain code: a state with a known key is replaced in place, a new
    // key goes to the end. The first case gives `revised`, then `other`.
    std::vector<SyncObjectState> expected{object(10)};
    if (c.lands) {
      for (const auto& state : c.batch.states) {
        auto same = std::find_if(expected.begin(), expected.end(),
                                 [&](const SyncObjectState& e) { return e.key() == state.key(); });
        if (same == expected.end())
          expected.push_back(state);
        else
          *same = state;
      }
    }
    EXPECT_EQ(store_->sync().syncObjects(), expected);
    // The next trigger uses the same name, and refuseCursor would also stop the next case's setup.
    if (!c.trigger.empty()) exec("DROP TRIGGER refuseSyncBatch");
  }
  EXPECT_EQ(store_->sync().writeSyncBatch(SyncBatch{}, at(3)), RecordStore::Outcome::done)
      << "an empty batch writes nothing";
}

TEST_F(Sync, ABatchsRecordingFileRowsLandWithItOrNotAtAll) {
  RecordingFileRow file;
  file.id = uuid(20);
  file.recordID = uuid(1);
  file.kind = SyncObjectKind::audio;
  file.fileName = "microphone.caf";
  file.state = RecordingFileState::onService;
  file.revision = 7;
  file.objectSize = 4096;
  auto refused = object(11);
  refused.kind = SyncObjectKind::transcript;
  struct Case {
    const char* name;
    bool stateRefused;
  };
  // The states of the first case remain, so in the second the refused key is already stored. The
  // trigger still fires, because it runs before an INSERT even when that would end as an update of
  // the existing row.
  for (const auto& c : {Case{"the batch lands", false}, Case{"a state of the batch is refused", true}}) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM recordingFiles");
    if (c.stateRefused)
      exec("CREATE TEMP TRIGGER refuseSyncBatch BEFORE INSERT ON syncObjects WHEN NEW.id = '" + refused.key() +
           "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const auto version = store_->sync().recordingFilesVersion();
    EXPECT_EQ(store_->sync().writeSyncBatch(SyncBatch{{object(10), refused}, {}, 55, {file}}, at(2)),
              c.stateRefused ? RecordStore::Outcome::failed : RecordStore::Outcome::done);
    auto stored = store_->sync().recordingFile(file.id);
    EXPECT_EQ(stored.has_value(), !c.stateRefused);
    if (stored) {
      EXPECT_EQ(stored->revision, 7);
      EXPECT_EQ(stored->objectSize, 4096);
    }
    // The recording files' readers are told only of rows that landed.
    EXPECT_EQ(store_->sync().recordingFilesVersion(), version + (c.stateRefused ? 0 : 1));
    if (c.stateRefused) exec("DROP TRIGGER refuseSyncBatch");
  }
}

TEST_F(Sync, StatesAreReadByTheirKeysInOneGo) {
  auto image = object(12);
  image.kind = SyncObjectKind::image;
  for (const auto& state : {object(10), object(11), image})
    ASSERT_EQ(store_->sync().putSyncObject(state, at(1)), RecordStore::Outcome::done);
  auto otherKind = object(10);
  otherKind.kind = SyncObjectKind::transcript;
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::vector<SyncObjectState> read;
  };
  // Keys without a state are passed over, so the result can be shorter than the request: 13 and 11
  // are asked for and 11 comes back.
  const Case cases[] = {
      {"none asked", {}, {}},
      {"some of them", {object(10).key(), image.key()}, {object(10), image}},
      {"a key without a state", {object(13).key(), object(11).key()}, {object(11)}},
      {"the same id of another kind", {otherKind.key()}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(store_->sync().readSyncObjectsOf(c.keys), c.read) << c.name;
}

TEST_F(Sync, MarkedStatesAreReadByTheirCodeAlone) {
  auto held = object(10);
  held.lastCode = "sync.change_held";
  auto otherCode = object(11);
  auto noCode = object(12);
  noCode.lastCode.reset();
  auto heldToo = object(13);
  heldToo.kind = SyncObjectKind::image;
  heldToo.lastCode = "sync.change_held";
  for (const auto& state : {held, otherCode, noCode, heldToo})
    ASSERT_EQ(store_->sync().putSyncObject(state, at(1)), RecordStore::Outcome::done);
  EXPECT_EQ(store_->sync().readSyncObjectsMarked("sync.change_held"), (std::vector<SyncObjectState>{held, heldToo}));
  EXPECT_EQ(store_->sync().readSyncObjectsMarked("sync.nothing"), std::vector<SyncObjectState>{});
}

// The write mark moves with every write that could change what a sync pass reads, by this store
// or by any other connection to its file, and stands still while only reads happen.
TEST_F(Sync, TheWriteMarkMovesWithEveryWriterAndOnlyWithWrites) {
  ASSERT_EQ(store_->sync().putSyncObject(object(10), at(1)), RecordStore::Outcome::done);
  // A second connection to the same file plays another writer. This store's own counts of changed
  // rows do not include its commits.
  auto otherConnection = SQLiteConnection::open(store_->url().string(), false);
  ASSERT_TRUE(otherConnection);
  struct Case {
    const char* name;
    std::function<void()> act;
    bool moves;
  };
  // WHERE 0 and the dropped table commit without changing a row, so a mark built on counts of
  // changed rows alone would stand still where these cases expect it to move.
  const Case cases[] = {
      {"reads only",
       [&] {
         (void)store_->sync().syncObjects();
         (void)store_->records();
         (void)store_->sync().syncCursor();
       },
       false},
      {"a state put", [&] { ASSERT_EQ(store_->sync().putSyncObject(object(11), at(2)), RecordStore::Outcome::done); },
       true},
      {"the same state put again",
       [&] { ASSERT_EQ(store_->sync().putSyncObject(object(11), at(2)), RecordStore::Outcome::done); }, true},
      {"the cursor raised", [&] { ASSERT_EQ(store_->sync().setSyncRevision(90), RecordStore::Outcome::done); }, true},
      {"a commit that changes no row", [&] { exec("UPDATE records SET title = 'x' WHERE 0"); }, true},
      {"a table dropped", [&] { exec("DROP TABLE heldDeletions"); }, true},
      {"another connection's commit",
       [&] { ASSERT_TRUE((*otherConnection)->execute("UPDATE syncObjects SET revision = 9")); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = store_->sync().writeMark();
    c.act();
    EXPECT_EQ(store_->sync().writeMark() != before, c.moves);
  }
}

}  // namespace
