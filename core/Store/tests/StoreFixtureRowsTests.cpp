/*
 * Seeds the sample rows into the fixture's store and checks them from two sides: through the
 * store's own readers and through plain SQL counts. Each test seeds for itself, so none depends on
 * another having run. The expected ids and counts mirror the fixed rows of seedFixtureRows, so a
 * row added there to a table checked here changes a number here too.
 */
#include <gtest/gtest.h>

#include "core/Store/People/StorePeople.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Search/SearchHit.hpp"
#include "core/Store/Search/SearchIndex.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Store/tests/StoreFixture.hpp"
#include "core/Store/tests/StoreFixtureRows.hpp"

namespace tallowmere::testing {
namespace {

using FixtureRowsTest = StoreFixture;

// The fixed id of the one live sample record; the links, the image and both search hits below are
// looked up by it.
const base::UUID recordA = *base::UUID::fromText("6F1C2A9E-41B7-4D0A-9C55-2E8A1B7D3F10");

TEST_F(FixtureRowsTest, TheSampleRowsShowLiveAndTombstonedRowsSideBySide) {
  int published = 0;
  // Listening starts before the seeding, so a publish during it would be counted.
  store_->onChange([&](const RecordStoreSnapshot&) { ++published; });
  ASSERT_TRUE(seedFixtureRows(*store_, at(1'790'000'000)));
  EXPECT_EQ(published, 0) << "the rows show with the next publishing write";

  const auto records = store_->records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].id, recordA);
  EXPECT_EQ(records[0].title, "Synthetic planning");
  // One more than records() gives: the tombstoned record is left out there and counted here, as
  // with people below (2 against 3).
  EXPECT_EQ(store_->allRecords().size(), 2u);
  std::vector<std::string> names;
  for (const auto& p : store_->people()) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Synthetic Person", "Synthetic User"}));
  EXPECT_EQ(store_->allPeople().size(), 3u);
  EXPECT_EQ(store_->links(recordA).size(), 3u);
  EXPECT_EQ(store_->allLinks().size(), 4u);
  EXPECT_EQ(store_->images(recordA).size(), 1u);
  EXPECT_EQ(
      store_->persons().series(),
      (std::vector<SeriesRow>{{*base::UUID::fromText("5E5E5E5E-6F6F-4A7A-8B8B-9C9C9C9C9C9C"), "Synthetic weekly"}}));

  struct Case {
    const char* table;
    std::int64_t rows;
  };
  const std::vector<Case> cases = {{"projects", 1}, {"places", 1}, {"photos", 1},      {"shares", 1},
                                   {"devices", 1},  {"events", 2}, {"syncObjects", 1}, {"images", 1}};
  for (const auto& c : cases) {
    const auto sql = std::string("SELECT count(*) FROM ") + c.table;
    EXPECT_EQ(stored::readWhole(*value(sql)), c.rows) << c.table;
  }
  EXPECT_EQ(store_->sync().syncCursor().revision, 2);
  EXPECT_TRUE(store_->shares().isKeptBackFromSharing(recordA));
  EXPECT_EQ(value("SELECT properties FROM events WHERE name = 'recording_finished'"),
            SQLValue(R"({"length":"30_to_60_min"})"));
}

TEST_F(FixtureRowsTest, EitherIndexedLineFindsTheNamedRecordWhereTheLineStarts) {
  ASSERT_TRUE(seedFixtureRows(*store_, at(1'790'000'000)));
  struct Case {
    const char* word;
    double start;
  };
  for (const auto& c : std::vector<Case>{{"charlie", 0.5}, {"golf", 21.176}})
    EXPECT_EQ(store_->index().search(c.word), (std::vector<SearchHit>{{recordA, c.start}})) << c.word;
}

TEST_F(FixtureRowsTest, ASecondRunFailsAndLeavesTheFirstRunsRows) {
  ASSERT_TRUE(seedFixtureRows(*store_, at(1'790'000'000)));
  // Taken between the two runs, so anything the failed run left in this text would show as a
  // difference.
  const auto text = store_->sqlText();
  const auto second = seedFixtureRows(*store_, at(1'790'000'500));
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().status, -1);
  EXPECT_EQ(store_->sqlText(), text);
  EXPECT_EQ(log_->count("storage.store_write_failed"), 1);
}

}  // namespace
}  // namespace tallowmere::testing
