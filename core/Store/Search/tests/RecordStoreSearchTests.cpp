#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "core/Store/RecordStoreFiles.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Schema/RecordStoreSchema.hpp"
#include "core/Store/Search/LineWords.hpp"
#include "core/Store/Search/RecordStoreIndex.hpp"
#include "core/Store/Search/RecordStoreSearch.hpp"
#include "core/Store/Search/RecordWords.hpp"
#include "core/Store/Search/SearchIndex.hpp"
#include "core/Store/Search/SearchReader.hpp"
#include "core/Store/Search/TurnIndexKeys.hpp"
#include "core/Store/tests/RecordStoreProbe.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace tallowmere::testing {
namespace {

using Turn = RecordStoreIndex::Turn;

class SearchTest : public StoreFixture {
 protected:
  // A live record started at `start`, whose index holds `lines` (speaker "voice:1").
  void recordWith(int n, marlowgate::Timestamp start, const std::vector<std::pair<double, std::string>>& lines) {
    auto row = recordRow(n, 0);
    row.startedAt = start;
    ASSERT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = RecordRows::insertRecord(db, row); !done) return std::unexpected(done.error());
      return false;
    }),
              RecordStore::Outcome::done);
    std::vector<Turn> turns;
    for (const auto& [startSeconds, text] : lines) turns.push_back({startSeconds, "voice:1", text});
    ASSERT_EQ(store_->index().indexTranscript(uuid(n), turns, at(50)), RecordStore::Outcome::done);
  }
  std::vector<double> startsFound(const std::string& text) {
    std::vector<double> starts;
    for (const auto& hit : store_->index().search(text)) starts.push_back(hit.start);
    return starts;
  }
};

TEST_F(SearchTest, EveryWordMustBeSaidInTheLineAsAWholeTokenAndNothingTypedIsQuerySyntax) {
  recordWith(1, at(1000),
             {{1, "The budget is final"},
              {2, "Un café à Zürich"},
              {3, "cats and dogs"},
              {4, "She said \"hello\" twice"},
              {5, "rate: 5*3 (approx)"}});
  struct Case {
    const char* typed;
    std::vector<double> starts;
  };
  const std::vector<Case> cases{
      // case and accents do not matter
      {"BUDGET", {1}},
      {"cafe zurich", {2}},
      {"CAFÉ", {2}},
      // every word, in any order, in one line
      {"final budget", {1}},
      {"budget dogs", {}},
      // whole tokens only: no prefixes, stars are not wildcards
      {"budg", {}},
      {"budg*", {}},
      // quotes never break the query; inside a word they only separate tokens
      {"\"hello\"", {4}},
      {"hello\"", {4}},
      {"\"", {}},
      {"said\"hello", {4}},
      // operators are words like any other
      {"budget OR dogs", {}},
      {"cats AND dogs", {3}},
      {"NOT dogs", {}},
      {"NEAR(cats dogs)", {}},
      {"(approx)", {5}},
      {"rate:", {5}},
      {"text:budget", {}},
      {"^budget", {1}},
      {"-dogs", {3}},
      {"{speaker}:voice", {}},
      // the speaker key is not something said
      {"voice", {}},
      {"1", {}},
      // nothing to search for
      {" \t\n", {}},
      {"\u00A0\u3000", {}},
      // Unicode white space separates words
      {"budget\u00A0final", {1}},
      {"cats\u2028dogs", {3}},
  };
  for (const auto& c : cases) EXPECT_EQ(startsFound(c.typed), c.starts) << c.typed;
}

TEST_F(SearchTest, LatestRecordingFirstByTheMomentNotItsTextThenLinesByStartAndBounded) {
  // Record 1 began an hour after record 2, but its local time reads earlier (UTC-10 against
  // UTC+14): text order would put it last.
  recordWith(1, at(10'000 + 3600, -36000), {{9, "agenda item"}, {2, "the agenda"}});
  recordWith(2, at(10'000, 50400), {{1, "agenda first"}, {7, "agenda again"}});
  recordWith(3, at(500), {{4, "agenda old"}});
  recordWith(4, at(20'000), {{1, "agenda of a discarded recording"}});
  exec("UPDATE records SET deletedAt = ? WHERE id = ?", {stored::moment(at(30'000)), stored::id(uuid(4))});

  const std::vector<SearchHit> all{{uuid(1), 2}, {uuid(1), 9}, {uuid(2), 1}, {uuid(2), 7}, {uuid(3), 4}};
  EXPECT_EQ(store_->index().search("agenda"), all);
  EXPECT_EQ(store_->index().search("agenda", 3), std::vector<SearchHit>(all.begin(), all.begin() + 3));
  EXPECT_TRUE(store_->index().search("discarded").empty());
}

// The library counts the records a search finds: each counts once, however many of its lines match
// and however many lines match in all.
TEST_F(SearchTest, RecordsMatchingFindsEveryLiveRecordOnceWithItsLastMatchingLine) {
  std::vector<std::pair<double, std::string>> manyLines;
  for (int n = 0; n < 1500; ++n) manyLines.emplace_back(n, "budget line " + std::to_string(n));
  recordWith(1, at(1000), manyLines);
  // Two recordings of the same millisecond share one run of the index.
  recordWith(2, at(2000), {{3, "no money"}, {5, "the budget is final"}, {8, "budget again"}});
  recordWith(3, at(2000), {{1, "budget first"}, {2, "final words"}});
  recordWith(4, at(3000), {{1, "budget of a discarded recording"}});
  exec("UPDATE records SET deletedAt = ? WHERE id = ?", {stored::moment(at(30'000)), stored::id(uuid(4))});
  recordWith(5, at(4000), {{1, "nothing of the kind"}});
  // Starts before the years the index's keys reach share one block of keys.
  recordWith(6, at(-3'000'000'000), {{4, "an old budget"}, {6, "budget"}});
  recordWith(7, at(-3'100'000'000), {{2, "an older budget"}});
  ASSERT_EQ(store_->index().search("budget").size(), RecordStoreSearch::hitLimit) << "the lines alone are bounded";

  const std::vector<std::pair<std::string, std::vector<SearchHit>>> cases{
      {"budget", {{uuid(2), 8}, {uuid(3), 1}, {uuid(1), 1499}, {uuid(6), 6}, {uuid(7), 2}}},
      {"final budget", {{uuid(2), 5}}},
      {"final", {{uuid(2), 5}, {uuid(3), 2}}},
      {"line 1499", {{uuid(1), 1499}}},
      {"discarded", {}},
      {"absent", {}},
      {" ", {}},
  };
  for (const auto& [typed, hits] : cases) EXPECT_EQ(probeOf(*store_).searchRecords(typed), hits) << typed;

  // Indexed again, a record's lines move below its neighbour's in the shared run: still each once.
  ASSERT_EQ(store_->index().indexTranscript(uuid(2), {{5, "voice:1", "budget"}, {6, "voice:1", "budget"}}, at(60)),
            RecordStore::Outcome::done);
  EXPECT_EQ(probeOf(*store_).searchRecords("budget"),
            (std::vector<SearchHit>{{uuid(3), 1}, {uuid(2), 6}, {uuid(1), 1499}, {uuid(6), 6}, {uuid(7), 2}}));
}

// The library's count: a record counts once when one of its lines says every word typed, however
// many records and lines say them, whichever way the records that say every word are checked.
TEST_F(SearchTest, RecordsSayingAreTheLiveRecordsWithOneLineSayingEveryWord) {
  recordWith(1, at(1000), {{1, "budget review"}, {2, "the plan"}});
  // Every word, but on different lines; the phrase "don't" split across two lines.
  recordWith(2, at(2000), {{1, "budget"}, {2, "review"}, {3, "we don"}, {4, "t stop"}});
  // Two recordings of the same millisecond share one run of the index.
  recordWith(3, at(2000), {{1, "Review the BUDGET"}, {2, "don't stop"}});
  recordWith(4, at(3000), {{1, "budget review of a discarded recording"}});
  exec("UPDATE records SET deletedAt = ? WHERE id = ?", {stored::moment(at(30'000)), stored::id(uuid(4))});
  // Starts before the years the index's keys reach share one block of keys.
  recordWith(5, at(-3'000'000'000), {{1, "un café à Zürich"}, {2, "budget"}});
  recordWith(6, at(-3'100'000'000), {{1, "budget and café"}});
  recordWith(7, at(4000), {{1, "nothing of the kind"}});
  std::vector<std::pair<double, std::string>> manyLines;
  for (int n = 0; n < 1500; ++n) manyLines.emplace_back(n, "the line " + std::to_string(n));
  recordWith(8, at(500), manyLines);
  // A line break inside a line separates its words as a space does.
  recordWith(9, at(600), {{1, "planning\nsession"}, {2, "budget"}});

  const std::vector<std::pair<std::string, std::vector<base::UUID>>> cases{
      {"budget", {uuid(2), uuid(3), uuid(1), uuid(9), uuid(5), uuid(6)}},
      {"BUDGET review", {uuid(3), uuid(1)}},
      {"planning session", {uuid(9)}},
      {"session budget", {}},
      {"review budget the", {uuid(3)}},
      {"the", {uuid(7), uuid(3), uuid(1), uuid(8)}},
      {"line 1499", {uuid(8)}},
      {"line the 1499", {uuid(8)}},
      {"line 1499 plan", {}},
      // accents and case fold as the lines' index folds them
      {"CAFE", {uuid(5), uuid(6)}},
      {"cafe zurich", {uuid(5)}},
      {"café budget", {uuid(6)}},
      // a word of several tokens is a phrase: said in one line, in order
      {"don't", {uuid(3)}},
      {"don't stop", {uuid(3)}},
      {"t don", {uuid(3)}},
      // what the person types is never query syntax
      {"\"budget\"", {uuid(2), uuid(3), uuid(1), uuid(9), uuid(5), uuid(6)}},
      {"budget OR nothing", {}},
      {"-", {}},
      // a word of no tokens asks the lines for nothing more
      {"budget \"", {uuid(2), uuid(3), uuid(1), uuid(9), uuid(5), uuid(6)}},
      {"discarded", {}},
      {"absent", {}},
      {" ", {}},
  };
  // Phrases checked record by record or by the lines; records found asked live one by one or read
  // from a walk of every record.
  const std::vector<std::pair<std::size_t, std::size_t>> ways{
      {RecordStoreSearch::recordsCheckedOneByOne, RecordStoreSearch::recordsLookedUpOneByOne},
      {0, RecordStoreSearch::recordsLookedUpOneByOne},
      {RecordStoreSearch::recordsCheckedOneByOne, 0},
  };
  for (const auto& [checkedOneByOne, lookedUpOneByOne] : ways) {
    for (const auto& [typed, records] : cases) {
      std::vector<base::UUID> found;
      store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
        found = RecordStoreSearch::recordsSaying(db, typed, checkedOneByOne, lookedUpOneByOne);
        return false;
      });
      EXPECT_EQ(found, records) << typed << ", checked one by one up to " << checkedOneByOne
                                << ", looked up one by one up to " << lookedUpOneByOne;
      // The same records the lines give, each once.
      std::set<base::UUID> byTheLines;
      for (const auto& hit : probeOf(*store_).searchRecords(typed)) byTheLines.insert(hit.recordID);
      EXPECT_EQ(std::set<base::UUID>(found.begin(), found.end()), byTheLines) << typed;
    }
  }
  EXPECT_EQ(store_->index().recordsSaying("review budget"), (std::vector<base::UUID>{uuid(3), uuid(1)}));
}

// Which words each row of `table` says, and on how many of its lines (none for `wordRecords`,
// which keeps no places), read from the index itself: the kept table says exactly what a table
// filled afresh from the lines says when no write left a word behind or missed one.
using LinesByWordAndRecord = std::map<std::pair<std::string, std::int64_t>, std::set<std::int64_t>>;
std::map<std::pair<std::string, std::int64_t>, std::size_t> recordsByWord(SQLiteConnection& db,
                                                                          const std::string& table) {
  LinesByWordAndRecord found;
  EXPECT_TRUE(db.execute("DROP TABLE IF EXISTS temp.wordsRead"));
  EXPECT_TRUE(db.execute("CREATE VIRTUAL TABLE temp.wordsRead USING fts5vocab(main, " + table + ", 'instance')"));
  auto rows = db.rows("SELECT term, doc, offset FROM temp.wordsRead");
  EXPECT_TRUE(rows);
  if (rows)
    for (const auto& row : *rows) {
      auto& places = found[{*row[0].text(), *row[1].integer()}];
      if (auto place = row[2].integer()) places.insert(*place);
    }
  EXPECT_TRUE(db.execute("DROP TABLE temp.wordsRead"));
  std::map<std::pair<std::string, std::int64_t>, std::size_t> lines;
  for (const auto& [wordAndRecord, places] : found) lines[wordAndRecord] = places.size();
  return lines;
}

std::map<std::pair<std::string, std::int64_t>, std::size_t> recordsByWordAfresh(SQLiteConnection& db,
                                                                                const std::string& table) {
  auto afresh = RecordStoreSchema::table(table);
  afresh.name = table + "Afresh";
  EXPECT_TRUE(db.execute("DROP TABLE IF EXISTS " + afresh.name));
  EXPECT_TRUE(db.execute(RecordStoreSchema::create(afresh)));
  EXPECT_TRUE(db.execute(RecordWords::fillStatement(afresh.name)));
  auto found = recordsByWord(db, afresh.name);
  EXPECT_TRUE(db.execute("DROP TABLE " + afresh.name));
  return found;
}

std::set<std::pair<std::string, std::int64_t>> wordsAndRecords(
    const std::map<std::pair<std::string, std::int64_t>, std::size_t>& byWord) {
  std::set<std::pair<std::string, std::int64_t>> pairs;
  for (const auto& [wordAndRecord, lines] : byWord) pairs.insert(wordAndRecord);
  return pairs;
}

// Every write of a record's lines keeps its rows of `recordWords` and `wordRecords` to exactly
// those lines: a line replaced, a record emptied, a record moved to another start (alone in its
// run of keys and beside another), lines from before the keys given theirs.
TEST_F(SearchTest, WhichRecordsSayWhichWordsFollowsEveryWriteOfTheLines) {
  auto keptAsTheLinesSay = [&](const std::string& step) {
    store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      for (const std::string table : {"recordWords", "wordRecords"}) {
        const auto kept = recordsByWord(db, table);
        EXPECT_EQ(kept, recordsByWordAfresh(db, table)) << table << ", " << step;
        EXPECT_FALSE(kept.empty()) << table << ", " << step;
      }
      // Both know the same words of the same records.
      EXPECT_EQ(wordsAndRecords(recordsByWord(db, "recordWords")), wordsAndRecords(recordsByWord(db, "wordRecords")))
          << step;
      return false;
    });
  };
  auto found = [&](const std::string& text) { return store_->index().recordsSaying(text); };
  recordWith(1, at(1000), {{1, "budget review"}, {2, "the plan"}});
  recordWith(2, at(1000), {{1, "the forecast"}});
  recordWith(3, at(2000), {{1, "budget forecast"}});
  keptAsTheLinesSay("written");

  ASSERT_EQ(store_->index().indexTranscript(uuid(1), {{1, "voice:1", "a new plan"}}, at(60)),
            RecordStore::Outcome::done);
  keptAsTheLinesSay("replaced");
  EXPECT_EQ(found("budget"), std::vector{uuid(3)});
  EXPECT_EQ(found("plan"), std::vector{uuid(1)});

  ASSERT_EQ(store_->index().indexTranscript(uuid(3), {}, at(60)), RecordStore::Outcome::done);
  keptAsTheLinesSay("emptied");
  EXPECT_EQ(found("forecast"), std::vector{uuid(2)});

  // A new start moves the record's lines to the keys of that start.
  auto moveTo = [&](int n, marlowgate::Timestamp start) {
    auto row = *store_->record(uuid(n));
    row.startedAt = start;
    ASSERT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = RecordRows::updateRecord(db, row); !done) return std::unexpected(done.error());
      return false;
    }),
              RecordStore::Outcome::done);
  };
  moveTo(2, at(5000));
  keptAsTheLinesSay("moved alone");
  moveTo(2, at(1000));
  keptAsTheLinesSay("moved beside another");
  EXPECT_EQ(found("the forecast"), std::vector{uuid(2)});
  EXPECT_EQ(found("new plan"), std::vector{uuid(1)});

  // Lines of a store from before the keys: written loose and taken in by the upgrade's fill, then
  // given keys at the next opening.
  exec(
      "INSERT INTO turns (id, recordRef, start, speakerRef, words) SELECT 7, recordRef, 30, speakerRef, words "
      "FROM turns WHERE recordRef = (SELECT id FROM turnRecords WHERE recordID = ?) LIMIT 1",
      {stored::id(uuid(2))});
  exec("INSERT INTO recordWords (recordWords) VALUES ('delete-all')");
  exec("INSERT INTO wordRecords (wordRecords) VALUES ('delete-all')");
  for (const auto& fill : RecordWords::fillStatements()) exec(fill);
  keptAsTheLinesSay("loose lines filled");
  store_.reset();
  auto opening = RecordStore::open(folder_ / "record-store.sqlite", storeDevice, log_, clock_);
  ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
  store_ = std::get<RecordStore::Ready>(opening).store;
  EXPECT_EQ(stored::readWhole(*value("SELECT count(*) FROM turns WHERE id >= 0")).value_or(-1), 0);
  keptAsTheLinesSay("loose lines keyed");
  EXPECT_EQ(found("the forecast"), std::vector{uuid(2)});
}

TEST_F(SearchTest, AStoreJustOpenedAnswersAsTheStoreThatWroteTheIndexAndLeavesOutLinesThatDoNotDecode) {
  recordWith(1, at(1000), {{1, "budget review"}, {2, "the forecast"}, {3, "budget forecast"}});
  recordWith(2, at(2000), {{4, "budget"}, {5, "nothing else"}});
  // A line whose start is not a number is left out; the lines around it still come back.
  exec("UPDATE turns SET start = 'soon' WHERE lineText(words) = 'the forecast'");
  const std::vector<std::pair<std::string, std::vector<SearchHit>>> cases{
      {"budget", {{uuid(2), 4}, {uuid(1), 1}, {uuid(1), 3}}},
      {"forecast", {{uuid(1), 3}}},
      {"the", {}},
      {"else", {{uuid(2), 5}}},
      // a small answer after a large one, and a large one again, on the same kept statement
      {"budget", {{uuid(2), 4}, {uuid(1), 1}, {uuid(1), 3}}},
  };
  for (const auto& [typed, hits] : cases)
    EXPECT_EQ(store_->index().search(typed), hits) << "the writing store: " << typed;

  store_.reset();
  auto opening = RecordStore::open(folder_ / "record-store.sqlite", storeDevice, log_, clock_);
  ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
  store_ = std::get<RecordStore::Ready>(opening).store;
  for (const auto& [typed, hits] : cases) EXPECT_EQ(store_->index().search(typed), hits) << "just opened: " << typed;
}

// The lines of `turns` that a search for their own text, as one phrase, does not find at their key:
// none when the index holds every line as it is now (the index keeps no text to check against).
// A line of nothing but spaces has no word to find.
std::int64_t linesNotFoundByTheirOwnWords(SQLiteConnection& db) {
  EXPECT_TRUE(LineWords::attach(db));
  auto missing = db.scalar(
      "SELECT count(*) FROM turns WHERE trim(lineText(words)) <> '' AND NOT EXISTS (SELECT 1 FROM turnIndex WHERE "
      "turnIndex MATCH '\"' || "
      "replace(lineText(turns.words), '\"', '\"\"') || '\"' AND turnIndex.rowid = turns.id)");
  EXPECT_TRUE(missing && *missing);
  return missing && *missing ? (*missing)->integer().value_or(-1) : -1;
}

// A person's store from before the lines were kept once answers every search as it did: the
// upgrade moves each line into `turns` in its place and builds the index again from them.
TEST(SearchAcrossTheUpgrade, EverySearchFindsTheSameLinesBeforeAndAfterTheLinesAreKeptOnce) {
  ScratchFolder folder;
  const auto file = folder / "record-store.sqlite";
  writeStoreFileOfVersion(file, 14, storeDevice.text());
  const std::string kept = "0E5C7F52-3C9D-4E4B-9A35-1F2D3C4B5A69";  // the record the old file holds
  const std::string deleted = uuid(2).text();
  const std::string person = "6C18C0F3-79E6-4397-B755-53D3B357F123";
  {
    auto db = std::move(*SQLiteConnection::open(file, false));
    ASSERT_TRUE(
        db->run("INSERT INTO records (id, startedAtMilliseconds, state, availability, deletedAt) VALUES "
                "(?, ?, 'named', 'present', '2024-02-01T00:00:00.000+00:00')",
                {deleted, std::int64_t{1704164646000}}));
    struct Line {
      const std::string& record;
      std::int64_t startedAt;
      double start;
      std::string speaker;
      std::string text;
    };
    const std::vector<Line> lines{
        {kept, 1704164645000, 1, "voice:1", "The budget is final"},
        {kept, 1704164645000, 2, person, "Un café à Zürich"},
        {kept, 1704164645000, 3, "voice:3", "budget forecast review"},
        {kept, 1704164645000, 4, "voice:1", "She said \"hello\" twice"},
        {kept, 1704164645000, 5, person, "don't stop the budget"},
        {deleted, 1704164646000, 1, "voice:1", "budget discarded"},
    };
    std::map<std::int64_t, std::int64_t> used;
    for (const auto& line : lines) {
      const auto key = TurnIndexKeys{}.block(line.startedAt).last - used[line.startedAt]++;
      ASSERT_TRUE(db->run("INSERT INTO turnIndex (rowid, recordID, start, speaker, text) VALUES (?, ?, ?, ?, ?)",
                          {key, line.record, line.start, line.speaker, line.text}));
    }
  }
  const std::vector<std::string> searches{"budget",    "BUDGET final", "cafe zurich", "budget forecast",
                                          "\"hello\"", "don't",        "stop budget", "voice",
                                          "4397",      "discarded",    "the",         "nothing at all"};
  std::map<std::string, std::vector<SearchHit>> before;
  {
    auto db = std::move(*SQLiteConnection::open(file, false));
    for (const auto& typed : searches) {
      auto rows = db->rows(
          "SELECT turnIndex.recordID, turnIndex.start FROM turnIndex CROSS JOIN records ON records.id = "
          "turnIndex.recordID WHERE turnIndex MATCH ? AND records.deletedAt IS NULL ORDER BY turnIndex.rowid DESC",
          {SQLValue(RecordStoreSearch::matchExpression(RecordStoreSearch::terms(typed)))});
      ASSERT_TRUE(rows) << typed;
      for (const auto& row : *rows) before[typed].push_back({*base::UUID::fromText(*row[0].text()), *row[1].real()});
    }
  }
  ASSERT_EQ(before["budget"].size(), 3u);  // the fixture finds something, and not the deleted record's line
  ASSERT_EQ(before["stop budget"].size(), 1u);

  auto log = std::make_shared<MemoryStoreLog>();
  auto opening = RecordStore::open(file, storeDevice, log, std::make_shared<base::ManualClock>());
  ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
  auto store = std::get<RecordStore::Ready>(opening).store;
  for (const auto& typed : searches) EXPECT_EQ(store->index().search(typed), before[typed]) << typed;
  // The lines are kept once, in `turns`; the index holds no copy.
  auto db = std::move(*SQLiteConnection::open(file, false));
  EXPECT_EQ(*(*db->scalar("SELECT count(*) FROM turns"))->integer(), 6);
  EXPECT_FALSE(*db->scalar("SELECT name FROM sqlite_master WHERE name = 'turnIndex_content'"));
}

// A person's store from before the lines named their record and speaker by numbers answers every
// search as it did: every line keeps its key and text, so the index is left as it was, and the
// index keeps following the lines written after the upgrade.
TEST(SearchAcrossTheUpgrade, LinesThatNameTheirRecordAndSpeakerByNumbersAreFoundAsBefore) {
  ScratchFolder folder;
  const auto file = folder / "record-store.sqlite";
  writeStoreFileOfVersion(file, 15, storeDevice.text());
  const std::string kept = "0E5C7F52-3C9D-4E4B-9A35-1F2D3C4B5A69";  // the record the old file holds
  const std::string deleted = uuid(2).text();
  const std::string person = "6C18C0F3-79E6-4397-B755-53D3B357F123";
  const std::string listKeys = "SELECT group_concat(id) FROM (SELECT id FROM turns ORDER BY id)";
  std::optional<SQLValue> keysBefore;
  {
    auto db = std::move(*SQLiteConnection::open(file, false));
    ASSERT_TRUE(
        db->run("INSERT INTO records (id, startedAtMilliseconds, state, availability, deletedAt) VALUES "
                "(?, ?, 'named', 'present', '2024-02-01T00:00:00.000+00:00')",
                {deleted, std::int64_t{1704164646000}}));
    struct Line {
      const std::string& record;
      std::int64_t startedAt;
      double start;
      std::string speaker;
      std::string text;
    };
    const std::vector<Line> lines{
        {kept, 1704164645000, 1, "voice:1", "The budget is final"},
        {kept, 1704164645000, 2.25, person, "Un café à Zürich"},
        {kept, 1704164645000, 3, "voice:3", "budget forecast review"},
        {kept, 1704164645000, 4, "voice:1", "She said \"hello\" twice"},
        {kept, 1704164645000, 5, person, "don't stop the budget"},
        {deleted, 1704164646000, 1, "voice:1", "budget discarded"},
    };
    std::map<std::int64_t, std::int64_t> used;
    for (const auto& line : lines) {
      // Written as version 15 wrote them: the triggers put each line in the index.
      const auto key = TurnIndexKeys{}.block(line.startedAt).last - used[line.startedAt]++;
      ASSERT_TRUE(db->run("INSERT INTO turns (id, recordID, start, speaker, text) VALUES (?, ?, ?, ?, ?)",
                          {key, line.record, line.start, line.speaker, line.text}));
    }
    keysBefore = *db->scalar(listKeys);
  }
  const std::vector<std::string> searches{"budget",    "BUDGET final", "cafe zurich", "budget forecast",
                                          "\"hello\"", "don't",        "stop budget", "voice",
                                          "4397",      "discarded",    "the",         "nothing at all"};
  std::map<std::string, std::vector<SearchHit>> before;
  {
    auto db = std::move(*SQLiteConnection::open(file, false));
    for (const auto& typed : searches) {
      auto rows = db->rows(
          "SELECT turns.recordID, turns.start FROM turnIndex CROSS JOIN turns ON turns.id = turnIndex.rowid CROSS "
          "JOIN records ON records.id = turns.recordID WHERE turnIndex MATCH ? AND records.deletedAt IS NULL ORDER "
          "BY turnIndex.rowid DESC",
          {SQLValue(RecordStoreSearch::matchExpression(RecordStoreSearch::terms(typed)))});
      ASSERT_TRUE(rows) << typed;
      for (const auto& row : *rows) before[typed].push_back({*base::UUID::fromText(*row[0].text()), *row[1].real()});
    }
  }
  ASSERT_EQ(before["budget"].size(), 3u);  // the fixture finds something, and not the deleted record's line
  ASSERT_EQ(before["cafe zurich"], (std::vector<SearchHit>{{*base::UUID::fromText(kept), 2.25}}));

  auto log = std::make_shared<MemoryStoreLog>();
  auto opening = RecordStore::open(file, storeDevice, log, std::make_shared<base::ManualClock>());
  ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
  auto store = std::get<RecordStore::Ready>(opening).store;
  for (const auto& typed : searches) EXPECT_EQ(store->index().search(typed), before[typed]) << typed;
  {
    auto db = std::move(*SQLiteConnection::open(file, false));
    EXPECT_EQ(*db->scalar(listKeys), keysBefore) << "every line keeps its key";
    EXPECT_EQ(*(*db->scalar("SELECT count(*) FROM turnRecords"))->integer(), 2);
    EXPECT_EQ(*(*db->scalar("SELECT count(*) FROM turnSpeakers"))->integer(), 3) << "each speaker key once";
    EXPECT_FALSE(*db->scalar("SELECT name FROM sqlite_master WHERE name = 'turnsOfVersion15'"));
    EXPECT_TRUE(db->execute("INSERT INTO turnIndex (turnIndex) VALUES ('integrity-check')"));
    EXPECT_EQ(linesNotFoundByTheirOwnWords(*db), 0) << "the index matches the lines";
  }

  // The record's lines written again after the upgrade: the index drops the old and takes the new.
  const auto keptID = *base::UUID::fromText(kept);
  ASSERT_EQ(store->index().indexTranscript(keptID, {{7, person, "the budget was amended"}, {9, "voice:4", "agreed"}},
                                           marlowgate::Timestamp{1704164700000, 0}),
            RecordStore::Outcome::done);
  EXPECT_EQ(store->index().search("budget"), (std::vector<SearchHit>{{keptID, 7}}));
  EXPECT_EQ(store->index().search("agreed"), (std::vector<SearchHit>{{keptID, 9}}));
  EXPECT_TRUE(store->index().search("zurich").empty());
  store.reset();
  auto db = std::move(*SQLiteConnection::open(file, false));
  EXPECT_TRUE(db->execute("INSERT INTO turnIndex (turnIndex) VALUES ('integrity-check')"));
  EXPECT_EQ(linesNotFoundByTheirOwnWords(*db), 0);
  EXPECT_EQ(*(*db->scalar("SELECT count(*) FROM turnSpeakers"))->integer(), 4) << "a new speaker key is numbered";
  EXPECT_EQ(*(*db->scalar("SELECT count(*) FROM turnRecords"))->integer(), 2) << "the record keeps its number";
}

// A person's store from before the lines kept their words as numbers: every line reads back its
// text exactly, at its key, and every search finds what it found before.
TEST(SearchAcrossTheUpgrade, LinesKeptAsNumbersReadBackAsTheyWereWrittenAndAreFoundAsBefore) {
  ScratchFolder folder;
  const auto file = folder / "record-store.sqlite";
  writeStoreFileOfVersion(file, 17, storeDevice.text());
  const std::string kept = "0E5C7F52-3C9D-4E4B-9A35-1F2D3C4B5A69";  // the record the old file holds
  const std::vector<std::string> texts{
      "The budget is final",
      "budget  forecast review",
      " a space before and after ",
      "",
      "Un café à Zürich, déjà.",
      "She said \"hello\" twice",
      "don't stop the budget",
      "tabs\tand\nnew lines",
      "the budget is final",
      "   ",
      "日本語 の 会議",
      "budget",
  };
  std::map<std::int64_t, std::string> written;
  {
    auto db = std::move(*SQLiteConnection::open(file, false));
    ASSERT_TRUE(db->run("INSERT INTO turnRecords (recordID) VALUES (?)", {kept}));
    ASSERT_TRUE(db->run("INSERT INTO turnSpeakers (speaker) VALUES ('voice:1')"));
    const auto block = TurnIndexKeys{}.block(1704164645000);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // Written as version 17 wrote them: the triggers put each line in the index.
      const auto key = block.last - static_cast<std::int64_t>(i);
      ASSERT_TRUE(db->run("INSERT INTO turns (id, recordRef, start, speakerRef, text) VALUES (?, 1, ?, 1, ?)",
                          {key, double(i), texts[i]}));
      written[key] = texts[i];
    }
  }
  const std::vector<std::string> searches{
      "budget",    "BUDGET final", "cafe zurich deja", "\"hello\"", "don't",
      "new lines", "会議",         "space after",      "voice",     "nothing at all"};
  std::map<std::string, std::vector<SearchHit>> before;
  {
    auto db = std::move(*SQLiteConnection::open(file, false));
    for (const auto& typed : searches) {
      auto rows = db->rows(
          "SELECT turnRecords.recordID, turns.start FROM turnIndex CROSS JOIN turns ON turns.id = turnIndex.rowid "
          "CROSS JOIN turnRecords ON turnRecords.id = turns.recordRef WHERE turnIndex MATCH ? ORDER BY "
          "turnIndex.rowid DESC",
          {SQLValue(RecordStoreSearch::matchExpression(RecordStoreSearch::terms(typed)))});
      ASSERT_TRUE(rows) << typed;
      for (const auto& row : *rows) before[typed].push_back({*base::UUID::fromText(*row[0].text()), *row[1].real()});
    }
  }
  ASSERT_EQ(before["budget"].size(), 5u);  // the fixture finds something
  ASSERT_EQ(before["会議"].size(), 1u);

  auto opening =
      RecordStore::open(file, storeDevice, std::make_shared<MemoryStoreLog>(), std::make_shared<base::ManualClock>());
  ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
  auto store = std::get<RecordStore::Ready>(opening).store;
  for (const auto& typed : searches) EXPECT_EQ(store->index().search(typed), before[typed]) << typed;
  for (const auto& typed : searches)
    EXPECT_EQ(store->index().recordsSaying(typed).size(), before[typed].empty() ? 0u : 1u) << typed;
  store.reset();

  auto db = std::move(*SQLiteConnection::open(file, false));
  ASSERT_TRUE(LineWords::attach(*db));
  auto rows = db->rows("SELECT id, lineText(words), typeof(words) FROM turns ORDER BY id");
  ASSERT_TRUE(rows);
  std::map<std::int64_t, std::string> read;
  for (const auto& row : *rows) {
    read[*row[0].integer()] = *row[1].text();
    EXPECT_EQ(*row[2].text(), "blob");
  }
  EXPECT_EQ(read, written) << "every line keeps its key and its text";
  EXPECT_EQ(linesNotFoundByTheirOwnWords(*db), 0);
  // "budget" and "the" are kept once however many lines say them.
  EXPECT_EQ(*(*db->scalar("SELECT count(*) FROM turnWords WHERE word = 'budget'"))->integer(), 1);
  EXPECT_FALSE(*db->scalar("SELECT name FROM sqlite_master WHERE name = 'turnsOfVersion17'"));
}

// A person's store from before the store knew which records say which words: the upgrade fills
// that from the lines, so the library finds what the lines say, the records of words said on
// different lines left out, and later writes keep it.
TEST(SearchAcrossTheUpgrade, WhichRecordsSayWhichWordsIsFilledFromTheLines) {
  ScratchFolder folder;
  const auto file = folder / "record-store.sqlite";
  writeStoreFileOfVersion(file, 18, storeDevice.text());
  const auto kept = *base::UUID::fromText("0E5C7F52-3C9D-4E4B-9A35-1F2D3C4B5A69");  // the record the old file holds
  const std::vector<std::string> texts{"The budget is final", "review of the plan", "Un café à Zürich", "don't stop"};
  {
    auto db = std::move(*SQLiteConnection::open(file, false));
    ASSERT_TRUE(LineWords::attach(*db));
    ASSERT_TRUE(db->run("INSERT INTO turnRecords (recordID) VALUES (?)", {stored::id(kept)}));
    ASSERT_TRUE(db->run("INSERT INTO turnSpeakers (speaker) VALUES ('voice:1')"));
    const auto block = TurnIndexKeys{}.block(1704164645000);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      auto words = LineWords::words(*db, texts[i]);
      ASSERT_TRUE(words);
      ASSERT_TRUE(db->run("INSERT INTO turns (id, recordRef, start, speakerRef, words) VALUES (?, 1, ?, 1, ?)",
                          {block.last - static_cast<std::int64_t>(i), double(i), SQLValue(std::move(*words))}));
    }
  }
  auto opening =
      RecordStore::open(file, storeDevice, std::make_shared<MemoryStoreLog>(), std::make_shared<base::ManualClock>());
  ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
  auto store = std::get<RecordStore::Ready>(opening).store;
  const std::vector<std::pair<std::string, std::vector<base::UUID>>> cases{
      {"budget", {kept}}, {"BUDGET final", {kept}}, {"cafe zurich", {kept}}, {"the", {kept}},
      {"don't", {kept}},  {"budget review", {}},    {"plan café", {}},       {"nothing", {}},
  };
  for (const auto& [typed, records] : cases) EXPECT_EQ(store->index().recordsSaying(typed), records) << typed;
  EXPECT_EQ(store->counts().schemaVersion, RecordStoreSchema::currentVersion);

  ASSERT_EQ(store->index().indexTranscript(kept, {{1, "voice:1", "budget review"}}, at(50)),
            RecordStore::Outcome::done);
  EXPECT_EQ(store->index().recordsSaying("budget review"), std::vector{kept});
  EXPECT_TRUE(store->index().recordsSaying("cafe").empty()) << "the upgrade's row is replaced whole";
}

// A key typed while the store's queue runs a long write (a first launch's merging of its full-text
// tables, or the packing of the file) is answered from the last commit, beside the write, instead
// of after it: the write here waits, its transaction open, until every search has answered.
TEST_F(SearchTest, ConcurrentSearchesAreAnsweredFromTheLastCommitWhileAWriteIsUnderWay) {
  recordWith(1, at(1000), {{1, "the budget is final"}});
  recordWith(2, at(2000), {{2, "the review"}});
  std::promise<void> writing;
  std::promise<void> answered;
  auto allAnswered = answered.get_future().share();
  bool answeredDuringTheWrite = false;
  store_->async([&] {
    store_->transact([&](SQLiteConnection& db) -> SQLResult<bool> {
      // A record not yet committed says both words: no search sees it before the write ends.
      auto row = recordRow(3, 0);
      row.startedAt = at(3000);
      if (auto done = RecordRows::insertRecord(db, row); !done) return std::unexpected(done.error());
      if (auto done = RecordStoreIndex::replace(db, uuid(3), {{1, "voice:1", "the budget review"}}, at(50)); !done)
        return std::unexpected(done.error());
      writing.set_value();
      // Bounded only so that a search that waits for the write fails here instead of never ending.
      answeredDuringTheWrite = allAnswered.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
      return false;
    });
  });
  writing.get_future().wait();

  const std::vector<std::pair<std::string, std::vector<base::UUID>>> cases{
      {"the", {uuid(2), uuid(1)}},
      {"budget", {uuid(1)}},
      {"the review", {uuid(2)}},
      {"budget review", {}},
  };
  for (const auto& [typed, records] : cases) EXPECT_EQ(store_->index().recordsSaying(typed), records) << typed;
  EXPECT_EQ(startsFound("budget"), std::vector<double>{1});
  answered.set_value();
  store_->waitForWrites();
  EXPECT_TRUE(answeredDuringTheWrite) << "the searches waited for the write to end";
  // Once it has ended, its record is found too.
  EXPECT_EQ(store_->index().recordsSaying("budget review"), std::vector{uuid(3)});
}

// A search of millions of lines reads the file for seconds; a write that commits meanwhile waits
// for it to end rather than failing. The search here is a read of the file held open beside the
// store, past the two seconds SQLite's connections wait for a lock by themselves.
TEST_F(SearchTest, ConcurrentWriteCommitsOnceALongSearchLetsGoOfTheFile) {
  recordWith(1, at(1000), {{1, "the budget is final"}});
  auto reader = SQLiteConnection::open((folder_ / "record-store.sqlite").string(), true);
  ASSERT_TRUE(reader);
  ASSERT_TRUE((*reader)->execute("BEGIN"));
  ASSERT_TRUE((*reader)->scalar("SELECT count(*) FROM records"));
  std::promise<void> bodyRan;
  auto writing = std::async(std::launch::async, [&] {
    return store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      auto row = recordRow(2, 0);
      if (auto done = RecordRows::insertRecord(db, row); !done) return std::unexpected(done.error());
      bodyRan.set_value();
      return false;
    });
  });
  bodyRan.get_future().wait();
  // The commit now waits for the read to end.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  ASSERT_TRUE((*reader)->execute("COMMIT"));
  EXPECT_EQ(writing.get(), RecordStore::Outcome::done);
  EXPECT_EQ(value("SELECT count(*) FROM records"), SQLValue(std::int64_t{2}));
}

// The packing at the end of a first launch writes the packed copy beside the file and gives it the
// file's name: a key typed meanwhile is answered from the file, and afterwards every search and
// write goes on with the packed copy, nothing left beside it. The packing here pauses, mid-copy,
// until the search has answered.
TEST_F(SearchTest, ConcurrentSearchIsAnsweredWhileTheFileIsPackedThenReadsThePackedFile) {
  recordWith(1, at(1000), {{1, "the budget is final"}});
  ASSERT_EQ(store_->index().recordsSaying("budget"), std::vector{uuid(1)}) << "the searches' connection open";
  struct Pause {
    std::promise<void> begun;
    std::shared_future<void> answered;
    bool answeredInTime = false;
    bool paused = false;
  } pause;
  std::promise<void> answered;
  pause.answered = answered.get_future().share();
  auto packing = std::async(std::launch::async, [&] {
    return probeOf(*store_).pack([&](SQLiteConnection& db) {
      sqlite3_progress_handler(
          db.handle(), 100,
          [](void* data) -> int {
            auto* held = static_cast<Pause*>(data);
            if (held->paused) return 0;
            held->paused = true;
            held->begun.set_value();
            // Bounded only so that a search that waits for the packing fails here instead of never ending.
            held->answeredInTime = held->answered.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
            return 0;
          },
          &pause);
    });
  });
  pause.begun.get_future().wait();
  EXPECT_EQ(store_->index().recordsSaying("budget"), std::vector{uuid(1)});
  answered.set_value();
  EXPECT_TRUE(packing.get());
  store_->write([](SQLiteConnection& db) -> SQLResult<bool> {
    sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
    return false;
  });
  EXPECT_TRUE(pause.answeredInTime) << "the search waited for the packing";

  recordWith(2, at(2000), {{1, "budget again"}});
  EXPECT_EQ(store_->index().recordsSaying("budget"), (std::vector{uuid(2), uuid(1)}));
  EXPECT_EQ(startsFound("again"), std::vector<double>{1});
  const auto file = folder_ / "record-store.sqlite";
  EXPECT_FALSE(std::filesystem::exists(RecordStoreFiles::packingURL(file)));
  EXPECT_FALSE(std::filesystem::exists(RecordStoreFiles::unpackedURL(file)));
  // Opened again, the packed file is the store as it was written, at the current version.
  store_.reset();
  auto opening =
      RecordStore::open(file, storeDevice, std::make_shared<MemoryStoreLog>(), std::make_shared<base::ManualClock>());
  ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
  store_ = std::get<RecordStore::Ready>(opening).store;
  EXPECT_EQ(store_->counts().schemaVersion, RecordStoreSchema::currentVersion);
  EXPECT_EQ(store_->index().recordsSaying("budget"), (std::vector{uuid(2), uuid(1)}));
}

// The packed copy takes the file's name while a person types: the searches' connection to it is
// opened and given the pages every search reads before the store commits anything to it, so the
// next key neither opens the file nor reads those pages from it, and finds what was written since.
TEST_F(SearchTest, TheSearchesConnectionToThePackedFileIsOpenAndWarmBeforeTheNextSearch) {
  for (int n = 1; n <= 40; ++n)
    recordWith(n, at(1000 + n * 3600), {{1, "the budget is final"}, {2, "line " + std::to_string(n)}});
  const auto file = folder_ / "record-store.sqlite";
  SearchReader reader(file);
  // What a search reads of the file and how many of the pages it read were not in the
  // connection's cache.
  struct Read {
    std::vector<base::UUID> records;
    int pagesFromTheFile = -1;
  };
  auto search = [&](const std::string& text) {
    return reader.read([&](SQLiteConnection& db) {
      int pages = 0;
      int highest = 0;
      sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_MISS, &pages, &highest, 1);
      Read read{RecordStoreSearch::recordsSaying(db, text)};
      sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_MISS, &read.pagesFromTheFile, &highest, 0);
      return read;
    });
  };
  const auto before = search("budget");
  ASSERT_TRUE(before);
  ASSERT_EQ(before->records.size(), 40u);

  ASSERT_TRUE(probeOf(*store_).pack([](SQLiteConnection&) {}));
  reader.reopen();
  for (const char* word : {"budget", "final", "line"}) {
    SCOPED_TRACE(word);
    const auto after = search(word);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->records.size(), 40u);
    EXPECT_EQ(after->pagesFromTheFile, 0);
  }
  recordWith(41, at(1000), {{1, "budget again"}});
  const auto written = search("again");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->records, std::vector{uuid(41)});
}

// Keys typed faster than the searches are answered: each ask supersedes the one before it. An ask
// superseded before it begins never runs; one under way is stopped, however long its read would
// take; neither answers. Only the latest ask's answer is handed over.
TEST_F(SearchTest, ConcurrentAsksLeaveOnlyTheLatestAnsweredAndStopTheReadUnderWay) {
  recordWith(1, at(1000), {{1, "the budget is final"}});
  SearchReader reader(folder_ / "record-store.sqlite");
  using Found = std::vector<base::UUID>;
  struct Case {
    std::string name;
    // The first ask's read, told when it has begun; it ends by itself only once `released` is.
    std::function<Found(SQLiteConnection&, std::promise<void>& begun, std::shared_future<void> released)> first;
  };
  const std::vector<Case> cases = {
      {"the first read waits outside SQLite",
       [](SQLiteConnection&, std::promise<void>& begun, std::shared_future<void> released) {
         begun.set_value();
         released.wait();
         return Found{};
       }},
      {"the first read counts without end until stopped",
       [](SQLiteConnection& db, std::promise<void>& begun, std::shared_future<void>) {
         begun.set_value();
         auto counted =
             db.scalar("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) FROM n");
         return counted ? Found{uuid(99)} : Found{};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::promise<void> begun;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> olderRan{0};
    std::atomic<int> olderAnswered{0};
    std::promise<Found> latest;
    auto nothingUnread = [] {};
    reader.readLatest([&](SQLiteConnection& db) { return c.first(db, begun, released); },
                      [&](Found) { ++olderAnswered; }, nothingUnread);
    begun.get_future().wait();
    reader.readLatest(
        [&](SQLiteConnection&) {
          ++olderRan;
          return Found{};
        },
        [&](Found) { ++olderAnswered; }, nothingUnread);
    reader.readLatest([](SQLiteConnection& db) { return RecordStoreSearch::recordsSaying(db, "budget"); },
                      [&](Found found) { latest.set_value(std::move(found)); }, nothingUnread);
    release.set_value();
    auto answer = latest.get_future();
    // Bounded only so that a read never stopped fails here instead of never ending.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the first read never ended";
    EXPECT_EQ(answer.get(), std::vector{uuid(1)});
    EXPECT_EQ(olderRan, 0) << "superseded before it began";
    EXPECT_EQ(olderAnswered, 0);
  }
}

// The reader's end (the program quitting) stops the search under way, whose answer is never handed
// over: a quit never waits for the answer to a key no one will see.
TEST_F(SearchTest, AReaderEndsWithoutWaitingForTheSearchUnderWay) {
  recordWith(1, at(1000), {{1, "the budget is final"}});
  auto reader = std::make_unique<SearchReader>(folder_ / "record-store.sqlite");
  std::promise<void> begun;
  std::atomic<int> answered{0};
  reader->readLatest(
      [&](SQLiteConnection& db) {
        begun.set_value();
        // Counts without end until stopped.
        return db.scalar("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) FROM n")
            .has_value();
      },
      [&](bool) { ++answered; }, [] {});
  begun.get_future().wait();
  // On a thread that owns the reader: one that waits for the read fails here instead of never ending.
  std::promise<void> ending;
  auto ended = ending.get_future();
  std::thread([owned = std::move(reader), ending = std::move(ending)]() mutable {
    owned.reset();
    ending.set_value();
  }).detach();
  const bool endedInTime = ended.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  ASSERT_TRUE(endedInTime) << "the reader waited for the search under way";
  EXPECT_EQ(answered, 0);
}

// The searches' connection to the file as it was holds the last descriptor of a file the packing
// has unlinked: closing it frees that file, a quarter of a second for a library of 10,000 records.
// It closes on the thread that asks for the reopening, never on the searches' queue, where the
// next key's search would wait behind it.
TEST_F(SearchTest, TheThreadThatReopensClosesTheConnectionToTheFileAsItWas) {
  recordWith(1, at(1000), {{1, "the budget is final"}});
  SearchReader reader(folder_ / "record-store.sqlite");
  struct Closed {
    std::mutex mutex;
    std::optional<std::thread::id> on;
  } closed;
  ASSERT_EQ(reader.read([&](SQLiteConnection& db) {
    return sqlite3_trace_v2(
        db.handle(), SQLITE_TRACE_CLOSE,
        [](unsigned, void* context, void*, void*) -> int {
          auto* seen = static_cast<Closed*>(context);
          std::lock_guard lock(seen->mutex);
          seen->on = std::this_thread::get_id();
          return 0;
        },
        &closed);
  }),
            std::optional{SQLITE_OK});
  ASSERT_TRUE(probeOf(*store_).pack([](SQLiteConnection&) {}));
  reader.reopen();
  {
    std::lock_guard lock(closed.mutex);
    ASSERT_TRUE(closed.on) << "the connection to the file as it was closed";
    EXPECT_EQ(*closed.on, std::this_thread::get_id());
  }
  const auto found = reader.read([](SQLiteConnection& db) { return RecordStoreSearch::recordsSaying(db, "budget"); });
  EXPECT_EQ(found, std::optional{std::vector{uuid(1)}}) << "searches read the packed file";
}

TEST_F(SearchTest, MatchExpressionQuotesEveryTermAndKeepsToTheSpokenWords) {
  EXPECT_EQ(RecordStoreSearch::terms(" a\tb\n\nc\u00A0d "), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(RecordStoreSearch::matchExpression({"say", "\"hi\"", "a*"}), "text : (\"say\" \"\"\"hi\"\"\" \"a*\")");
}

}  // namespace
}  // namespace tallowmere::testing
