/*
 * Checks the record store's schema against real SQLite connections: the statements that make a new
 * file, and the steps that bring an older file up to the same shape. The first tests compare the
 * described tables, columns and SQL text with literal values, then run the statements in memory
 * and search the result. The UpgradeSteps tests write files of older versions into a scratch
 * folder, run the steps in one transaction and compare the outcome with a fresh store. Connections
 * get LineWords attached before the schema's statements or steps run on them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Store/Schema/RecordStoreSchema.hpp"
#include "core/Store/Schema/tests/SchemaColumnNames.hpp"
#include "core/Store/Search/LineWords.hpp"
#include "core/Store/tests/StoreTestFiles.hpp"

namespace {

using tallowmere::RecordStoreSchema;
using tallowmere::SQLiteConnection;
using tallowmere::SQLiteConnectionHandle;

// Attached as the store attaches its connection: the lines' words read back through it.
std::unique_ptr<SQLiteConnection> memory() {
  auto db = std::move(*SQLiteConnection::open(":memory:", false));
  EXPECT_TRUE(tallowmere::LineWords::attach(*db));
  return db;
}

// Runs the statements in the order given, since an index or trigger can only be made once its
// table exists. The connection is attached beforehand because recordWords and wordRecords name the
// tokenizer recordLines, which is not one of FTS5's own, and SQLite refuses a table whose
// tokenizer it does not know. EXPECT is used because ASSERT cannot stand in a function that
// returns a value.
std::unique_ptr<SQLiteConnection> freshStore() {
  auto db = memory();
  for (const auto& sql : RecordStoreSchema::createStatements()) EXPECT_TRUE(db->execute(sql)) << sql;
  return db;
}

TEST(RecordStoreSchema, DescribesTwentyFiveTablesAndTheirColumnsInOrder) {
  const auto statements = RecordStoreSchema::createStatements();
  // 25 tables, 8 indexes, 2 unique indexes, 1 more index and 3 triggers make 39. This has to be an
  // ASSERT, as the loops below read up to position 38. Adding a table moves every later position,
  // including those used in ComposesStatementsWordForWord.
  ASSERT_EQ(statements.size(), 39u);
  for (std::size_t i = 0; i < 25; ++i)
    EXPECT_TRUE(statements[i].starts_with("CREATE TABLE ") || statements[i].starts_with("CREATE VIRTUAL TABLE ")) << i;
  for (std::size_t i = 25; i < 33; ++i) EXPECT_TRUE(statements[i].starts_with("CREATE INDEX ")) << i;
  for (std::size_t i = 33; i < 35; ++i) EXPECT_TRUE(statements[i].starts_with("CREATE UNIQUE INDEX ")) << i;
  EXPECT_TRUE(statements[35].starts_with("CREATE INDEX ")) << "a partial index, after the unique ones";
  for (std::size_t i = 36; i < 39; ++i) EXPECT_TRUE(statements[i].starts_with("CREATE TRIGGER ")) << i;

  const auto paths = RecordStoreSchema::fieldPaths();
  // Paths run table by table and, within a table, column by column, so the first and last show
  // that both ends of the list are in place.
  ASSERT_EQ(paths.size(), 228u);
  EXPECT_EQ(paths.front(), "store.deviceID");
  EXPECT_EQ(paths.back(), "partnersSeen.digest");
  EXPECT_EQ(std::ranges::count(paths, std::string("records.title")), 1);

  const auto& records = RecordStoreSchema::table("records");
  EXPECT_EQ(records.columns.size(), 41u);
  EXPECT_EQ(std::ranges::count_if(records.columns, [](const auto& c) { return c.isPrimary; }), 1);
  // The first and last occurrence being the same means there is no second primary key. That would
  // also hold if there were none, which the next check rules out.
  EXPECT_EQ(statements[1].find("PRIMARY KEY NOT NULL"), statements[1].rfind("PRIMARY KEY NOT NULL"));
  EXPECT_NE(statements[1].find("id TEXT PRIMARY KEY NOT NULL, createdAt TEXT"), std::string::npos);

  // Every table but store, the lines, the full-text tables, the folder stamps and what this
  // computer keeps of the service's word starts with the five row columns: those are this
  // computer's own and never travel as rows.
  for (const auto& table : RecordStoreSchema::tables()) {
    // The skip also guards the loop below, which reads five columns unchecked: deletionMoments has
    // two and partnersSeen three. The prefix "turn" passes over any table whose name starts that
    // way, a newly added one too.
    if (table.name == "store" || table.name.starts_with("turn") || table.isIndex || table.name == "folderStamps" ||
        table.name == "deletionMoments" || table.name == "partnersSeen")
      continue;
    std::vector<std::string> first;
    for (std::size_t i = 0; i < 5; ++i) first.push_back(table.columns[i].name);
    EXPECT_EQ(first, (std::vector<std::string>{"id", "createdAt", "updatedAt", "deletedAt", "deviceID"})) << table.name;
    EXPECT_TRUE(table.columns[0].isPrimary) << table.name;
  }
}

TEST(RecordStoreSchema, ComposesStatementsWordForWord) {
  struct Case {
    const char* table;
    const char* statement;
  };
  // Text primary keys spell out NOT NULL because SQLite otherwise lets them be null; an INTEGER
  // PRIMARY KEY is the rowid and cannot be. With content='' the full-text tables keep only the
  // index, so their text cannot be read back from them. With detail=none, wordRecords also drops
  // word positions, so it can't answer phrase queries.
  const Case cases[] = {
      {"store",
       "CREATE TABLE store (deviceID TEXT, createdAt TEXT, lastReconciledAt TEXT, notice TEXT, syncAccountID TEXT, "
       "syncRevision INTEGER, syncLastSuccessAt TEXT, wordsWrittenThrough INTEGER)"},
      {"turns",
       "CREATE TABLE turns (id INTEGER PRIMARY KEY, recordRef INTEGER, start REAL, speakerRef INTEGER, words BLOB)"},
      {"turnRecords", "CREATE TABLE turnRecords (id INTEGER PRIMARY KEY, recordID TEXT)"},
      {"turnWords", "CREATE TABLE turnWords (id INTEGER PRIMARY KEY, word TEXT)"},
      {"turnIndex",
       "CREATE VIRTUAL TABLE turnIndex USING fts5(text, content='', columnsize=0, "
       "tokenize='unicode61 remove_diacritics 2')"},
      {"recordWords",
       "CREATE VIRTUAL TABLE recordWords USING fts5(text, content='', columnsize=0, "
       "tokenize='recordLines remove_diacritics 2')"},
      {"wordRecords",
       "CREATE VIRTUAL TABLE wordRecords USING fts5(text, content='', columnsize=0, detail=none, "
       "tokenize='recordLines remove_diacritics 2')"},
      {"series",
       "CREATE TABLE series (id TEXT PRIMARY KEY NOT NULL, createdAt TEXT, updatedAt TEXT, deletedAt TEXT, "
       "deviceID TEXT, name TEXT, projectID TEXT)"},
      {"deletionMoments", "CREATE TABLE deletionMoments (id INTEGER PRIMARY KEY, atMilliseconds INTEGER)"},
      {"partnersSeen",
       "CREATE TABLE partnersSeen (accountID TEXT PRIMARY KEY NOT NULL, revision INTEGER, digest TEXT)"},
  };
  for (const auto& c : cases) EXPECT_EQ(RecordStoreSchema::create(RecordStoreSchema::table(c.table)), c.statement);
  // Positions count from the start of the whole list: the tables take 0 to 24, so 25 is the first
  // index, 32 the last of the eight plain ones and 34 the second unique one.
  EXPECT_EQ(RecordStoreSchema::createStatements()[25],
            "CREATE INDEX recordsByStart ON records (startedAtMilliseconds)");
  EXPECT_EQ(RecordStoreSchema::createStatements()[30], "CREATE INDEX imagesByRecord ON images (recordID)");
  EXPECT_EQ(RecordStoreSchema::createStatements()[32],
            "CREATE INDEX peopleWhoAreUsers ON people (nameKey, id) WHERE isUser = 1");
  EXPECT_EQ(RecordStoreSchema::createStatements()[34],
            "CREATE UNIQUE INDEX turnSpeakersByKey ON turnSpeakers (speaker)");
}

TEST(RecordStoreSchema, MakesAFileOnceAndOnlyOnce) {
  auto db = freshStore();
  const auto statements = RecordStoreSchema::createStatements();
  // CREATE TABLE store has no IF NOT EXISTS, so running it on a file that already has the table is
  // an error instead of passing unnoticed.
  auto again = db->execute(statements.front());
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().status, 1);  // the table exists
  // The file has exactly the declared columns, in order.
  for (const auto& table : RecordStoreSchema::tables()) {
    // The handle only borrows the connection; db still owns it and must outlive it.
    SQLiteConnectionHandle handle{db.get()};
    EXPECT_EQ(*handle.columns(table.name), tallowmere::testing::columnNamesOf(table)) << table.name;
  }
}

TEST(RecordStoreSchema, FullTextIndexIgnoresAccentsAndUnindexedColumns) {
  auto db = freshStore();
  auto words = tallowmere::LineWords::words(*db, "Le café était fermé");
  ASSERT_TRUE(words);
  // Only turns is written here, yet the searches below go to turnIndex: the schema's triggers have
  // to carry the line over. The words column holds what LineWords made of the text, not the text
  // itself.
  ASSERT_TRUE(db->run("INSERT INTO turns (recordRef, start, speakerRef, words) VALUES (?, ?, ?, ?)",
                      {std::int64_t{7}, 12.5, std::int64_t{3}, tallowmere::SQLValue(*words)}));
  struct Case {
    const char* query;
    int hits;
  };
  const Case cases[] = {
      {"cafe", 1}, {"café", 1}, {"etait", 1}, {"FERME", 1}, {"7", 0},  // the record is stored, not searched
      {"12.5", 0},                                                     // neither is the start
      {"3", 0},                                                        // nor the speaker
  };
  for (const auto& c : cases) {
    // The quotes make the query an FTS5 string; bare, the dot in 12.5 would be a syntax error.
    // Case and accents are folded on both sides, so FERME finds "fermé".
    auto found =
        db->scalar("SELECT count(*) FROM turnIndex WHERE turnIndex MATCH ?", {std::string("\"") + c.query + "\""});
    ASSERT_TRUE(found) << c.query;
    EXPECT_EQ((*found)->integer(), c.hits) << c.query;
  }
}

TEST(RecordStoreSchema, ColumnKindsReadBackFromTheirSQLWords) {
  using Kind = RecordStoreSchema::Column::Kind;
  // The match is exact, case included, and a type name that SQLite itself would accept, such as
  // NUMERIC, is still no kind here.
  EXPECT_EQ(base::fromText<Kind>("INTEGER"), Kind::integer);
  EXPECT_EQ(base::fromText<Kind>("integer"), std::nullopt);
  EXPECT_EQ(base::fromText<Kind>("NUMERIC"), std::nullopt);
}

// ---- upgrade steps

class UpgradeSteps : public ::testing::Test {
 protected:
  // Applies every step from `version` on inside one transaction, as opening does (on a connection
  // given the lines' words).
  tallowmere::SQLResult<void> upgrade(SQLiteConnection& db, std::int32_t version) {
    // Done before the transaction opens, so a failure here leaves the file untouched.
    if (auto attached = tallowmere::LineWords::attach(db); !attached) return attached;
    return db.transaction([&](SQLiteConnection& c) -> tallowmere::SQLResult<void> {
      for (const auto& step : RecordStoreSchema::steps()) {
        // A file of version 22 skips the steps from 1 to 21 and runs those from 22 and 23. Nothing
        // is sorted here, so the steps must already be listed in order.
        if (step.from < version || step.from >= RecordStoreSchema::currentVersion) continue;
        // Handing the error back out of the transaction is what undoes the steps already applied.
        if (auto done = step.apply(SQLiteConnectionHandle{&c}); !done) return done;
      }
      return {};
    });
  }

  tallowmere::testing::ScratchFolder folder_;
  // Given to the writer of old files, and expected back in madeOnDeviceID after an upgrade from a
  // version below 4.
  const std::string deviceID_ = "5D3B1A2C-7E6F-4A8B-9C0D-1E2F3A4B5C6D";
};

TEST_F(UpgradeSteps, OneStepPerVersionInOrder) {
  const auto& steps = RecordStoreSchema::steps();
  ASSERT_EQ(steps.size(), 23u);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // No gaps and no repeats: the step at position i leads from version i + 1 to the next, so 23
    // steps join 24 versions. upgrade() relies on this order.
    EXPECT_EQ(steps[i].from, static_cast<int>(i + 1));
    EXPECT_FALSE(steps[i].summary.empty());
  }
}

TEST_F(UpgradeSteps, EveryOlderVersionReachesTheShapeOfANewFile) {
  auto fresh = freshStore();
  const auto expected = tallowmere::testing::shapeOf(*fresh);
  for (std::int32_t version = 1; version < RecordStoreSchema::currentVersion; ++version) {
    SCOPED_TRACE(version);
    const auto path = folder_ / ("v" + std::to_string(version) + ".sqlite");
    tallowmere::testing::writeStoreFileOfVersion(path, version, deviceID_);
    auto db = std::move(*SQLiteConnection::open(path, false));
    ASSERT_TRUE(upgrade(*db, version));
    EXPECT_EQ(tallowmere::testing::shapeOf(*db), expected);
    // The record written at the old version is still there, its device filled from version 4 on.
    auto device = db->scalar("SELECT madeOnDeviceID FROM records");
    // Two checks in one: the query worked, and it returned a row.
    ASSERT_TRUE(device && *device);
    // Versions 1 to 3 go through the step from 3 and end up with the device's ID. A file that
    // starts at 4 or later skips that step, so its column stays null.
    if (version < 4) {
      EXPECT_EQ(**device, tallowmere::SQLValue(deviceID_));
    } else {
      EXPECT_TRUE((*device)->isNull());
    }
  }
}

TEST_F(UpgradeSteps, AStepThatMeetsAnUnexpectedFileFailsAndUndoesTheWholeUpgrade) {
  const auto path = folder_ / "v2.sqlite";
  tallowmere::testing::writeStoreFileOfVersion(path, 2, deviceID_);
  auto db = std::move(*SQLiteConnection::open(path, false));
  ASSERT_TRUE(db->execute("DROP TABLE groups"));
  // Taken after the drop, so the comparison at the end expects groups to be missing still and no
  // trace of any step that ran before the failing one.
  const auto before = tallowmere::testing::shapeOf(*db);
  auto upgraded = upgrade(*db, 2);
  ASSERT_FALSE(upgraded);
  EXPECT_EQ(upgraded.error().status, 1);
  EXPECT_EQ(tallowmere::testing::shapeOf(*db), before);
}

TEST_F(UpgradeSteps, ColumnStepsAddNothingWhereTheColumnIsAlreadyThere) {
  const auto path = folder_ / "v11.sqlite";
  tallowmere::testing::writeStoreFileOfVersion(path, 11, deviceID_);
  auto db = std::move(*SQLiteConnection::open(path, false));
  // SQLite refuses to add a column that exists, so a step that did not look first would fail here
  // and take the whole upgrade with it.
  ASSERT_TRUE(db->execute("ALTER TABLE records ADD COLUMN receivedFrom TEXT"));
  ASSERT_TRUE(upgrade(*db, 11));
  SQLiteConnectionHandle handle{db.get()};
  // ADD COLUMN puts the new column last, so this compares its place among the others as well as
  // its being there just once.
  EXPECT_EQ(*handle.columns("records"), tallowmere::testing::columnNamesOf(RecordStoreSchema::table("records")));
}

}  // namespace
