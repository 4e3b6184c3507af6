/*
 * Exercises a SQLite connection against real databases: private in-memory ones for most tests, and
 * files in a temporary folder where opening or locking matters. Tests on the fixture start with an
 * empty table `t`, write to it through `run` or `execute`, and read it back through `scalar`,
 * `rows` or `each`. The kept-statement tests repeat the same text on purpose, because reuse goes
 * by the text, so the order of their calls matters. The last test puts two connections on one file
 * and reads on a second thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <thread>

#include "core/SQLite/SQLiteConnection.hpp"
#include "core/SQLite/tests/SQLiteConnectionProbe.hpp"

namespace {

using tallowmere::SQLColumn;
using tallowmere::SQLiteConnection;
using tallowmere::SQLiteFailure;
using tallowmere::SQLiteRow;
using tallowmere::SQLValue;

// The answer of a query that must succeed.
std::optional<SQLValue> one(const tallowmere::SQLResult<std::optional<SQLValue>>& result) {
  // A failure is noted without stopping the test and then reads as no row, so callers can compare
  // the answer without unwrapping it first.
  EXPECT_TRUE(result.has_value());
  return result.value_or(std::nullopt);
}

// These are SQLite's primary result codes. Failures are compared with them exactly, so an extended
// code, such as 1555 for a clash of primary keys, would not equal 19.
constexpr int sqliteError = 1;
constexpr int sqliteCantOpen = 14;
constexpr int sqliteNotADatabase = 26;
constexpr int sqliteRange = 25;
constexpr int sqliteConstraint = 19;
constexpr int sqliteBusy = 5;

class SQLite : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/tallowmere-sqlite-XXXXXX";
    folder_ = ::mkdtemp(pattern);
    db_ = std::move(*SQLiteConnection::open(":memory:", false));
    // `v` has no declared type, so SQLite converts nothing on the way in and a value keeps the
    // kind it was bound with; an INTEGER column would turn the text '5' into a number.
    ASSERT_TRUE(db_->execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v)"));
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  SQLValue roundTrip(const SQLValue& value) {
    // Clearing the table frees id 1 for the next value.
    EXPECT_TRUE(db_->run("DELETE FROM t"));
    EXPECT_TRUE(db_->run("INSERT INTO t (id, v) VALUES (1, ?)", {value}));
    // The first star unwraps the query's result and the second its row. A stored NULL is still a
    // row, so the optional is filled and holds a null value.
    return **db_->scalar("SELECT v FROM t WHERE id = 1");
  }

  std::filesystem::path folder_;
  std::unique_ptr<SQLiteConnection> db_;
};

TEST_F(SQLite, ValuesComeBackAsTheyWereBound) {
  struct Case {
    const char* name;
    SQLValue bound;
    SQLValue readBack;
  };
  // The embedded NUL case passes its length, 5, because a bare literal would end at the NUL before
  // it was ever bound.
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
  // The kind is part of equality, so integer 1 and real 1.0 differ here although SQL would call
  // them equal.
  EXPECT_NE(SQLValue(1), SQLValue(1.0));
  EXPECT_NE(SQLValue(std::nan("")), SQLValue(std::nan("")));
  EXPECT_NE(SQLValue("1"), SQLValue(1));
  struct Case {
    SQLValue value;
    std::optional<std::int64_t> integer;
  };
  // Reals are cut toward zero, and those outside the 64-bit range give nothing.
  // 9223372036854775808.0 is 2^63, one past the highest integer. That highest integer rounds to
  // the same double, so a "greater than the maximum" check made in doubles would let 2^63 through.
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
  // Opening for writing creates a missing file but not a missing folder.
  auto missingFolder = SQLiteConnection::open((folder_ / "no" / "store.sqlite").string(), false);
  ASSERT_FALSE(missingFolder);
  EXPECT_EQ(missingFolder.error().status, sqliteCantOpen);

  // This has to come before the next open, which creates the file at this very path.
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
  auto notDatabase = SQLiteConnection::open((folder_ / "text.sqlite").string(), false);
  ASSERT_TRUE(notDatabase);
  EXPECT_EQ((*notDatabase)->scalar("SELECT count(*) FROM sqlite_master").error(), SQLiteFailure{sqliteNotADatabase});
}

TEST_F(SQLite, StatementsRunFirstStatementOnlyAndReportTheirCodes) {
  // `run` takes the first statement and drops the rest, so the count below is 1 and id 2 stays
  // free.
  ASSERT_TRUE(db_->run("INSERT INTO t (id, v) VALUES (1, 'a'); INSERT INTO t (id, v) VALUES (2, 'b')"));
  EXPECT_EQ(one(db_->scalar("SELECT count(*) FROM t")), std::optional<SQLValue>(SQLValue(1)));

  EXPECT_TRUE(db_->run("SELECT v FROM t"));  // rows ready counts as success
  EXPECT_EQ(one(db_->scalar("SELECT v FROM t WHERE id = 99")), std::optional<SQLValue>{});

  // Blanks and comments compile to no statement, which SQLite itself does not count as an error.
  // The failure therefore carries status 0, and a status of 0 alone does not mean success.
  EXPECT_EQ(db_->run("   -- nothing here").error(), SQLiteFailure{0});
  // Three values meet two placeholders, so binding the third is out of range and the insert fails.
  EXPECT_EQ(db_->run("INSERT INTO t (id, v) VALUES (?, ?)", {3, "x", "extra"}).error(), SQLiteFailure{sqliteRange});
  EXPECT_EQ(db_->run("INSERT INTO t (id, v) VALUES (1, 'again')").error(), SQLiteFailure{sqliteConstraint});

  ASSERT_TRUE(db_->run("INSERT INTO t (id) VALUES (?)", {4}));  // fewer values leave NULL
  // Asking for `IS NULL` makes the expected answer a 1, so a missing row cannot pass for a NULL.
  EXPECT_EQ(one(db_->scalar("SELECT v IS NULL FROM t WHERE id = 4")), std::optional<SQLValue>(SQLValue(1)));
}

TEST_F(SQLite, ARowsCallThatFailsMidwayAnswersNoRows) {
  ASSERT_TRUE(db_->execute("INSERT INTO t VALUES (1, 1); INSERT INTO t VALUES (2, 'x'); INSERT INTO t VALUES (3, 3)"));
  // abs() of a text that is not a number is 0, but of a blob it raises; put one in the middle.
  ASSERT_TRUE(db_->run("UPDATE t SET v = ? WHERE id = 2", {base::Bytes{1}}));
  // The answer is all or nothing: the row read before the failure is not handed back. `each`
  // differs, since its visitor has already seen that row.
  auto rows = db_->rows("SELECT json(v) FROM t ORDER BY id");
  ASSERT_FALSE(rows);
  EXPECT_NE(rows.error().status, 0);
}

TEST_F(SQLite, ATransactionThatFailsLeavesTheDatabaseAsItWas) {
  using tallowmere::SQLResult;
  // The counter is compared with its earlier value, so the test does not depend on what setting up
  // the fixture added to it.
  auto before = db_->transactionsBegun();
  auto outcome = db_->transaction([](SQLiteConnection& db) -> SQLResult<int> {
    if (auto inserted = db.run("INSERT INTO t (id, v) VALUES (1, 'kept?')"); !inserted)
      return std::unexpected(inserted.error());
    // The insert above has succeeded by now. Returning an error is what makes the transaction roll
    // back, and the caller gets that same error.
    return std::unexpected(SQLiteFailure{sqliteConstraint});
  });
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), SQLiteFailure{sqliteConstraint});
  // A transaction that was rolled back still counts as begun.
  EXPECT_EQ(db_->transactionsBegun(), before + 1);
  EXPECT_EQ(one(db_->scalar("SELECT count(*) FROM t")), std::optional<SQLValue>(SQLValue(0)));

  auto committed = db_->transaction([](SQLiteConnection& db) -> SQLResult<int> {
    if (auto inserted = db.run("INSERT INTO t (id, v) VALUES (1, 'kept')"); !inserted)
      return std::unexpected(inserted.error());
    // A value returned from the body commits, and comes back as the result of `transaction`.
    return 1;
  });
  EXPECT_EQ(committed, 1);
  EXPECT_EQ(one(db_->scalar("SELECT v FROM t")), std::optional<SQLValue>(SQLValue("kept")));
}

// ---- reading in place

// What a reader learns from a column, whichever way the column reached it.
struct ColumnReading {
  // Cases fill these fields by position, so their order matters. An empty optional means the
  // column does not answer as that type.
  SQLValue::Kind kind;
  std::optional<std::int64_t> integer;
  std::optional<double> real;
  std::optional<std::string> text;
  std::optional<base::Bytes> blob;
  SQLValue value;
  bool operator==(const ColumnReading&) const = default;
};

// Text and bytes are copied into owning objects, so a reading can be compared without relying on
// the row's own storage. An empty text or blob still fills its optional, which keeps "" apart from
// no text at all.
ColumnReading reading(const SQLColumn& column) {
  auto text = column.text();
  auto blob = column.blob();
  return {column.kind(),
          column.integer(),
          column.real(),
          text ? std::optional<std::string>(*text) : std::nullopt,
          blob ? std::optional<base::Bytes>(base::Bytes(blob->begin(), blob->end())) : std::nullopt,
          column.value()};
}

TEST_F(SQLite, ColumnsReadInPlaceByPositionMatchTheirValues) {
  // As a double the lowest integer, -2^63, is exact, while the highest rounds up to 2^63; the
  // cases expect that rounding from `real`, and the exact number from `integer`.
  constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
  constexpr auto highest = std::numeric_limits<std::int64_t>::max();
  struct Case {
    const char* name;
    SQLValue stored;
    ColumnReading read;
  };
  const Case cases[] = {
      {"null", SQLValue(), {SQLValue::Kind::null, {}, {}, {}, {}, SQLValue()}},
      {"lowest integer", SQLValue(lowest), {SQLValue::Kind::integer, lowest, double(lowest), {}, {}, SQLValue(lowest)}},
      {"highest integer",
       SQLValue(highest),
       {SQLValue::Kind::integer, highest, double(highest), {}, {}, SQLValue(highest)}},
      {"zero", SQLValue(0), {SQLValue::Kind::integer, 0, 0.0, {}, {}, SQLValue(0)}},
      {"real truncates toward zero", SQLValue(-2.9), {SQLValue::Kind::real, -2, -2.9, {}, {}, SQLValue(-2.9)}},
      {"real beyond 64 bits has no whole number",
       SQLValue(1e19),
       {SQLValue::Kind::real, {}, 1e19, {}, {}, SQLValue(1e19)}},
      {"text", SQLValue("Zoë"), {SQLValue::Kind::text, {}, {}, "Zoë", {}, SQLValue("Zoë")}},
      {"empty text", SQLValue(""), {SQLValue::Kind::text, {}, {}, "", {}, SQLValue("")}},
      {"a digit in text is no number", SQLValue("5"), {SQLValue::Kind::text, {}, {}, "5", {}, SQLValue("5")}},
      {"blob with a NUL",
       SQLValue(base::Bytes{0, 1, 255}),
       {SQLValue::Kind::blob, {}, {}, {}, base::Bytes{0, 1, 255}, SQLValue(base::Bytes{0, 1, 255})}},
      {"empty blob",
       SQLValue(base::Bytes{}),
       {SQLValue::Kind::blob, {}, {}, {}, base::Bytes{}, SQLValue(base::Bytes{})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(db_->run("DELETE FROM t"));
    ASSERT_TRUE(db_->run("INSERT INTO t (id, v) VALUES (7, ?)", {c.stored}));
    // The checks on the row sit inside the visitor. Without this count, a query that visited
    // nothing would pass them all.
    int rows = 0;
    // The stored value sits between two others, so a wrong position reads one of them.
    ASSERT_TRUE(db_->each("SELECT id, v, 'after' FROM t", {}, [&](const SQLiteRow& row) {
      ++rows;
      EXPECT_EQ(row.count(), 3);
      EXPECT_EQ(reading(row[1]), c.read);
      EXPECT_EQ(row[0].integer(), 7);
      EXPECT_EQ(row[2].text(), "after");
      EXPECT_TRUE(row[3].isNull());  // past the last column
      EXPECT_TRUE(row[-1].isNull());
      // Taken as a whole, the row gives its three values in column order, as owned values.
      EXPECT_EQ(row.values(), (tallowmere::SQLRow{SQLValue(7), c.stored, SQLValue("after")}));
    }));
    EXPECT_EQ(rows, 1);
    // A held value seen as a column answers the same.
    EXPECT_EQ(reading(SQLColumn(c.stored)), c.read);
  }
}

TEST_F(SQLite, EveryRowIsVisitedInOrderAndAFailureMidwayIsAnswered) {
  ASSERT_TRUE(db_->execute("INSERT INTO t VALUES (1, 1); INSERT INTO t VALUES (2, 'x'); INSERT INTO t VALUES (3, 3)"));
  std::vector<std::int64_t> seen;
  // With 1 bound, ids 2 and 3 match, and the descending order makes the visits 3, then 2.
  ASSERT_TRUE(db_->each("SELECT id FROM t WHERE id > ? ORDER BY id DESC", {1},
                        [&](const SQLiteRow& row) { seen.push_back(*row[0].integer()); }));
  EXPECT_EQ(seen, (std::vector<std::int64_t>{3, 2}));

  ASSERT_TRUE(db_->run("UPDATE t SET v = ? WHERE id = 2", {base::Bytes{1}}));
  seen.clear();
  // One entry is added per visit, so a size of 1 below means that row 1 was delivered before row 2
  // failed. Visitors must allow for having seen part of a result that ends in an error.
  auto failed = db_->each("SELECT json(v) FROM t ORDER BY id", {}, [&](const SQLiteRow&) { seen.push_back(0); });
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().status, 0);
  EXPECT_EQ(seen.size(), 1u);
}

// ---- kept statements

TEST_F(SQLite, AKeptStatementStartsAfreshAtEachUse) {
  const std::string insert = "INSERT INTO t (id, v) VALUES (?, ?)";
  ASSERT_TRUE(db_->run(insert, {1, "first"}));
  // The count is taken after the first use, so only the second use could change it. An unchanged
  // count shows that the same text found its kept statement.
  const int kept = probeOf(*db_).keptStatements();
  ASSERT_TRUE(db_->run(insert, {2}));  // the value bound before does not linger
  EXPECT_EQ(probeOf(*db_).keptStatements(), kept);
  EXPECT_EQ(one(db_->scalar("SELECT v IS NULL FROM t WHERE id = 2")), std::optional<SQLValue>(SQLValue(1)));

  // A query stepped once and one read to its end are both reset: nothing holds the table.
  EXPECT_TRUE(db_->run("SELECT v FROM t"));
  // Two rows match but `scalar` needs only the first, so the statement stops partway. Left like
  // that, it would keep reading the table and SQLite would refuse the DROP below as locked.
  EXPECT_TRUE(db_->scalar("SELECT id FROM t ORDER BY id"));
  ASSERT_TRUE(db_->rows("SELECT id FROM t"));
  EXPECT_TRUE(db_->execute("DROP TABLE t"));

  // A text whose step failed is prepared afresh and then succeeds.
  ASSERT_TRUE(db_->execute("CREATE TABLE u (id INTEGER PRIMARY KEY)"));
  ASSERT_TRUE(db_->run("INSERT INTO u (id) VALUES (?)", {1}));
  // Id 1 is already taken, so the step fails after the statement was prepared and bound.
  EXPECT_EQ(db_->run("INSERT INTO u (id) VALUES (?)", {1}).error(), SQLiteFailure{sqliteConstraint});
  EXPECT_TRUE(db_->run("INSERT INTO u (id) VALUES (?)", {2}));
  EXPECT_EQ(one(db_->scalar("SELECT count(*) FROM u")), std::optional<SQLValue>(SQLValue(2)));
}

TEST_F(SQLite, AStatementReadToItsEndRemembersHowManyRowsItGave) {
  ASSERT_TRUE(db_->execute("INSERT INTO t VALUES (1, 1); INSERT INTO t VALUES (2, 2); INSERT INTO t VALUES (3, 3)"));
  // The count belongs to the text, not to the values bound: 0 matches three rows and 2 matches
  // one, and the later read replaces the 3 with a 1.
  const std::string above = "SELECT id FROM t WHERE id > ?";
  EXPECT_EQ(db_->rowsLastRead(above), 0u);  // never run
  ASSERT_EQ(db_->rows(above, {0})->size(), 3u);
  EXPECT_EQ(db_->rowsLastRead(above), 3u);
  ASSERT_EQ(db_->rows(above, {2})->size(), 1u);
  EXPECT_EQ(db_->rowsLastRead(above), 1u);

  // A read that fails midway leaves the last full count.
  const std::string json = "SELECT json(v) FROM t ORDER BY id";
  // This full read sets a count of 3 first, so the 0 at the end shows that the count was lost and
  // not merely never set.
  ASSERT_EQ(db_->rows(json)->size(), 3u);
  ASSERT_TRUE(db_->run("UPDATE t SET v = ? WHERE id = 2", {base::Bytes{1}}));
  ASSERT_FALSE(db_->rows(json));
  EXPECT_EQ(db_->rowsLastRead(json), 0u);  // the failed statement is no longer kept
}

TEST_F(SQLite, AVisitMayRunTheSameTextAgain) {
  ASSERT_TRUE(db_->execute("INSERT INTO t VALUES (1, 'a'); INSERT INTO t VALUES (2, 'b')"));
  const std::string text = "SELECT v FROM t WHERE id = ?";
  std::vector<std::string> inner;
  // The assertions in these visitors return from the visitor only, so the outer test goes on and
  // the final comparison catches what is missing.
  ASSERT_TRUE(db_->each("SELECT id FROM t ORDER BY id", {}, [&](const SQLiteRow& row) {
    ASSERT_TRUE(db_->each(text, {*row[0].integer()}, [&](const SQLiteRow& found) {
      // The kept statement of `text` is lent out here; the same text runs on one of its own.
      auto again = db_->scalar(text, {3 - *row[0].integer()});
      // `found` is read after the nested query, which must not have moved it. For id 1 it holds
      // "a" and the nested query asks for 3 - 1 = 2, "b", giving "ab"; for id 2 the same steps
      // give "ba".
      inner.push_back(std::string(*found[0].text()) + (again && *again ? *(*again)->text() : "?"));
    }));
  }));
  EXPECT_EQ(inner, (std::vector<std::string>{"ab", "ba"}));
}

TEST_F(SQLite, ThereIsALimitToTheStatementsKept) {
  // Each number makes a new text, so 20 more statements are prepared than may be kept.
  for (int i = 0; i < SQLiteConnection::keptStatementLimit + 20; ++i)
    ASSERT_EQ(one(db_->scalar("SELECT " + std::to_string(i))), std::optional<SQLValue>(SQLValue(i)));
  EXPECT_EQ(probeOf(*db_).keptStatements(), SQLiteConnection::keptStatementLimit);
  // The oldest went first; the newest are still answered.
  EXPECT_EQ(one(db_->scalar("SELECT 0")), std::optional<SQLValue>(SQLValue(0)));
}

TEST_F(SQLite, KeptStatementsFollowChangesOfTheSchema) {
  ASSERT_TRUE(db_->run("INSERT INTO t (id, v) VALUES (1, 'a')"));
  const std::string everything = "SELECT * FROM t";
  // This first read keeps the statement while the table has two columns, so the next one must
  // notice that its shape has changed.
  ASSERT_EQ(db_->rows(everything)->front().size(), 2u);

  // The existing row takes the default, so it reads back with 7 in the new third column.
  ASSERT_TRUE(db_->execute("ALTER TABLE t ADD COLUMN w DEFAULT 7"));
  auto widened = db_->rows(everything);
  ASSERT_TRUE(widened);
  EXPECT_EQ(widened->front(), (tallowmere::SQLRow{SQLValue(1), SQLValue("a"), SQLValue(7)}));

  // Gone, the table fails its statements; made again with its columns in another order, the same
  // texts put each value where its name says.
  const std::string insert = "INSERT INTO t (id, v) VALUES (?, ?)";
  // Running the insert before the DROP means that its statement, too, was prepared against the old
  // table.
  ASSERT_TRUE(db_->run(insert, {2, "b"}));
  ASSERT_TRUE(db_->execute("DROP TABLE t"));
  EXPECT_EQ(db_->rows(everything).error(), SQLiteFailure{sqliteError});
  EXPECT_EQ(db_->run(insert, {3, "c"}).error(), SQLiteFailure{sqliteError});
  ASSERT_TRUE(db_->execute("CREATE TABLE t (v, id INTEGER PRIMARY KEY)"));
  ASSERT_TRUE(db_->run(insert, {3, "c"}));
  // `SELECT *` follows the new column order, so "c" comes before 3. The insert names its columns,
  // so its values still land in the right ones.
  EXPECT_EQ(db_->rows(everything), (tallowmere::SQLResult<std::vector<tallowmere::SQLRow>>{
                                       std::vector<tallowmere::SQLRow>{{SQLValue("c"), SQLValue(3)}}}));
}

// A connection told to retry a file another connection holds locked (a commit putting its pages
// in) tries again and again while it waits, gets in once the lock goes, and gives up at its limit.
TEST_F(SQLite, RetryOfALockedFileUntilTheLockGoesOrTheLimitPasses) {
  using namespace std::chrono_literals;
  const auto path = (folder_ / "store.sqlite").string();
  // Files are needed here because each `:memory:` connection has a database of its own, with
  // nothing to contend for.
  auto holder = std::move(*SQLiteConnection::open(path, false));
  ASSERT_TRUE(holder->execute("CREATE TABLE t (v)"));
  ASSERT_TRUE(holder->run("INSERT INTO t (v) VALUES (1)"));
  struct Case {
    const char* name;
    std::chrono::milliseconds limit;
    bool released;  // after the reader has tried again `triesSeen` times
    std::optional<SQLValue> answer;
    int failure;
  };
  constexpr std::int64_t triesSeen = 20;
  // The first limit is far longer than the wait for 20 tries should take, so the lock goes first.
  // The second is short, so the reader gives up while the lock is still held.
  const Case cases[] = {
      {"let go while the reader waits", 60000ms, true, SQLValue(1), 0},
      {"held past the reader's limit", 50ms, false, std::nullopt, sqliteBusy},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new reader for each case starts its retry count afresh, so tries from the first case
    // cannot satisfy the second.
    auto reader = std::move(*SQLiteConnection::open(path, true));
    reader->retryWhileLocked(1ms, c.limit);
    // The exclusive lock is in place before the read starts, so the reader meets it at its first
    // attempt.
    ASSERT_TRUE(holder->execute("BEGIN EXCLUSIVE"));
    // The async policy forces a thread of its own. A deferred call would not start until `get`,
    // and no tries would be seen while the lock is held.
    auto read = std::async(std::launch::async, [&] { return reader->scalar("SELECT v FROM t"); });
    if (c.released) {
      // Waits for the reader's tries, however slowly a busy machine runs them, unless it gave up.
      const auto giveUp = std::chrono::steady_clock::now() + 60s;
      // The 1ms wait on the future also paces the loop. A read that has ended stops it early, and
      // the deadline keeps a stuck reader from hanging the test here.
      while (probeOf(*reader).lockRetries() < triesSeen && read.wait_for(1ms) == std::future_status::timeout &&
             std::chrono::steady_clock::now() < giveUp) {
      }
      EXPECT_GE(probeOf(*reader).lockRetries(), triesSeen);
      // The lock has to go before `get`, which would otherwise block until the reader's 60-second
      // limit.
      ASSERT_TRUE(holder->execute("COMMIT"));
    }
    const auto answer = read.get();
    // Here the lock outlasts the read, so that the limit alone ends it. Committing afterwards
    // closes the holder's transaction.
    if (!c.released) {
      ASSERT_TRUE(holder->execute("COMMIT"));
    }
    if (c.failure != 0) {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error(), SQLiteFailure{c.failure});
    } else {
      ASSERT_TRUE(answer);
      EXPECT_EQ(*answer, c.answer);
    }
    // Both outcomes must come after at least one retry; a reader that failed or succeeded at once
    // would not show the waiting.
    EXPECT_GT(probeOf(*reader).lockRetries(), 0);
  }
}

}  // namespace
