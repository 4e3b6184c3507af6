/*
 * Tests the record edits and merges against a real store seeded with three records, one person and
 * four links. The fixture counts what the store publishes and collects the edits it raises, so a
 * test can check both the rows and what the handlers heard. Failures are forced with SQLite
 * triggers that refuse updates for one record, which shows that a write that breaks off leaves
 * nothing behind. Times are small numbers passed to at(), so each expected value can be traced to
 * the call that wrote it.
 */
#include <gtest/gtest.h>

#include "core/Store/Edits/StoreEdits.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace tallowmere::testing {
namespace {

using Role = RecordPersonLink::Role;

// Records 1 to 3, written by another device; person P linked to each (links 1 to 3), and a link 4
// of record 1 tombstoned long ago.
class RecordEditsTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    seed(*store_);
    store_->onChange([this](const RecordStoreSnapshot&) { ++published_; });
    store_->onEdit([this](const base::UUID& id, RecordStore::Edit edit) { edits_.emplace_back(id, edit); });
  }
  // Static and given its store, so that a test which opens stores of its own can seed them alike.
  static void seed(RecordStore& store) {
    ASSERT_EQ(store.write([&](SQLiteConnection& db) -> SQLResult<bool> {
      for (int n = 1; n <= 3; ++n) {
        auto row = recordRow(n, n * 1000);
        // A device other than the store's own, so that a row touched by an edit can be told from
        // one left or put back as it was.
        row.deviceID = uuid(900);
        if (auto done = RecordRows::insertRecord(db, row); !done) return std::unexpected(done.error());
      }
      PersonRow p;
      p.id = uuid(100);
      p.createdAt = p.updatedAt = at(10);
      p.deviceID = uuid(900);
      p.name = p.nameKey = "p";
      if (auto done = RecordRows::insertPerson(db, p); !done) return std::unexpected(done.error());
      for (int n = 1; n <= 4; ++n) {
        // Link n has id 200 + n and joins record n to the person, except link 4, which has id 204
        // and belongs to record 1.
        RecordPersonLink l{uuid(200 + n),        at(10),    at(20),         std::nullopt, uuid(900),
                           uuid(n == 4 ? 1 : n), uuid(100), Role::attendee, uuid(30 + n), std::nullopt};
        if (n == 4) l.deletedAt = at(15);
        if (auto done = RecordRows::insertLink(db, l); !done) return std::unexpected(done.error());
      }
      // False, so seeding is not published.
      return false;
    }),
              RecordStore::Outcome::done);
  }
  // Needs a record that has a row, since the result is dereferenced unchecked. Tombstoned records
  // are found too, which the tests on deletedAt rely on.
  RecordRow rowNow(int n) { return *store_->record(uuid(n)); }
  RecordPersonLink linkNow(int n) {
    for (const auto& l : store_->allLinks())
      if (l.id == uuid(200 + n)) return l;
    ADD_FAILURE() << "no link";
    return {};
  }
  // Makes each later update of the given record's rows in this table fail, by a trigger that
  // aborts the statement. Records are matched by their id, links by their recordID. The trigger's
  // name comes from the table alone, so a test can call this once per table.
  void refuseUpdatesOf(const std::string& table, int record) {
    exec("CREATE TRIGGER refuse" + table + " BEFORE UPDATE ON " + table + " WHEN NEW." +
         (table == "records" ? "id" : "recordID") + " = '" + uuid(record).text() +
         "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }

  int published_ = 0;
  std::vector<std::pair<base::UUID, RecordStore::Edit>> edits_;
};

TEST_F(RecordEditsTest, ATitleEditIsHandedOnOnlyWhenTheTitleChanged) {
  struct Case {
    const char* shows;
    int record;
    std::string title;
    bool edit;
  };
  // The order matters: the first case needs the seeded title, which the second one replaces.
  const std::vector<Case> cases = {
      {"the title it already has", 1, "Meeting 1", false},
      {"a new title", 1, "Planning", true},
      {"a record without a row", 77, "Planning", false},
  };
  for (const auto& c : cases) {
    edits_.clear();
    const int before = published_;
    EXPECT_EQ(store_->edits().setTitle(c.title, uuid(c.record), at(3000)), RecordStore::Outcome::done) << c.shows;
    // Each write publishes once, also when the title stayed the same or no row matched; only the
    // edit handler is selective.
    EXPECT_EQ(published_, before + 1) << c.shows;
    EXPECT_EQ(edits_.size(), c.edit ? 1u : 0u) << c.shows;
    if (c.edit) {
      EXPECT_EQ(edits_[0], std::pair(uuid(c.record), RecordStore::Edit::title)) << c.shows;
    }
  }
  EXPECT_EQ(rowNow(1).title, "Planning");
  EXPECT_EQ(rowNow(1).updatedAt, at(3000));
  EXPECT_EQ(rowNow(1).deviceID, storeDevice);
}

TEST_F(RecordEditsTest, TheCopyStateKeepsWhatAnEditLeavesOut) {
  const base::Bytes bookmark = base::bytesOf("folder");
  // Written at 500 but edited at 501, so the two columns cannot be mistaken for each other below.
  ASSERT_EQ(store_->edits().setCopy(uuid(1), RecordRow::CopyState::written, "copy.md", bookmark, at(500), at(501)),
            RecordStore::Outcome::done);
  ASSERT_EQ(store_->edits().setCopy(uuid(1), RecordRow::CopyState::waiting, std::nullopt, std::nullopt, std::nullopt,
                                    at(502)),
            RecordStore::Outcome::done);
  auto row = rowNow(1);
  EXPECT_EQ(row.markdownState, RecordRow::CopyState::waiting);
  EXPECT_EQ(row.markdownFileName, "copy.md");
  EXPECT_EQ(row.markdownFolderBookmark, bookmark);
  EXPECT_EQ(row.markdownWrittenAt, at(500));
  EXPECT_EQ(row.updatedAt, at(502));
  EXPECT_EQ(published_, 2);

  ASSERT_EQ(store_->edits().setCopyRenameDue(true, uuid(1), at(503)), RecordStore::Outcome::done);
  ASSERT_EQ(store_->edits().setCopyRenameDue(false, uuid(1), at(504)), RecordStore::Outcome::done);
  EXPECT_EQ(value("SELECT markdownRenameDue FROM records WHERE id = ?", {stored::id(uuid(1))}), SQLValue(0));
  EXPECT_EQ(published_, 2) << "a due rename publishes nothing";
}

TEST_F(RecordEditsTest, ATombstoneTakesTheLiveLinksAlongAndTheFirstOneWins) {
  ASSERT_EQ(store_->edits().tombstone(uuid(1), at(3000)), RecordStore::Outcome::done);
  ASSERT_EQ(store_->edits().tombstone(uuid(1), at(4000)), RecordStore::Outcome::done);
  // The second tombstone changed no row and was published all the same.
  EXPECT_EQ(published_, 2);
  EXPECT_EQ(rowNow(1).deletedAt, at(3000));
  EXPECT_EQ(linkNow(1).deletedAt, at(3000));
  EXPECT_EQ(linkNow(4).deletedAt, at(15)) << "a link tombstoned before keeps its moment";
  EXPECT_EQ(linkNow(2).deletedAt, std::nullopt) << "another record's link";

  // The trigger sits on the links, so the update of record 2 itself passes first and must then be
  // rolled back.
  refuseUpdatesOf("recordPeople", 2);
  EXPECT_EQ(store_->edits().tombstone(uuid(2), at(5000)), RecordStore::Outcome::failed);
  EXPECT_EQ(rowNow(2).deletedAt, std::nullopt) << "the record is not tombstoned without its links";
  EXPECT_EQ(store_->edits().tombstone(uuid(77), at(5000)), RecordStore::Outcome::done) << "no row is no failure";
}

TEST_F(RecordEditsTest, AMergeIsUndoneToTheRowsAsTheyWere) {
  EXPECT_EQ(store_->edits().mergeMemento({uuid(1), uuid(77)}), std::nullopt) << "a source without a row";
  const auto before = store_->allRecords();
  // The ids are given as 2, 1, against the seeded order, to show that the memento follows the
  // caller.
  const auto memento = store_->edits().mergeMemento({uuid(2), uuid(1)});
  ASSERT_TRUE(memento);
  ASSERT_EQ(memento->records.size(), 2u);
  EXPECT_EQ(memento->records[0].id, uuid(2)) << "in the order of the ids";
  // Link 4 belongs to record 1 too, but is missing here because it was tombstoned at 15.
  EXPECT_EQ(memento->links, (std::vector<RecordPersonLink>{linkNow(2), linkNow(1)})) << "live links only";

  ASSERT_EQ(store_->edits().tombstoneMergedSources({uuid(2), uuid(1)}, at(3000)), RecordStore::Outcome::done);
  // Retiring record 2 again at 3100 must succeed and leave the 3000 in place.
  ASSERT_EQ(store_->edits().tombstoneMergedSources({uuid(2)}, at(3100)), RecordStore::Outcome::done);
  EXPECT_EQ(rowNow(2).deletedAt, at(3000)) << "the first tombstone stays";
  EXPECT_EQ(linkNow(1).deletedAt, at(3000));

  // Record 3 stands in for the merged record; it is an ordinary seeded record with one live link.
  ASSERT_EQ(store_->edits().undoMerge(*memento, uuid(3), at(4000)), RecordStore::Outcome::done);
  for (const auto& saved : before) {
    if (saved.id != uuid(3)) {
      EXPECT_EQ(*store_->record(saved.id), saved) << "updatedAt, deviceID and no deletedAt, as saved";
    }
  }
  EXPECT_EQ(linkNow(1), memento->links[1]);
  EXPECT_EQ(linkNow(2), memento->links[0]);
  EXPECT_EQ(linkNow(4).deletedAt, at(15));
  EXPECT_EQ(rowNow(3).deletedAt, at(4000)) << "the merged record goes, with its links";
  EXPECT_EQ(linkNow(3).deletedAt, at(4000));
}

// Whatever the merged record is, the undo leaves the sources exactly as they were saved: also
// when the merged record is one of them (its tombstone must come before the write-back), and a
// merged record tombstoned before the undo keeps its first tombstone with its links.
TEST_F(RecordEditsTest, AnUndoPutsTheSourcesBackWhateverTheMergedRecordIs) {
  struct Case {
    const char* shows;
    int merged;
    bool trashedBefore;
  };
  const std::vector<Case> cases = {
      {"the merged record is one of the sources", 1, false},
      {"the merged record was tombstoned before the undo", 3, true},
  };
  for (const auto& c : cases) {
    // A fresh store for each case, so that the tombstones of one do not reach the next.
    ScratchFolder folder;
    auto opening = RecordStore::open(folder / "record-store.sqlite", storeDevice, log_, clock_);
    auto store = std::get<RecordStore::Ready>(opening).store;
    seed(*store);
    const auto records = store->allRecords();
    const auto links = store->allLinks();
    const auto memento = *store->edits().mergeMemento({uuid(1), uuid(2)});
    ASSERT_EQ(store->edits().tombstoneMergedSources({uuid(1), uuid(2)}, at(3000)), RecordStore::Outcome::done)
        << c.shows;
    if (c.trashedBefore) {
      ASSERT_EQ(store->edits().tombstone(uuid(c.merged), at(3500)), RecordStore::Outcome::done) << c.shows;
    }
    ASSERT_EQ(store->edits().undoMerge(memento, uuid(c.merged), at(4000)), RecordStore::Outcome::done) << c.shows;
    for (const auto& saved : records) {
      // Only the second case comes here, for record 3: tombstoned at 3500, it is not moved to 4000
      // by the undo. In the first case record 1 is both merged record and source, and must equal
      // its saved row.
      if (saved.id == uuid(c.merged) && c.trashedBefore)
        EXPECT_EQ(store->record(saved.id)->deletedAt, at(3500)) << c.shows << ": the first tombstone stays";
      else
        EXPECT_EQ(*store->record(saved.id), saved) << c.shows;
    }
    for (const auto& saved : links) {
      // Starts as the saved link and is replaced by the store's present one with the same id.
      auto now = saved;
      for (const auto& l : store->allLinks())
        if (l.id == saved.id) now = l;
      if (saved.recordID == uuid(c.merged) && c.trashedBefore && !saved.deletedAt)
        EXPECT_EQ(now.deletedAt, at(3500)) << c.shows << ": its links keep the tombstone they had with it";
      else
        EXPECT_EQ(now, saved) << c.shows;
    }
  }
}

TEST_F(RecordEditsTest, AnUndoThatFailsHalfWayChangesNothing) {
  const auto memento = *store_->edits().mergeMemento({uuid(1), uuid(2)});
  ASSERT_EQ(store_->edits().tombstoneMergedSources({uuid(1), uuid(2)}, at(3000)), RecordStore::Outcome::done);
  // The state to compare with is taken after the sources were retired, since a failed undo must
  // leave them retired.
  const auto records = store_->allRecords();
  const auto links = store_->allLinks();
  // Set up only now, because retiring record 2 is an update as well and would have been refused.
  // The undo then tombstones record 3 and restores record 1 before it fails on record 2, so there
  // is finished work to roll back.
  refuseUpdatesOf("records", 2);
  EXPECT_EQ(store_->edits().undoMerge(memento, uuid(3), at(4000)), RecordStore::Outcome::failed);
  EXPECT_EQ(store_->allRecords(), records);
  EXPECT_EQ(store_->allLinks(), links);
}

}  // namespace
}  // namespace tallowmere::testing
