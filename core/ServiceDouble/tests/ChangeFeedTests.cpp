// The double's change feed: pages of an account's rows in revision order, forged rows, expiring
// addresses, and the scripting calls that plant rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>

#include "core/ServiceDouble/tests/DataFixture.hpp"
#include "core/ServiceRules/RulesObjects.hpp"
#include "core/ServiceRules/SharedCopies.hpp"

namespace tallowmere::testing {
namespace {

// Rows are written to one account through real uploads or scripting calls, then read back page by
// page to check which revisions arrive, in what order and with which addresses. Each write or
// forged row takes the account's next number, and the fixture signs up a new account for each
// test, so the expected revisions can be plain literals counted from 1. A reader passes the last
// page's `nextAfter` as the next `after` until `hasMore` is false. A rewritten or tombstoned
// record moves to its new revision, whereas a forged row is shown beside the stored one.
class ChangeFeedTest : public DataTest {
 protected:
  Person ada = person("ada@example.com");

  static std::vector<std::int64_t> revisionsOf(const SyncChangesPage& page) {
    std::vector<std::int64_t> revisions;
    for (const auto& row : page.changes) revisions.push_back(row.revision);
    return revisions;
  }
  // A refusal fails the test but still hands back a default page, because an ASSERT cannot be used
  // in a function that returns a value.
  SyncChangesPage page(std::int64_t after, std::int64_t limit) {
    auto answered = service->objects().changes(ada.token, after, limit);
    EXPECT_TRUE(answered) << (answered ? "" : refusalText(answered.error()));
    return answered.value_or(SyncChangesPage{});
  }
  // Pages from `after` to the end; every revision received, in order.
  std::vector<std::int64_t> pageToEnd(std::int64_t after, const std::function<std::int64_t()>& limit) {
    std::vector<std::int64_t> received;
    // The bound ends the walk even if `hasMore` stays true, so a stuck cursor shows up as wrong
    // revisions and not as a test that hangs.
    for (int pages = 0; pages < 10'000; ++pages) {
      // `limit` is called again for each page, so a random limit can vary the page size within one
      // walk.
      const auto next = page(after, limit());
      for (auto revision : revisionsOf(next)) received.push_back(revision);
      after = next.nextAfter;
      if (!next.hasMore) break;
    }
    return received;
  }
};

TEST_F(ChangeFeedTest, PagesFollowTheCursorAndTheLimit) {
  // With no rows yet, cursor 0 is valid and stays 0, while cursor 1 is already past the account's
  // revision and is refused.
  EXPECT_EQ(page(0, 10), (SyncChangesPage{{}, 0, false}));
  EXPECT_EQ(outcomeText(service->objects().changes(ada.token, 1, 10)), "409 sync.unknown_revision");
  for (int i = 0; i < 3; ++i) storeDetails(ada, base::UUID::random());

  // With revisions 1 to 3 stored, a limit of 2 from 0 takes 1 and 2 and leaves more to come. From
  // 2 just one row is left, so `hasMore` is false though the page is not full. From 3 the page is
  // empty and `nextAfter` keeps the cursor where it was.
  struct Case {
    std::int64_t after, limit;
    std::vector<std::int64_t> revisions;
    std::int64_t nextAfter;
    bool hasMore;
  } cases[] = {
      {0, 2, {1, 2}, 2, true},
      {2, 2, {3}, 3, false},
      {3, 2, {}, 3, false},
      {1, 1000, {2, 3}, 3, false},
  };
  for (const auto& c : cases) {
    const auto answered = page(c.after, c.limit);
    EXPECT_EQ(revisionsOf(answered), c.revisions) << c.after << " " << c.limit;
    EXPECT_EQ(answered.nextAfter, c.nextAfter) << c.after << " " << c.limit;
    EXPECT_EQ(answered.hasMore, c.hasMore) << c.after << " " << c.limit;
  }
  // A page of no rows would say more is to come and never bring it.
  for (const std::int64_t limit : {std::int64_t(0), std::int64_t(-5), std::numeric_limits<std::int64_t>::min()})
    EXPECT_EQ(outcomeText(service->objects().changes(ada.token, 0, limit)), "400 sync.limit_invalid") << limit;
  // The newest revision is 3, so 3 is the last cursor that is accepted and 4 the first that is
  // refused.
  EXPECT_EQ(outcomeText(service->objects().changes(ada.token, 4, 10)), "409 sync.unknown_revision");
  // The refused request is logged as well, with its cursor and limit in the path.
  EXPECT_EQ(service->requests().back().path, "/v1/changes?after=4&limit=10");

  service->changeKnobs([](DoubleKnobs& knobs) { knobs.refusesEveryRevision = true; });
  // Cursor 0 was accepted above, so this refusal comes from the knob and not from the cursor.
  EXPECT_EQ(outcomeText(service->objects().changes(ada.token, 0, 10)), "409 sync.unknown_revision");
}

TEST_F(ChangeFeedTest, APageHoldsAtMostFiveHundredRows) {
  // One row more than a page may hold: asking for 1000 gives revisions 1 to 500, and row 501
  // remains for the next page.
  for (int i = 0; i < 501; ++i) {
    const base::UUID record = base::UUID::random();
    service->objects().scriptRow(ada.email, SyncObjectKind::details, record, record);
  }
  const auto answered = page(0, 1000);
  EXPECT_EQ(answered.changes.size(), 500u);
  EXPECT_EQ(answered.nextAfter, 500);
  EXPECT_TRUE(answered.hasMore);
}

TEST_F(ChangeFeedTest, LiveRowsCarryAFreshAddressOnEveryPageAndTombstonesNone) {
  const base::UUID kept = base::UUID::random(), gone = base::UUID::random();
  storeDetails(ada, kept, 0, "kept");
  storeDetails(ada, gone);
  // The 2 is the revision that storing `gone` took. The tombstone takes 3 and replaces that row,
  // which is why the feed below shows 1 and 3 but no 2.
  ASSERT_TRUE(service->objects().tombstone(ada.token, SyncObjectKind::details, gone, gone, 2, nowText()));
  // Both pages start from the same cursor, so they hold the same rows and differ just in the
  // addresses made for them.
  const auto first = page(0, 10), second = page(0, 10);
  ASSERT_EQ(revisionsOf(first), (std::vector<std::int64_t>{1, 3}));
  ASSERT_TRUE(first.changes[0].downloadURL && second.changes[0].downloadURL);
  EXPECT_NE(first.changes[0].downloadURL, second.changes[0].downloadURL);
  EXPECT_EQ(read(*first.changes[0].downloadURL), std::optional(bytes("kept")));
  EXPECT_EQ(first.changes[1].downloadURL, std::nullopt);
  EXPECT_TRUE(first.changes[1].deletedAt);
}

TEST_F(ChangeFeedTest, ExpiringTheNextPagesSpoilsOnlyTheirAddresses) {
  storeDetails(ada, base::UUID::random(), 0, "kept");
  service->objects().expireDownloadsInNextChanges(1);
  // Declarations separated by commas are evaluated from left to right, so `spoiled` is the page
  // that uses up the single expiry and `good` is the one after it.
  const auto spoiled = page(0, 10), good = page(0, 10);
  // An expired address is answered with no bytes and not with a refusal; `read` would fail the
  // test on a refusal.
  EXPECT_EQ(read(*spoiled.changes[0].downloadURL), std::optional<base::Bytes>());
  EXPECT_EQ(read(*good.changes[0].downloadURL), std::optional(bytes("kept")));
  // A refused page does not count.
  service->objects().expireDownloadsInNextChanges(1);
  // Cursor 99 is past the account's revision 1, so no page is served and the expiry still waits
  // for the next one.
  ASSERT_FALSE(service->objects().changes(ada.token, 99, 10));
  EXPECT_EQ(read(*page(0, 10).changes[0].downloadURL), std::optional<base::Bytes>());
}

TEST_F(ChangeFeedTest, AForgedRowShowsInTheFeedWhileTheStoreKeepsItsRow) {
  const base::UUID record = base::UUID::random();
  storeDetails(ada, record);
  // The edit changes the forged row alone. It takes revision 2 from the account's own sequence,
  // while the stored row stays at revision 1.
  const auto forged = service->objects().scriptChangesRow(ada.email, SyncObjectKind::details, record,
                                                          [](SyncObjectRow& row) { row.size = 777; });
  EXPECT_EQ(forged, 2);
  const auto answered = page(0, 10);
  ASSERT_EQ(revisionsOf(answered), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(answered.changes[1].size, 777);
  EXPECT_EQ(answered.changes[1].downloadURL, std::nullopt);
  EXPECT_EQ(service->objects().object(ada.token, SyncObjectKind::details, record)->revision, 1);
  // A forged row needs a stored row to start from. Without one, or without the account, the call
  // returns 0, which is no row's revision because they start at 1.
  EXPECT_EQ(service->objects().scriptChangesRow(ada.email, SyncObjectKind::details, base::UUID::random(), {}), 0);
  EXPECT_EQ(service->objects().scriptChangesRow("nobody@example.com", SyncObjectKind::details, record, {}), 0);
}

TEST_F(ChangeFeedTest, AForgedRowNeverCarriesTheCursorPastStoredRows) {
  // Stored rows at 1, 2, 3, a forged row at 4, a stored row at 5: a page cut after 2 must not end at 4.
  std::vector<base::UUID> records;
  for (int i = 0; i < 3; ++i) records.push_back(base::UUID::random());
  for (const auto& record : records) storeDetails(ada, record);
  service->objects().scriptChangesRow(ada.email, SyncObjectKind::details, records[0], {});
  storeDetails(ada, base::UUID::random());
  const auto cut = page(0, 2);
  EXPECT_EQ(revisionsOf(cut), (std::vector<std::int64_t>{1, 2}));
  // A cursor of 4 would lose stored row 3 for good, since later pages bring just the rows after
  // the cursor.
  EXPECT_EQ(cut.nextAfter, 2);
  EXPECT_TRUE(cut.hasMore);
  EXPECT_EQ(pageToEnd(0, [] { return 2; }), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
}

TEST_F(ChangeFeedTest, RandomWritesForgedRowsAndLimitsDeliverEveryRevisionOnce) {
  // The fixed seed repeats the same steps on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 random(20261219);
  std::vector<base::UUID> records;
  std::int64_t cursor = 0;
  std::vector<std::int64_t> received;
  std::set<std::int64_t> forgedRevisions;
  auto limit = [&] { return std::uniform_int_distribution<std::int64_t>(1, 7)(random); };
  for (int step = 0; step < 400; ++step) {
    // Of the ten values, 0 to 2 add a record, 3 to 5 rewrite one, 6 tombstones one, 7 forges a row
    // and 8 or 9 read a page. The first step adds a record whatever the value, since there is none
    // to pick yet.
    const int what = std::uniform_int_distribution<int>(0, 9)(random);
    if (what < 3 || records.empty()) {
      records.push_back(base::UUID::random());
      service->objects().scriptRow(ada.email, SyncObjectKind::details, records.back(), records.back(), {});
    } else {
      // The reference stays valid because `records` grows only in the other branch.
      const base::UUID& record = records[std::uniform_int_distribution<std::size_t>(0, records.size() - 1)(random)];
      if (what < 6)
        service->objects().scriptRow(ada.email, SyncObjectKind::details, record, record, {});
      else if (what < 7)
        service->objects().scriptTombstone(ada.email, SyncObjectKind::details, record, record, ada.device, {});
      else if (what < 8)
        forgedRevisions.insert(service->objects().scriptChangesRow(ada.email, SyncObjectKind::details, record, {}));
      else {
        // A device reads one page between the writes.
        const auto next = page(cursor, limit());
        for (auto revision : revisionsOf(next)) received.push_back(revision);
        cursor = next.nextAfter;
      }
    }
  }
  // The walk goes on from the cursor the device had reached, so a revision that arrives again here
  // would break the strict order checked below.
  for (auto revision : pageToEnd(cursor, limit)) received.push_back(revision);

  // Strictly increasing: no revision came twice; and every row now stored and every forged row came.
  EXPECT_TRUE(std::ranges::adjacent_find(received, std::greater_equal<>()) == received.end());
  const std::set<std::int64_t> got(received.begin(), received.end());
  // Only rows as they now stand can be demanded. A record written at 5 and rewritten at 9 before a
  // page was read arrives just as 9.
  for (const auto& row : service->objects().objectRows(ada.email))
    EXPECT_TRUE(got.contains(row.revision)) << row.revision;
  // Forged rows are not replaced by later writes to their record, so each of them must have
  // arrived.
  for (auto revision : forgedRevisions) EXPECT_TRUE(got.contains(revision)) << revision;
}

TEST_F(ChangeFeedTest, ARowReplacedBehindTheFeedsBackIsPagedAsItNowStands) {
  std::vector<base::UUID> records;
  for (int i = 0; i < 4; ++i) records.push_back(base::UUID::random());
  for (const auto& record : records) storeDetails(ada, record);
  // The feed has to be read once before the table is changed; otherwise it would have no earlier
  // view of the rows that could go stale.
  ASSERT_EQ(revisionsOf(page(0, 10)), (std::vector<std::int64_t>{1, 2, 3, 4}));

  // The table keeps its size and its revisions, so only the removal tells the feed its rows moved.
  const base::UUID replacement = base::UUID::random();
  // `seed` edits the tables directly, so no new revision is taken. The row is moved to another key
  // with revision 2 unchanged, and its ids are changed to match that key.
  service->seed([&](RulesTables&, RulesDataTables& data) {
    auto& table = data.objects.at(ada.id);
    auto gone = table.extract(tableKey(SyncObjectKind::details, records[1]));
    RulesStored moved = gone.mapped();
    moved.row.objectID = moved.row.recordID = replacement;
    table.emplace(tableKey(SyncObjectKind::details, replacement), moved);
  });
  const auto again = page(0, 10);
  ASSERT_EQ(revisionsOf(again), (std::vector<std::int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(again.changes[1].objectID, replacement);
}

TEST_F(ChangeFeedTest, ScriptedRowsTakeTheAccountsRevisions) {
  const base::UUID record = base::UUID::random();
  // A new row with an edit that changes nothing.
  EXPECT_EQ(service->objects().scriptRow(ada.email, SyncObjectKind::details, record, record, {}), 1);
  auto planted = service->objects().snapshot(ada.email, SyncObjectKind::details, record);
  ASSERT_TRUE(planted);
  EXPECT_EQ(planted->row.size, 0);
  EXPECT_EQ(planted->row.formatKind, std::nullopt);
  // `scriptRow` is given no device, so the row is marked as the service's own; `scriptTombstone`
  // below names one.
  EXPECT_EQ(planted->row.deviceID, SyncObjectRow::serviceDeviceID());
  EXPECT_EQ(planted->row.createdAt, nowText());
  EXPECT_EQ(planted->row.updatedAt, nowText());
  EXPECT_EQ(planted->bytes, std::nullopt);

  // A row with bytes keeps them through `scriptRow`, loses them through `scriptTombstone`.
  const base::UUID other = base::UUID::random();
  storeDetails(ada, other, 0, "sealed");
  // The 99 set by the edit does not last: the row takes the account's next revision, 3, after the
  // planted row's 1 and the upload's 2.
  EXPECT_EQ(service->objects().scriptRow(ada.email, SyncObjectKind::details, other, other,
                                         [](SyncObjectRow& row) { row.revision = 99; }),
            3);
  EXPECT_EQ(service->objects().snapshot(ada.email, SyncObjectKind::details, other)->bytes,
            std::optional(bytes("sealed")));
  // Moving the clock on makes `deletedAt` differ from the times of the earlier writes, so the
  // check below shows that it was set by the tombstone.
  advance(2);
  EXPECT_EQ(service->objects().scriptTombstone(ada.email, SyncObjectKind::details, other, other, ada.device, {}), 4);
  const auto gone = service->objects().snapshot(ada.email, SyncObjectKind::details, other);
  EXPECT_EQ(gone->bytes, std::nullopt);
  EXPECT_EQ(gone->row.deletedAt, nowText());
  EXPECT_EQ(gone->row.deviceID, ada.device);

  // `scriptServe` stores a snapshot under its own key.
  RulesObjects::ObjectSnapshot served{gone->row, bytes("back")};
  // The snapshot was copied from the tombstone, so `deletedAt` must be cleared for the row to be
  // served as a live one with an address.
  served.row.deletedAt.reset();
  EXPECT_EQ(service->objects().scriptServe(ada.email, served), 5);
  EXPECT_EQ(read(*service->objects().object(ada.token, SyncObjectKind::details, other)->downloadURL),
            std::optional(bytes("back")));

  // An unknown address changes nothing.
  EXPECT_EQ(service->objects().scriptRow("nobody@example.com", SyncObjectKind::details, record, record, {}), 0);
  EXPECT_EQ(service->objects().scriptServe("nobody@example.com", served), 0);
  // Five writes touched two records, and each record keeps one stored row; the calls for the
  // unknown address added none.
  EXPECT_EQ(service->objects().objectRows(ada.email).size(), 2u);
}

}  // namespace
}  // namespace tallowmere::testing
