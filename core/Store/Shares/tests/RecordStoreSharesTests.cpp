/*
 * Checks the sharing part of the store by writing through store_->shares() and comparing what its
 * readers give back. Where a case needs a damaged or odd value, raw SQL puts it into the column
 * first, and raw reads confirm what was really stored. The cases cover which columns a repeated
 * put leaves alone, when the sharing revision moves, how unreadable cells are treated, the order
 * of shares, pinning and unpinning, and the received columns with the counts. Steps within a test
 * build on the rows left by earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Shares/PersonSharing.hpp"
#include "core/Store/Shares/RecordReceived.hpp"
#include "core/Store/Shares/ShareRow.hpp"
#include "core/Store/Shares/SharingCounts.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::testing;

// Helpers for share rows and records. Shares made here belong to record 1 and person 60 unless a
// test changes them, which is what lets several shares fall on one record in the counts.
class Shares : public StoreFixture {
 protected:
  static ShareRow share(int n, std::int64_t created, ShareKind kind = ShareKind::link,
                        ShareState state = ShareState::sent) {
    ShareRow row;
    row.id = uuid(n);
    row.recordID = uuid(1);
    row.personID = uuid(60);
    row.kind = kind;
    row.state = state;
    row.key = "k3y";
    row.link = "https://example.invalid/s#k3y";
    row.sentVia = ShareSentVia::mail;
    // Both flags are set against their fallback readings: a lost asksOngoing would read as false
    // and a lost withImages as true, so either would show up in a comparison.
    row.asksOngoing = true;
    row.withImages = false;
    row.createdAt = at(created);
    row.sentAt = at(created + 1);
    return row;
  }
  // What a put row reads back as: the write time and the columns only their own writers set.
  static ShareRow readBack(ShareRow row, const marlowgate::Timestamp& written) {
    row.updatedAt = written;
    return row;
  }
  // The received columns and the kept-back mark are written with UPDATE, so a record must exist
  // before those writers can have an effect.
  void putRecord(int n) {
    store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = RecordRows::insertRecord(db, recordRow(n, n)); !done) return std::unexpected(done.error());
      return false;
    });
  }
};

TEST_F(Shares, APutKeepsTheFirstCreationAndWhatOnlyItsOwnWritersSet) {
  auto row = share(1, 100);
  ASSERT_EQ(store_->shares().putShare(row, at(200)), RecordStore::Outcome::done);
  EXPECT_EQ(store_->shares().share(row.id), readBack(row, at(200)));
  ASSERT_EQ(store_->shares().setProvedAccount(uuid(70), row.id, at(210)), RecordStore::Outcome::done);
  ASSERT_EQ(store_->shares().setProvedAccount(uuid(71), row.id, at(220)),
            RecordStore::Outcome::done);  // the first wins
  // The second put carries a creation time of 150, but the expected row is built from the first
  // and keeps 100. updatedAt goes from 200 through 210 to 300, and the proved account 70 outlives
  // the put.
  auto second = row;
  second.createdAt = at(150);
  second.state = ShareState::claimed;
  second.isDeleted = true;
  ASSERT_EQ(store_->shares().putShare(second, at(300)), RecordStore::Outcome::done);
  auto expected = readBack(row, at(300));
  expected.state = ShareState::claimed;
  expected.isDeleted = true;
  expected.provedAccountID = uuid(70);
  EXPECT_EQ(store_->shares().share(row.id), expected);
  // The share is now removed: found by its id just above, but gone from both lists.
  EXPECT_TRUE(store_->shares().shares(uuid(1)).empty());
  EXPECT_TRUE(store_->shares().allShares().empty());
}

TEST_F(Shares, TheRevisionCountsCommittedTransactionsThatWroteSharingData) {
  auto revision = store_->shares().sharingRevision();
  struct Case {
    const char* name;
    std::function<RecordStore::Outcome()> write;
    int moves;
  };
  // Inserted after the starting revision was read, so the first case would also fail if adding a
  // record moved the revision.
  putRecord(1);
  const Case cases[] = {
      {"a share", [&] { return store_->shares().putShare(share(1, 1), at(2)); }, 1},
      {"leaving a share that is not there", [&] { return store_->shares().leaveWithThem(uuid(99), at(3)); }, 1},
      {"a proved account that changes nothing",
       [&] { return store_->shares().setProvedAccount(uuid(5), uuid(99), at(3)); }, 1},
      {"a person's sharing columns", [&] { return store_->shares().setSharing(std::nullopt, uuid(60), at(4)); }, 1},
      {"the kept-back mark", [&] { return store_->shares().setKeptBackFromSharing(true, uuid(1)); }, 1},
      {"the received columns",
       [&] {
         return store_->shares().setReceived({uuid(8), std::nullopt, at(5), ReceivedHow::link, std::nullopt}, uuid(1),
                                             "Bo");
       },
       1},
      {"two sharing writes in one transaction",
       [&] {
         // Each syncReceived notes a sharing write, but there is one commit, so the revision moves
         // by 1 and not 2.
         return store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
           if (auto done = store_->shares().syncReceived(
                   uuid(1), RecordReceived{uuid(8), {}, at(5), ReceivedHow::ongoing, "Bo"}, db);
               !done)
             return std::unexpected(done.error());
           if (auto done = store_->shares().syncReceived(
                   uuid(1), RecordReceived{uuid(9), {}, at(6), ReceivedHow::ongoing, "Bo"}, db);
               !done)
             return std::unexpected(done.error());
           return false;
         });
       },
       1},
      {"a rolled-back sharing write",
       [&] {
         return store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
           (void)store_->shares().syncReceived(uuid(1), RecordReceived{uuid(8), {}, at(5), ReceivedHow::ongoing, "Bo"},
                                               db);
           // The sharing update before this succeeded and was noted; returning an error rolls the
           // transaction back, and the note must go with it.
           return std::unexpected(SQLiteFailure{-1});
         });
       },
       0},
      {"a write of other data", [&] { return store_->clearNotice(); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.write();
    EXPECT_EQ(store_->shares().sharingRevision(), revision + c.moves);
    // Taken up afresh so that each case is measured from where the previous one ended.
    revision = store_->shares().sharingRevision();
  }
  // Without the table the INSERT itself fails, so markSharing has nothing to note and the revision
  // stays.
  exec("DROP TABLE shares");
  EXPECT_EQ(store_->shares().putShare(share(2, 1), at(2)), RecordStore::Outcome::failed);
  EXPECT_EQ(store_->shares().sharingRevision(), revision);
}

TEST_F(Shares, ReadersSkipWhatDoesNotDecodeAndReadFlagsTheirOwnWay) {
  ASSERT_EQ(store_->shares().putShare(share(1, 100), at(1)), RecordStore::Outcome::done);
  ASSERT_EQ(store_->shares().putShare(share(2, 100), at(1)), RecordStore::Outcome::done);
  ASSERT_EQ(store_->shares().putShare(share(3, 100), at(1)), RecordStore::Outcome::done);
  // NULL is neither 0 nor 1, and 2 is not 1, so withImages must read as true and asksOngoing as
  // false.
  exec("UPDATE shares SET withImages = NULL, asksOngoing = 2 WHERE id = ?", {uuid(1).text()});
  // The stored text is "sent" in lower case. Capitals do not decode, and as state is a required
  // column the whole share disappears from the list and from the lookup by id.
  exec("UPDATE shares SET state = 'SENT' WHERE id = ?", {uuid(3).text()});
  auto all = store_->shares().allShares();
  ASSERT_EQ(all.size(), 2u);  // equal creation texts: insertion order
  EXPECT_EQ(all[0].id, uuid(1));
  EXPECT_TRUE(all[0].withImages);
  EXPECT_FALSE(all[0].asksOngoing);
  EXPECT_EQ(all[1].id, uuid(2));
  EXPECT_EQ(store_->shares().share(uuid(3)), std::nullopt);
}

// 14:16 at UTC+14 comes before 14:33 at UTC-10, though its text is a day later.
TEST_F(Shares, SharesComeByTheMomentTheyWereMadeNotItsText) {
  auto made = [](int n, marlowgate::Timestamp created) {
    auto row = share(n, 0);
    row.createdAt = created;
    return row;
  };
  // The offsets are in seconds: -36000 is ten hours behind UTC and 50400 fourteen ahead. Sorted by
  // local text the shares would come as 1, 3, 2; by instant, 2 and 3 tie at 1000 and 1 follows at
  // 2000.
  ASSERT_EQ(store_->shares().putShare(made(1, at(2000, -36000)), at(1)), RecordStore::Outcome::done);
  ASSERT_EQ(store_->shares().putShare(made(2, at(1000, 50400)), at(1)), RecordStore::Outcome::done);
  ASSERT_EQ(store_->shares().putShare(made(3, at(1000, 0)), at(1)), RecordStore::Outcome::done);
  auto all = store_->shares().allShares();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].id, uuid(2));  // one instant, two texts: as they were made
  EXPECT_EQ(all[1].id, uuid(3));
  EXPECT_EQ(all[2].id, uuid(1));
}

TEST_F(Shares, PeopleSharingColumnsPinAndUnpin) {
  // setSharing updates a person and does not create one, so the row is put in by hand.
  exec("INSERT INTO people (id, createdAt, updatedAt, deviceID, name, nameKey) VALUES (?, ?, ?, ?, 'Bo', 'bo')",
       {uuid(60).text(), at(1).text(), at(1).text(), storeDevice.text()});
  const PersonSharing pinned{uuid(70), "BASE64URLKEY", at(5), SharingState::on, uuid(71)};
  ASSERT_EQ(store_->shares().setSharing(pinned, uuid(60), at(6)), RecordStore::Outcome::done);
  EXPECT_EQ(store_->shares().sharing(uuid(60)), pinned);
  EXPECT_EQ(store_->shares().peopleSharing(), (std::vector<std::pair<base::UUID, PersonSharing>>{{uuid(60), pinned}}));
  // An unknown state costs the state alone and the pin stays; an unreadable pinnedAt, just below,
  // costs the whole pin.
  exec("UPDATE people SET sharingState = 'paws'");
  EXPECT_EQ(store_->shares().sharing(uuid(60))->sharingState, std::nullopt);
  exec("UPDATE people SET pinnedAt = 'then'");
  EXPECT_EQ(store_->shares().sharing(uuid(60)), std::nullopt);
  ASSERT_EQ(store_->shares().setSharing(std::nullopt, uuid(60), at(9)), RecordStore::Outcome::done);
  EXPECT_TRUE(store_->shares().peopleSharing().empty());
  EXPECT_EQ(value("SELECT accountID FROM people"), SQLValue());
  EXPECT_EQ(value("SELECT updatedAt FROM people"), SQLValue(at(9).text()));
}

TEST_F(Shares, ReceivedColumnsAndCounts) {
  putRecord(1);
  putRecord(2);
  putRecord(3);
  const RecordReceived received{uuid(8), uuid(81), at(5), ReceivedHow::ongoing, std::nullopt};
  ASSERT_EQ(store_->shares().setReceived(received, uuid(1), "Bo"), RecordStore::Outcome::done);
  auto withName = received;
  withName.from = "Bo";
  EXPECT_EQ(store_->shares().received(uuid(1)), withName);
  // The same columns without a name, to show that the stored "Bo" is left alone.
  ASSERT_EQ(store_->shares().setReceived(received, uuid(1), std::nullopt), RecordStore::Outcome::done);
  EXPECT_EQ(store_->shares().received(uuid(1)), withName);  // no name: the old one stays
  EXPECT_EQ(store_->shares().recordForShare(uuid(8)), uuid(1));
  EXPECT_EQ(store_->shares().recordsReceivedOngoing(),
            (std::vector<std::pair<base::UUID, base::UUID>>{{uuid(1), uuid(8)}}));
  EXPECT_EQ(store_->shares().receivedNames(), (std::map<base::UUID, std::string>{{uuid(1), "Bo"}}));
  EXPECT_EQ(store_->shares().received(uuid(2)), std::nullopt);  // an own record

  // Details without a received block leave the columns; an empty name reads as none.
  store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    EXPECT_TRUE(store_->shares().syncReceived(uuid(1), std::nullopt, db));
    // The block holds an empty name, which is stored but must show neither in received nor in
    // receivedNames.
    EXPECT_TRUE(store_->shares().syncReceived(uuid(2), RecordReceived{uuid(9), {}, at(6), ReceivedHow::link, ""}, db));
    return false;
  });
  EXPECT_EQ(store_->shares().received(uuid(1)), withName);
  EXPECT_EQ(store_->shares().received(uuid(2))->from, std::nullopt);
  EXPECT_EQ(store_->shares().receivedNames().size(), 1u);

  store_->shares().setKeptBackFromSharing(true, uuid(3));
  EXPECT_TRUE(store_->shares().isKeptBackFromSharing(uuid(3)));
  store_->shares().setKeptBackFromSharing(false, uuid(3));
  EXPECT_FALSE(store_->shares().isKeptBackFromSharing(uuid(3)));
  // isKeptBackFromSharing would read 0 and NULL alike, so the column is looked at directly.
  EXPECT_EQ(value("SELECT keptBackFromSharing FROM records WHERE id = ?", {uuid(3).text()}), SQLValue());
  store_->shares().setKeptBackFromSharing(true, uuid(2));

  // Shares 21 and 22 are both standing and both of record 1, so they add 2 to sent and 1 to
  // recordsSharedAutomatically.
  store_->shares().putShare(share(21, 1, ShareKind::standing, ShareState::sent), at(1));
  store_->shares().putShare(share(22, 1, ShareKind::standing, ShareState::sent), at(1));
  store_->shares().putShare(share(23, 1, ShareKind::link, ShareState::claimed), at(1));
  store_->shares().putShare(share(24, 1, ShareKind::link, ShareState::withdrawn), at(1));
  auto gone = share(25, 1, ShareKind::link, ShareState::deleted);
  // With isDeleted set the share is missing from allShares, so removed stays at 1, for the
  // withdrawn share 24.
  gone.isDeleted = true;
  store_->shares().putShare(gone, at(1));
  SharingCounts expected;
  expected.sent = 2;
  expected.claimed = 1;
  expected.removed = 1;
  // Records 1 and 2 both carry a received share; record 2 is also the one kept back, so it counts
  // in both figures.
  expected.received = 2;
  expected.recordsSharedAutomatically = 1;
  expected.keptBack = 1;
  EXPECT_EQ(store_->shares().sharingCounts(), expected);
  // A removed record counts in neither.
  exec("UPDATE records SET deletedAt = 'x'");
  // The share figures stay as they were, as they are counted from the shares table and not from
  // the records.
  expected.received = 0;
  expected.keptBack = 0;
  EXPECT_EQ(store_->shares().sharingCounts(), expected);
}

}  // namespace
