/*
 * Pins down how the thin layer over SQLite behaves: how values are bound and read, how files are
 * opened, which status a failing statement gives, and how a transaction ends. Most tests use a
 * fresh in-memory database with one table t; the opening test makes files in a temporary folder
 * instead. Results hold either a value or a SQLiteFailure, and a scalar has an optional inside
 * that, since a query may succeed without finding a row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "core/Store/SQLiteConnection.hpp"

namespace {

using tallowmere::SQLiteConnection;
using tallowmere::SQLiteFailure;
using tallowmere::SQLValue;

// The answer of a query that must succeed.
std::optional<SQLValue> one(const tallowmere::SQLResult<std::optional<SQLValue>>& result) {
  // Records a failure and goes on. Without it a failed query would look like one that found no
  // row, as both come out as nullopt.
  EXPECT_TRUE(result.has_value());
  return result.value_or(std::nullopt);
}

// SQLite's primary result codes, as numbers because sqlite3.h is not included here.
constexpr int sqliteCantOpen = 14;
constexpr int sqliteNotADatabase = 26;
constexpr int sqliteRange = 25;
constexpr int sqliteConstraint = 19;

class SQLite : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/tallowmere-sqlite-XXXXXX";
    folder_ = ::mkdtemp(pattern);
    db_ = std::move(*SQLiteConnection::open(":memory:", false));
    // Column v has no type and so no affinity: SQLite stores a value in the kind it was bound
    // with. A TEXT column would turn an integer into text and spoil the round trips.
    ASSERT_TRUE(db_->execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v)"));
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  SQLValue roundTrip(const SQLValue& value) {
    // Makes room for id 1, which each call uses again.
    EXPECT_TRUE(db_->run("DELETE FROM t"));
    EXPECT_TRUE(db_->run("INSERT INTO t (id, v) VALUES (1, ?)", {value}));
    // The first star opens the result, the second the optional row; the insert above has to have
    // worked.
    return **db_->scalar("SELECT v FROM t WHERE id = 1");
  }

  std::filesystem::path folder_;
  std::unique_ptr<SQLiteConnection> db_;
};

TEST_F(SQLite, ValuesComeBackAsTheyWereBound) {
  struct Case {
    const char* name;
    SQLValue bound;
    // Differs from bound in two cases: five bytes with a NUL in the middle come back as "ab", and
    // true comes back as the integer 1, as SQLite has no boolean kind.
    SQLValue readBack;
  };
  const Case cases[] = {
      {"text", SQLValue("Zoë"), SQLValue("Zoë")},
      {"integer", SQLValue(std::int64_t{-9'000'000'000'000}), SQLValue(std::int64_t{-9'000'000'000'000})},
      {"real", SQLValue(2.5), SQLValue(2.5)},
      {"blob", SQLValue(base::Bytes{0, 1, 255}), SQLValue(base::Bytes{0, 1, 255})},
      {"empty blob stays a blob, not null", SQLValue(base::Bytes{}), SQLValue(base::Bytes{})},
      {"null", SQLValue(), SQLValue()},
      {"text stops at an embedded NUL", SQLValue(std::string("ab\0cd", 5)), SQLValue("ab")},
      {"booleans bind as 0 and 1", SQLValue(true), SQLValue(1)},
  };
  for (const auto& c : cases) EXPECT_EQ(roundTrip(c.bound), c.readBack) << c.name;
}

TEST(SQLValue, EqualityAndWholeNumbersFollowTheKind) {
  // The kind is part of equality, so an integer 1 and a real 1.0 differ although SQL would call
  // them equal.
  EXPECT_NE(SQLValue(1), SQLValue(1.0));
  EXPECT_NE(SQLValue(std::nan("")), SQLValue(std::nan("")));
  EXPECT_NE(SQLValue("1"), SQLValue(1));
  struct Case {
    SQLValue value;
    // Reals are cut towards zero, so -2.9 gives -2. What does not fit gives nothing:
    // 9223372036854775808.0 is 2^63, one more than the largest 64-bit integer.
    std::optional<std::int64_t> integer;
  };
  const Case cases[] = {
      {SQLValue(7), 7},
      {SQLValue(2.9), 2},
      {SQLValue(-2.9), -2},
      {SQLValue("5"), std::nullopt},
      {SQLValue(), std::nullopt},
      {SQLValue(base::Bytes{5}), std::nullopt},
      {SQLValue(std::numeric_limits<double>::infinity()), std::nullopt},
      {SQLValue(std::nan("")), std::nullopt},
      {SQLValue(1e19), std::nullopt},
      {SQLValue(9223372036854775808.0), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.integer(), c.integer);
}

TEST_F(SQLite, OpeningFollowsTheModeAndTheFileSystem) {
  auto missingFolder = SQLiteConnection::open((folder_ / "no" / "store.sqlite").string(), false);
  ASSERT_FALSE(missingFolder);
  EXPECT_EQ(missingFolder.error().status, sqliteCantOpen);

  // Has to come before the next open, which creates this very file. Opening read-only does not
  // create one.
  auto missingReadOnly = SQLiteConnection::open((folder_ / "store.sqlite").string(), true);
  ASSERT_FALSE(missingReadOnly);
  EXPECT_EQ(missingReadOnly.error().status, sqliteCantOpen);

  auto created = SQLiteConnection::open((folder_ / "store.sqlite").string(), false);
  ASSERT_TRUE(created);
  EXPECT_EQ(one((*created)->scalar("PRAGMA user_version")), std::optional<SQLValue>(SQLValue(0)));
  ASSERT_TRUE((*created)->setUserVersion(13));
  EXPECT_EQ(one((*created)->scalar("PRAGMA user_version")), std::optional<SQLValue>(SQLValue(13)));

  // A file that is not a database opens (the header is read lazily); its first statement fails.
  std::ofstream(folder_ / "text.sqlite") << "this is not a database, but it is long enough to look like a header";
  // The temporary stream above closed at the end of its statement, so the text is on disk by now.
  auto notDatabase = SQLiteConnection::open((folder_ / "text.sqlite").string(), false);
  ASSERT_TRUE(notDatabase);
  EXPECT_EQ((*notDatabase)->scalar("SELECT count(*) FROM sqlite_master").error(), SQLiteFailure{sqliteNotADatabase});
}

TEST_F(SQLite, StatementsRunFirstStatementOnlyAndReportTheirCodes) {
  // The second insert is ignored without an error, hence a count of 1. Use execute() for several
  // statements.
  ASSERT_TRUE(db_->run("INSERT INTO t (id, v) VALUES (1, 'a'); INSERT INTO t (id, v) VALUES (2, 'b')"));
  EXPECT_EQ(one(db_->scalar("SELECT count(*) FROM t")), std::optional<SQLValue>(SQLValue(1)));

  EXPECT_TRUE(db_->run("SELECT v FROM t"));  // rows ready counts as success
  // No row is a success with an empty optional, which is not the same as a row holding NULL.
  EXPECT_EQ(one(db_->scalar("SELECT v FROM t WHERE id = 99")), std::optional<SQLValue>{});

  // Blank or commented-out SQL yields no statement to run. It is reported as a failure, though its
  // status is 0.
  EXPECT_EQ(db_->run("   -- nothing here").error(), SQLiteFailure{0});
  EXPECT_EQ(db_->run("INSERT INTO t (id, v) VALUES (?, ?)", {3, "x", "extra"}).error(), SQLiteFailure{sqliteRange});
  // The primary code 19, not SQLite's extended code 1555 for a primary key.
  EXPECT_EQ(db_->run("INSERT INTO t (id, v) VALUES (1, 'again')").error(), SQLiteFailure{sqliteConstraint});

  ASSERT_TRUE(db_->run("INSERT INTO t (id) VALUES (?)", {4}));  // fewer values leave NULL
  EXPECT_EQ(one(db_->scalar("SELECT v IS NULL FROM t WHERE id = 4")), std::optional<SQLValue>(SQLValue(1)));
}

TEST_F(SQLite, ARowsCallThatFailsMidwayAnswersNoRows) {
  ASSERT_TRUE(db_->execute("INSERT INTO t VALUES (1, 1); INSERT INTO t VALUES (2, 'x'); INSERT INTO t VALUES (3, 3)"));
  // abs() of a text that is not a number is 0, but of a blob it raises; put one in the middle.
  ASSERT_TRUE(db_->run("UPDATE t SET v = ? WHERE id = 2", {base::Bytes{1}}));
  auto rows = db_->rows("SELECT json(v) FROM t ORDER BY id");
  ASSERT_FALSE(rows);
  EXPECT_NE(rows.error().status, 0);
}

TEST_F(SQLite, ATransactionThatFailsLeavesTheDatabaseAsItWas) {
  using tallowmere::SQLResult;
  auto before = db_->transactionsBegun();
  auto outcome = db_->transaction([](SQLiteConnection& db) -> SQLResult<int> {
    if (auto inserted = db.run("INSERT INTO t (id, v) VALUES (1, 'kept?')"); !inserted)
      return std::unexpected(inserted.error());
    // The insert has worked by now, so only a rollback can explain the count of 0 below.
    return std::unexpected(SQLiteFailure{sqliteConstraint});
  });
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), SQLiteFailure{sqliteConstraint});
  // Counts transactions begun, so one that is rolled back adds to it too.
  EXPECT_EQ(db_->transactionsBegun(), before + 1);
  EXPECT_EQ(one(db_->scalar("SELECT count(*) FROM t")), std::optional<SQLValue>(SQLValue(0)));

  auto committed = db_->transaction([](SQLiteConnection& db) -> SQLResult<int> {
    // Takes id 1 again, which works because the failed transaction gave it back.
    if (auto inserted = db.run("INSERT INTO t (id, v) VALUES (1, 'kept')"); !inserted)
      return std::unexpected(inserted.error());
    return 1;
  });
  EXPECT_EQ(committed, 1);
  EXPECT_EQ(one(db_->scalar("SELECT v FROM t")), std::optional<SQLValue>(SQLValue("kept")));
}

}  // namespace
