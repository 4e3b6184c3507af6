#include "core/Store/Search/GivingWayToKeys.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

#include "core/SQLite/SQLiteConnection.hpp"

namespace tallowmere {
namespace {

// `key_typed()` in a statement types a key as SQLite reads that row: a key that comes while the
// statement runs, on the connection's own thread, so that nothing is raced.
void typeAKey(sqlite3_context* context, int, sqlite3_value**) {
  static_cast<GivingWayToKeys*>(sqlite3_user_data(context))->keyTyped();
  sqlite3_result_int(context, 1);
}

// Counts 100,000 rows, typing a key at row `keyAt` (none at 0).
constexpr const char* countingRows =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
    "SELECT count(*) FROM n WHERE CASE WHEN i = ? THEN key_typed() ELSE 1 END";

// Where a key comes against a step's moments, and what the step then sees: whether the statement
// under way stops, and whether settling says to give way. Only a key between `begin` and `settle`
// reaches the step; one between two statements stops neither, and is told by `settle` alone.
TEST(GivingWayToKeys, OnlyAKeyBetweenTheStepsBeginAndItsSettlingStopsIt) {
  enum class When { beforeTheStep, inAStatement, betweenStatements, afterSettling };
  struct Case {
    const char* what;
    When when;
    bool secondStatementStops;
    bool givesWay;
  };
  const std::vector<Case> cases{
      {"a key before the step began", When::beforeTheStep, false, false},
      {"a key while a statement runs", When::inAStatement, true, true},
      {"a key between two statements", When::betweenStatements, false, true},
      {"a key once the step settled", When::afterSettling, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto opened = SQLiteConnection::open(":memory:", false);
    ASSERT_TRUE(opened);
    auto& db = **opened;
    GivingWayToKeys givingWay;
    ASSERT_EQ(sqlite3_create_function(db.handle(), "key_typed", 0, SQLITE_UTF8, &givingWay, typeAKey, nullptr, nullptr),
              SQLITE_OK);
    auto count = [&](std::int64_t keyAt) { return db.scalar(countingRows, {SQLValue(keyAt)}); };

    if (c.when == When::beforeTheStep) givingWay.keyTyped();
    givingWay.begin(db);
    auto first = count(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, SQLValue(std::int64_t{100000}));
    if (c.when == When::betweenStatements) givingWay.keyTyped();
    bool settled = false;
    if (c.when == When::afterSettling) {
      EXPECT_FALSE(givingWay.settle());
      settled = true;
    }
    auto second = count(c.when == When::inAStatement || c.when == When::afterSettling ? 10 : 0);
    EXPECT_EQ(!second, c.secondStatementStops);
    if (!second) EXPECT_EQ(second.error().status, SQLITE_INTERRUPT);
    if (second) EXPECT_EQ(*second, SQLValue(std::int64_t{100000}));
    if (!settled) EXPECT_EQ(givingWay.settle(), c.givesWay);

    // The next step starts afresh: the key is not held against it, and its statements run whole.
    givingWay.begin(db);
    auto next = count(0);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, SQLValue(std::int64_t{100000}));
    EXPECT_FALSE(givingWay.settle());
  }
}

}  // namespace
}  // namespace tallowmere
