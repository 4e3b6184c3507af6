/*
 * Tests the store's export as SQL text and the replay of that text into a new file. The text holds
 * the schema, the version, an INSERT for each exported row and the fill statements of RecordWords.
 * The tests compare it whole or by line, write it out with RecordStore::write and open the outcome
 * as a store, which has to give the same rows, the same search results and, exported again, the
 * same text. Others check how each kind of value is written and which statements and paths a
 * replay refuses.
 */
#include <gtest/gtest.h>

#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Search/RecordWords.hpp"
#include "core/Store/Search/SearchIndex.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::testing;

class SQLText : public StoreFixture {
 protected:
  // Gathers the lines that begin with INSERT INTO. A line feed right after a carriage return
  // belongs to a value and does not end the line, since the export writes only a lone line feed as
  // char(10). So the case 'crlf\r\nstays' comes back as one line.
  std::vector<std::string> inserts(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      auto end = text.find('\n', start);
      while (end != std::string::npos && end > 0 && text[end - 1] == '\r') end = text.find('\n', end + 1);
      auto line = text.substr(start, end - start);
      if (line.starts_with("INSERT INTO")) lines.push_back(line);
      start = end + 1;
    }
    return lines;
  }
  // The store made anew from `text` in a folder of its own; nothing when either step fails.
  std::shared_ptr<RecordStore> replay(const std::string& text) {
    const auto copy = folder_ / "copy" / "record-store.sqlite";
    std::filesystem::create_directories(copy.parent_path());
    // The last argument is the folder the file has to lie in; a path outside it is refused.
    if (!RecordStore::write(text, copy, folder_.path())) return nullptr;
    auto opening = RecordStore::open(copy, storeDevice, log_, clock_);
    if (!std::holds_alternative<RecordStore::Ready>(opening)) return nullptr;
    return std::get<RecordStore::Ready>(opening).store;
  }
};

TEST_F(SQLText, AnEmptyStoreIsItsSchemaAndVersion) {
  // A new store already has its own row in this table, which would show up as an INSERT.
  exec("DELETE FROM store");
  std::string expected;
  for (const auto& sql : RecordStoreSchema::createStatements()) expected += sql + ";\n";
  expected += "PRAGMA user_version = 24;\n";
  // The fill statements come after the version and are written even when there are no rows to fill
  // from.
  for (const auto& fill : RecordWords::fillStatements()) expected += fill + ";\n";
  EXPECT_EQ(store_->sqlText(), expected);
}

TEST_F(SQLText, WritesEachValueByItsStorageClass) {
  struct Case {
    SQLValue value;
    const char* written;
  };
  // The written form has to bring back the same storage class. 12.0 keeps its point, since 12
  // would be read back as an integer, and an empty blob is X'' where an empty text is ''. A lone
  // line feed splits the text, so a value of just that becomes two empty strings around char(10),
  // while \r\n stays inside the quotes.
  const Case cases[] = {
      {SQLValue("Ada's notes"), "'Ada''s notes'"},
      {SQLValue("one\ntwo"), "'one'||char(10)||'two'"},
      {SQLValue("\n"), "''||char(10)||''"},
      {SQLValue("crlf\r\nstays"), "'crlf\r\nstays'"},
      {SQLValue(""), "''"},
      {SQLValue(12.0), "12.0"},
      {SQLValue(-3.0), "-3.0"},
      {SQLValue(12.5), "12.5"},
      {SQLValue(0.25), "0.25"},
      {SQLValue(1e16), "1e+16"},
      {SQLValue(std::int64_t{-42}), "-42"},
      {SQLValue(base::Bytes{0x00, 0xAB}), "X'00AB'"},
      {SQLValue(base::Bytes{}), "X''"},
      {SQLValue(), "NULL"},
  };
  const auto& records = RecordStoreSchema::table("records");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    // A data column keeps every value in the class it came in.
    exec("DELETE FROM records");
    exec("INSERT INTO records (id, markdownFolderBookmark) VALUES ('r', ?)", {c.value});
    std::string values;
    // The expected values follow the table's own column list, so a column added to the schema is
    // expected as NULL without a change here.
    for (const auto& column : records.columns) {
      if (!values.empty()) values += ", ";
      values += column.name == "id" ? "'r'" : column.name == "markdownFolderBookmark" ? c.written : "NULL";
    }
    auto lines = inserts(store_->sqlText());
    std::vector<std::string> series;
    for (const auto& line : lines)
      if (line.starts_with("INSERT INTO records ")) series.push_back(line);
    ASSERT_EQ(series.size(), 1u) << (lines.empty() ? "" : lines.back());
    EXPECT_EQ(series[0], "INSERT INTO records (" + records.columnList() + ") VALUES (" + values + ");");
  }
}

TEST_F(SQLText, AnUnreadableTableIsLeftOutAndTheRestWritten) {
  exec("INSERT INTO projects (id, name) VALUES ('p', 'Work')");
  // Reading this table now fails, and the export has to go on with the others and not give up.
  exec("DROP TABLE places");
  auto text = store_->sqlText();
  EXPECT_EQ(text.find("INSERT INTO places"), std::string::npos);
  // Columns the insert above did not set are still named and written as NULL.
  EXPECT_NE(text.find("INSERT INTO projects (id, createdAt, updatedAt, deletedAt, deviceID, name) VALUES ('p', "
                      "NULL, NULL, NULL, NULL, 'Work');"),
            std::string::npos);
  EXPECT_NE(text.find("INSERT INTO store "), std::string::npos);
}

TEST_F(SQLText, ReplayingTheTextMakesTheSameStore) {
  auto row = recordRow(1, 100);
  // One title holds a lone line feed, a carriage return with its line feed, and quotes, so each
  // special way of writing text goes through the replay.
  row.title = "Line one\nLine two\r\nand 'three'";
  row.markdownFolderBookmark = base::Bytes{1, 2, 255};
  store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    EXPECT_TRUE(RecordRows::insertRecord(db, row));
    return false;
  });
  ASSERT_EQ(store_->index().indexTranscript(row.id, {{4.5, "voice:1", "café"}}, at(300)), RecordStore::Outcome::done);
  const auto text = store_->sqlText();
  // The line feed in front ties the match to the start of a line, so the same words inside a
  // trigger's definition would not count.
  EXPECT_EQ(text.find("\nINSERT INTO turnIndex"), std::string::npos) << "the index is made by its triggers";
  auto replayed = replay(text);
  ASSERT_NE(replayed, nullptr);
  EXPECT_EQ(replayed->record(row.id), store_->record(row.id));
  EXPECT_EQ(replayed->sqlText(), text);
  // The transcript says café and the search asks for cafe, so the replayed index has to fold
  // accents too.
  EXPECT_EQ(replayed->index().search("cafe").size(), 1u);
  EXPECT_EQ(replayed->index().recordsSaying("cafe"), std::vector{row.id}) << "which records say which words too";
}

TEST_F(SQLText, AReplayStopsAtTheFirstRefusedLineAndStaysInItsFolder) {
  const auto file = folder_ / "replay.sqlite";
  struct Case {
    const char* name;
    std::string text;
    int status;
    std::int64_t tablesLeft;
  };
  // The codes are SQLite's: 1 is an error in the statement, 23 a refused authorization, 0 success.
  // What ran before the refused line stays: in the first case tables a and b are left and c is
  // never reached, which makes 2.
  const Case cases[] = {
      {"a broken third line", "CREATE TABLE a (x);\n\nCREATE TABLE b (x);\nCREATE TABLE oops (;\nCREATE TABLE c (x);\n",
       1, 2},
      {"attaching another file",
       "CREATE TABLE a (x);\nATTACH DATABASE '" + (folder_ / "other.sqlite").string() + "' AS other;\n", 23, 1},
      {"a pragma that is not the version", "CREATE TABLE a (x);\nPRAGMA journal_mode = OFF;\n", 23, 1},
      // The full-text tokenizer function hands out and takes raw addresses of code.
      {"a tokenizer registered by its address",
       "CREATE TABLE a (x);\nSELECT fts3_tokenizer('mine', fts3_tokenizer('simple'));\n", 23, 1},
      {"a tokenizer's address read", "CREATE TABLE a (x);\nSELECT FTS3_TOKENIZER('simple');\n", 23, 1},
      {"the version", "CREATE TABLE a (x);\nPRAGMA user_version = 14;\n", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one file, so write has to start it afresh: with table a left over from the
    // case before, CREATE TABLE a would fail with 1.
    auto replayed = RecordStore::write(c.text, file, folder_.path());
    EXPECT_EQ(replayed ? 0 : replayed.error().status, c.status);
    auto db = std::move(*SQLiteConnection::open(file, true));
    EXPECT_EQ((**db->scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table'")).integer(), c.tablesLeft);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "other.sqlite"));

  // Only ever inside the data folder.
  for (const auto& outside : {folder_ / ".." / "escaped.sqlite", std::filesystem::path("/tmp/escaped.sqlite")}) {
    // The first path leads out of the folder through its parent and the second is absolute; both
    // are refused, and neither may leave a file.
    auto refused = RecordStore::write("CREATE TABLE a (x);\n", outside, folder_ / "copy");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().status, 23);
    EXPECT_FALSE(std::filesystem::exists(outside));
  }
}

// The text leaves out the index's keys; the replayed file's entries get them when it opens, so a
// search there finds the same lines in the same order, and a recording indexed later still comes by
// its start rather than behind every replayed line.
TEST_F(SQLText, AReplayedStoreSearchesAsTheOriginalDid) {
  for (int n : {1, 2}) {
    auto row = recordRow(n, 100 * n);
    store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      EXPECT_TRUE(RecordRows::insertRecord(db, row));
      return false;
    });
  }
  ASSERT_EQ(store_->index().indexTranscript(uuid(1), {{1, "voice:1", "plan a"}, {9, "voice:1", "plan b"}}, at(50)),
            RecordStore::Outcome::done);
  // The lines of the second recording are given out of time order, 3 before 2, so the comparison
  // below also covers the order of lines within a recording.
  ASSERT_EQ(store_->index().indexTranscript(uuid(2), {{3, "voice:1", "plan c"}, {2, "voice:1", "plan d"}}, at(50)),
            RecordStore::Outcome::done);
  auto before = store_->index().search("plan");
  ASSERT_EQ(before.size(), 4u);
  const auto text = store_->sqlText();
  auto replayed = replay(text);
  ASSERT_NE(replayed, nullptr);
  auto after = replayed->index().search("plan");
  ASSERT_EQ(after.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(after[i].recordID, before[i].recordID);
    EXPECT_EQ(after[i].start, before[i].start);
  }
  // Opening has given the replayed entries their keys by now, and the text still has to leave them
  // out.
  EXPECT_EQ(replayed->sqlText(), text);
  EXPECT_EQ(replayed->index().recordsSaying("plan"), store_->index().recordsSaying("plan"));
  EXPECT_EQ(replayed->index().recordsSaying("plan").size(), 2u);

  auto later = recordRow(3, 300);
  replayed->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    EXPECT_TRUE(RecordRows::insertRecord(db, later));
    return false;
  });
  ASSERT_EQ(replayed->index().indexTranscript(uuid(3), {{4, "voice:1", "plan e"}}, at(50)), RecordStore::Outcome::done);
  auto hits = replayed->index().search("plan");
  ASSERT_EQ(hits.size(), 5u);
  // Recording 3 was made with 300 against 200 and 100, so its line comes first, then the two lines
  // of recording 2 and the two of recording 1.
  EXPECT_EQ(hits[0].recordID, uuid(3));
  EXPECT_EQ(hits[1].recordID, uuid(2));
  EXPECT_EQ(hits[4].recordID, uuid(1));
}

}  // namespace
