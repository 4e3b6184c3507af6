/*
 * Checks the record store's general contract: writes, change handlers, tombstones, the notice and
 * the counts. A write body gets the connection and answers true to commit and publish, false to
 * commit quietly, or a failure to undo everything it did. Handlers run before the write returns,
 * so the tests can look at captured locals straight afterwards without waiting.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Schema/tests/SchemaColumnNames.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::testing;

class Store : public StoreFixture {};

TEST_F(Store, AFailedWriteLeavesNothingPublishesNothingAndLogsItsStatus) {
  struct Case {
    const char* name;
    // -1 makes the body return that failure itself; any other value takes the path where SQLite
    // refuses a statement.
    int failure;  // what the body fails with after its two inserts
    int logged;
  };
  const Case cases[] = {
      {"a reason of the program's own", -1, -1},
      {"SQLite refuses a statement", 1, 1},
  };
  int published = 0;
  store_->onChange([&](const RecordStoreSnapshot&) { ++published; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto outcome = store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      // The same two IDs go in for both cases, so the second also relies on the first having left
      // nothing behind.
      EXPECT_TRUE(RecordRows::insertRecord(db, recordRow(1, 100)));
      EXPECT_TRUE(RecordRows::insertRecord(db, recordRow(2, 200)));
      if (c.failure == -1) return std::unexpected(SQLiteFailure{-1});
      // The table does not exist, so SQLite refuses with its general error, status 1, and that
      // number must reach the log unchanged.
      auto refused = db.run("INSERT INTO nowhere VALUES (1)");
      return std::unexpected(refused.error());
    });
    EXPECT_EQ(outcome, RecordStore::Outcome::failed);
    EXPECT_TRUE(store_->allRecords().empty());
    EXPECT_EQ(published, 0);
    EXPECT_EQ(log_->value("storage.store_write_failed", "status"), StoreLogValue::status(c.logged));
  }
  // One entry for each failed write, two in all.
  EXPECT_EQ(log_->count("storage.store_write_failed"), 2);
}

TEST_F(Store, PublishesTheCommittedStateToEveryHandlerInOrderBeforeTheWriteReturns) {
  std::vector<std::string> calls;
  std::vector<RecordStoreSnapshot> seen;
  store_->onChange([&](const RecordStoreSnapshot& s) {
    calls.push_back("first");
    seen.push_back(s);
  });
  store_->onChange([&](const RecordStoreSnapshot& s) {
    calls.push_back("second");
    seen.push_back(s);
  });
  // A write that asks for no publish commits quietly.
  EXPECT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = RecordRows::insertRecord(db, recordRow(1, 100)); !done) return std::unexpected(done.error());
    // False still commits: the record is there below although no handler was called.
    return false;
  }),
            RecordStore::Outcome::done);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(store_->records().size(), 1u);

  EXPECT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = RecordRows::insertRecord(db, recordRow(2, 200)); !done) return std::unexpected(done.error());
    return true;
  }),
            RecordStore::Outcome::done);
  // Fatal on purpose: the lines below index into seen, which is filled together with calls.
  ASSERT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(seen[0], seen[1]);
  ASSERT_EQ(seen[0].records.size(), 2u);
  EXPECT_EQ(seen[0].records[0].id, uuid(2));  // latest start first
  EXPECT_EQ(seen[0], store_->snapshot());

  // A handler added later hears only later writes.
  int late = 0;
  store_->onChange([&](const RecordStoreSnapshot&) { ++late; });
  EXPECT_EQ(late, 0);
  // Used here as a write that publishes. The new handler goes from 0 to 1, so registering it did
  // not call it with the present state.
  store_->clearNotice();
  EXPECT_EQ(late, 1);
}

TEST_F(Store, FindsTombstonesOnlyWhereAsked) {
  auto gone = recordRow(1, 100);
  gone.deletedAt = at(3000);
  exec("DELETE FROM records");
  store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = RecordRows::insertRecord(db, gone); !done) return std::unexpected(done.error());
    if (auto done = RecordRows::insertRecord(db, recordRow(2, 50)); !done) return std::unexpected(done.error());
    return false;
  });
  // Looking up by ID finds the tombstone too, and so does allRecords(); records() leaves it out,
  // hence 1 against 2.
  EXPECT_EQ(store_->record(uuid(1)), gone);
  EXPECT_EQ(store_->records().size(), 1u);
  EXPECT_EQ(store_->allRecords().size(), 2u);
  EXPECT_EQ(store_->record(uuid(9)), std::nullopt);
}

TEST_F(Store, OnlyTheLatestSingleHandlersAreCalled) {
  std::vector<std::string> calls;
  store_->onEdit([&](const base::UUID&, RecordStore::Edit) { calls.push_back("first"); });
  // Replaces the first handler, where onChange adds another one beside those it has.
  store_->onEdit([&](const base::UUID&, RecordStore::Edit) { calls.push_back("second"); });
  store_->onHoldReleased([&] { calls.push_back("released"); });
  store_->write([&](SQLiteConnection&) -> SQLResult<bool> {
    store_->raiseEdit(uuid(1), RecordStore::Edit::title);
    store_->raiseHoldReleased();
    // No publish is asked for, yet both handlers run: raising an edit or a released hold does not
    // depend on the snapshot being published.
    return false;
  });
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "released"}));
}

TEST_F(Store, ClearingTheRebuiltNoticeReachesTheHandlers) {
  // Written by hand before the handler is added, so what the handler sees can come only from
  // clearNotice().
  exec("UPDATE store SET notice = 'rebuilt'");
  EXPECT_EQ(store_->notice(), RecordStoreSnapshot::Notice::rebuilt);
  EXPECT_EQ(store_->snapshot().notice, RecordStoreSnapshot::Notice::rebuilt);
  std::optional<RecordStoreSnapshot> seen;
  store_->onChange([&](const RecordStoreSnapshot& s) { seen = s; });
  EXPECT_EQ(store_->clearNotice(), RecordStore::Outcome::done);
  EXPECT_EQ(store_->notice(), std::nullopt);
  // Tells a handler that was not called from one that was called with an empty notice.
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->notice, std::nullopt);
  // Any other text is no notice.
  exec("UPDATE store SET notice = 'Rebuilt'");
  EXPECT_EQ(store_->notice(), std::nullopt);
}

TEST_F(Store, CountsLiveRowsOfEveryKind) {
  RecordStoreCounts empty;
  // On a fresh store everything but the schema version equals a default RecordStoreCounts. This
  // number has to follow the schema when its version changes.
  empty.schemaVersion = 24;
  EXPECT_EQ(store_->counts(), empty);
  auto gone = recordRow(2, 100);
  gone.deletedAt = at(5);
  store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    (void)RecordRows::insertRecord(db, recordRow(1, 100));
    (void)RecordRows::insertRecord(db, gone);
    return false;
  });
  // No WHERE, so the tombstone is marked stale and missing as well; both counts below must still
  // be 1.
  exec("UPDATE records SET userNameStale = 1, availability = 'missing'");
  exec("UPDATE store SET lastReconciledAt = ?", {at(77).text()});
  const std::string person =
      "INSERT INTO people (id, createdAt, updatedAt, deletedAt, deviceID, mergedIntoID) VALUES (?, '', '', ?, '', ?)";
  exec(person, {"a", SQLValue(), SQLValue()});
  exec(person, {"b", "x", SQLValue()});
  // Deleted and merged into "a". It counts as merged and not as deleted, so the three rows give
  // one live, one deleted and one merged person.
  exec(person, {"c", "x", "a"});
  auto counts = store_->counts();
  EXPECT_EQ(counts.records, 1);
  EXPECT_EQ(counts.recordsDeleted, 1);
  EXPECT_EQ(counts.recordsMissing, 1);
  EXPECT_EQ(counts.userNameStale, 1);  // the tombstone does not count
  EXPECT_EQ(counts.people, 1);
  EXPECT_EQ(counts.peopleDeleted, 1);
  EXPECT_EQ(counts.peopleMerged, 1);
  EXPECT_EQ(counts.lastReconciledAt, at(77));
  // A missing table counts 0 and stops nothing else.
  exec("DROP TABLE photos");
  counts = store_->counts();
  EXPECT_EQ(counts.photos, 0);
  EXPECT_EQ(counts.records, 1);
  EXPECT_TRUE(store_->tableColumns()["photos"].empty());
  // Compares the columns the database really has with those the schema declares for the table.
  EXPECT_EQ(store_->tableColumns()["records"], tallowmere::testing::columnNamesOf(RecordStoreSchema::table("records")));
}

}  // namespace
