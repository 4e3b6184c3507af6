#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Schema/RecordStoreSchema.hpp"
#include "core/Store/Search/LineWords.hpp"
#include "core/Store/Search/RecordStoreIndex.hpp"
#include "core/Store/Search/RecordStoreSearch.hpp"
#include "core/Store/Search/RecordWords.hpp"
#include "core/Store/Search/SearchIndex.hpp"
#include "core/Store/Search/TurnIndexKeys.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace tallowmere::testing {
namespace {

using Block = TurnIndexKeys::Block;

class TurnIndexKeysTest : public StoreFixture {
 protected:
  void putRecord(int n, std::int64_t startMilliseconds) {
    auto row = recordRow(n, 0);
    row.startedAt = marlowgate::Timestamp{startMilliseconds, 3600};
    inTransaction([&](SQLiteConnection& db) { return RecordRows::insertRecord(db, row); });
  }
  void index(int n, const std::vector<std::pair<double, std::string>>& lines) {
    std::vector<IndexTurn> turns;
    for (const auto& [start, text] : lines) turns.push_back({start, "voice:1", text});
    ASSERT_EQ(store_->index().indexTranscript(uuid(n), turns, at(50)), RecordStore::Outcome::done);
  }
  void inTransaction(const std::function<SQLResult<void>(SQLiteConnection&)>& work) {
    auto outcome = store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = work(db); !done) return std::unexpected(done.error());
      return false;
    });
    ASSERT_EQ(outcome, RecordStore::Outcome::done);
  }
  std::vector<std::pair<int, double>> found(const std::string& text) {
    std::vector<std::pair<int, double>> hits;
    for (const auto& hit : store_->index().search(text))
      for (int n = 0; n < 100; ++n)
        if (hit.recordID == uuid(n)) hits.emplace_back(n, hit.start);
    return hits;
  }
  std::int64_t count(const std::string& sql) { return stored::readWhole(*value(sql)).value_or(-1); }
  void reopen() {
    store_.reset();
    StoreFixture::SetUp();
  }
  void reopenEmpty() {
    store_.reset();
    std::filesystem::remove(folder_ / "record-store.sqlite");
    StoreFixture::SetUp();
  }
};

TEST(TurnIndexBlocks, EveryStartMillisecondOwnsItsOwnRunOfNegativeKeysInTheOrderOfTheStarts) {
  const TurnIndexKeys keys;
  const std::int64_t width = TurnIndexKeys::standardLinesPerMoment;
  struct Case {
    const char* name;
    std::int64_t earlier, later;
  };
  const std::vector<Case> adjacent{
      {"1970 and a millisecond on", 0, 1},
      {"before 1970", -1, 0},
      {"a recording of 2026", 1'781'000'000'000, 1'781'000'000'001},
      {"the earliest start reached (1900)", -(std::int64_t{1} << 41), -(std::int64_t{1} << 41) + 1},
      {"the latest start reached (2109)", (std::int64_t{1} << 42) - 2, (std::int64_t{1} << 42) - 1},
  };
  for (const auto& c : adjacent) {
    const auto a = keys.block(c.earlier), b = keys.block(c.later);
    EXPECT_EQ(a.last - a.first + 1, width) << c.name;
    EXPECT_EQ(a.last + 1, b.first) << c.name;
    EXPECT_LT(b.last, 0) << c.name;
    // Every key of a block names its start: its first, its middle and its last.
    for (const auto key : {a.first, a.first + width / 2, a.last}) EXPECT_EQ(keys.momentOf(key), c.earlier) << c.name;
    EXPECT_EQ(keys.momentOf(b.first), c.later) << c.name;
  }
  // A loose entry's key names no start.
  EXPECT_EQ(keys.momentOf(0), std::nullopt);
  EXPECT_EQ(keys.momentOf(17), std::nullopt);
  // Starts beyond the reach share the block at its edge instead of wrapping round.
  EXPECT_EQ(keys.block(std::numeric_limits<std::int64_t>::max()), keys.block((std::int64_t{1} << 42) - 1));
  EXPECT_EQ(keys.block(std::numeric_limits<std::int64_t>::min()), keys.block(-(std::int64_t{1} << 41)));
  EXPECT_GT(keys.block(std::numeric_limits<std::int64_t>::min()).first, std::numeric_limits<std::int64_t>::min());
}

TEST_F(TurnIndexKeysTest, HitsComeByRecordingStartThenByLineStartWhateverOrderTheyWereWrittenIn) {
  putRecord(1, 1'781'000'000'000);
  putRecord(2, 1'781'000'000'000);  // the same millisecond as record 1
  putRecord(3, 1'781'000'000'001);
  putRecord(4, 1'700'000'000'000);
  putRecord(5, -86'400'000);  // a day before 1970
  index(4, {{5, "plan four"}});
  index(1, {{30, "plan one late"}, {10, "plan one early"}, {20, "plan one middle"}});
  index(5, {{1, "plan five"}});
  index(3, {{2, "plan three"}, {1, "plan three first"}});
  index(2, {{7, "plan two"}});

  const auto hits = found("plan");
  ASSERT_EQ(hits.size(), 8u);
  EXPECT_EQ(hits[0], std::make_pair(3, 1.0));
  EXPECT_EQ(hits[1], std::make_pair(3, 2.0));
  // Records 1 and 2 began together: each keeps its lines together and by start.
  std::vector<std::pair<int, double>> together(hits.begin() + 2, hits.begin() + 6);
  const std::vector<std::pair<int, double>> oneThenTwo{{1, 10}, {1, 20}, {1, 30}, {2, 7}};
  const std::vector<std::pair<int, double>> twoThenOne{{2, 7}, {1, 10}, {1, 20}, {1, 30}};
  EXPECT_TRUE(together == oneThenTwo || together == twoThenOne);
  EXPECT_EQ(hits[6], std::make_pair(4, 5.0));
  EXPECT_EQ(hits[7], std::make_pair(5, 1.0));
  // The limit takes the first hits of that order.
  EXPECT_EQ(store_->index().search("plan", 3).size(), 3u);
  EXPECT_EQ(store_->index().search("plan", 3)[0].recordID, uuid(3));
}

TEST_F(TurnIndexKeysTest, ARecordWhoseStartChangesTakesItsEntriesAlongAndIsReplacedWhole) {
  putRecord(1, 1'000'000);
  putRecord(2, 2'000'000);
  index(1, {{1, "notes of one"}, {2, "more notes of one"}});
  index(2, {{1, "notes of two"}});
  ASSERT_EQ(found("notes")[0].first, 2);

  auto row = *store_->record(uuid(1));
  row.startedAt = marlowgate::Timestamp{3'000'000, 0};
  inTransaction([&](SQLiteConnection& db) { return RecordRows::updateRecord(db, row); });
  EXPECT_EQ(found("notes"), (std::vector<std::pair<int, double>>{{1, 1}, {1, 2}, {2, 1}}));

  // Indexed again at its new start, nothing of the old entries is left behind.
  index(1, {{4, "final notes of one"}});
  EXPECT_EQ(found("notes"), (std::vector<std::pair<int, double>>{{1, 4}, {2, 1}}));
  EXPECT_EQ(count("SELECT count(*) FROM turns"), 2);
}

TEST_F(TurnIndexKeysTest, AFullBlockIsPackedBeforeItRefusesLinesThatCannotFit) {
  // Blocks of four lines, so that a few recordings of one millisecond fill one.
  const TurnIndexKeys keys{4};
  const std::int64_t start = 5'000;
  const auto block = keys.block(start);
  auto lines = [](int count, const std::string& word) {
    std::vector<IndexTurn> turns;
    for (int i = 0; i < count; ++i) turns.push_back({double(i), "voice:1", word});
    return turns;
  };
  inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
    if (auto done = keys.add(db, uuid(1), start, lines(2, "first")); !done) return done;
    return keys.add(db, uuid(2), start, lines(2, "second"));
  });
  // Record 1 written again: its two old lines leave a gap at the top of a full block.
  inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
    if (auto done = keys.remove(db, uuid(1), start); !done) return done;
    return keys.add(db, uuid(1), start, lines(2, "again"));
  });
  auto rows =
      value("SELECT group_concat(text, ',') FROM (SELECT lineText(words) AS text FROM turns WHERE rowid BETWEEN " +
            std::to_string(block.first) + " AND " + std::to_string(block.last) + " ORDER BY rowid DESC)");
  ASSERT_TRUE(rows && rows->text());
  EXPECT_EQ(*rows->text(), "second,second,again,again");

  // No room even when packed: refused, and the block is as it was.
  SQLResult<void> refused;
  store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    refused = keys.add(db, uuid(3), start, lines(1, "third"));
    return false;
  });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().status, SQLITE_FULL);
  EXPECT_EQ(count("SELECT count(*) FROM turns"), 4);
  // A neighbouring millisecond has a block of its own.
  inTransaction([&](SQLiteConnection& db) { return keys.add(db, uuid(3), start + 1, lines(4, "third")); });
  EXPECT_EQ(count("SELECT count(*) FROM turns"), 8);
}

TEST_F(TurnIndexKeysTest, EntriesWrittenBeforeKeysExistedGetTheirPlacesWhenTheStoreOpens) {
  putRecord(1, 1'000'000);
  putRecord(2, 2'000'000);
  // Written the plain way, the older recording's lines last and out of order; record 9 has no row.
  exec("INSERT INTO turnSpeakers (speaker) VALUES ('voice:1')");
  auto plain = [this](int record, double start, const char* text) {
    exec("INSERT OR IGNORE INTO turnRecords (recordID) VALUES (?)", {stored::id(uuid(record))});
    store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      auto words = LineWords::words(db, text);
      if (!words) return std::unexpected(words.error());
      auto done = db.run(
          "INSERT INTO turns (recordRef, start, speakerRef, words) VALUES ((SELECT id FROM turnRecords "
          "WHERE recordID = ?), ?, (SELECT id FROM turnSpeakers WHERE speaker = 'voice:1'), ?)",
          {stored::id(uuid(record)), start, SQLValue(std::move(*words))});
      if (!done) return std::unexpected(done.error());
      return false;
    });
  };
  plain(2, 3.0, "draft two");
  plain(9, 1.0, "draft nobody");
  plain(1, 8.0, "draft one late");
  plain(1, 2.0, "draft one");
  exec("UPDATE records SET indexedAt = ?", {stored::moment(at(50))});
  // Which records say which words, as the upgrade of such a store fills it from the lines.
  for (const auto& fill : RecordWords::fillStatements()) exec(fill);
  ASSERT_EQ(count("SELECT count(*) FROM turns WHERE rowid >= 0"), 4);

  reopen();
  EXPECT_EQ(count("SELECT count(*) FROM turns WHERE rowid >= 0"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM turns"), 3);  // record 9's line could never be found
  EXPECT_EQ(found("draft"), (std::vector<std::pair<int, double>>{{2, 3}, {1, 2}, {1, 8}}));
  // Replacing finds the entries where they now sit.
  index(1, {{5, "draft one rewritten"}});
  EXPECT_EQ(found("draft"), (std::vector<std::pair<int, double>>{{2, 3}, {1, 5}}));

  // Opening again finds nothing loose and changes nothing.
  const auto keysNow = value("SELECT group_concat(rowid) FROM turns");
  ASSERT_TRUE(keysNow && keysNow->text());
  reopen();
  EXPECT_EQ(value("SELECT group_concat(rowid) FROM turns"), keysNow);
}

// Counts the full-text index's writes of its own pages, which it makes whenever it writes out
// the lines it holds in memory.
int countIndexPageWrite(unsigned, void* writes, void*, void* sql) {
  std::string_view text(static_cast<const char*>(sql));
  if (text.starts_with("-- ")) text.remove_prefix(3);  // a statement run inside another
  if (text.find("turnIndex_data") != std::string_view::npos &&
      (text.starts_with("REPLACE") || text.starts_with("INSERT")))
    ++*static_cast<int*>(writes);
  return 0;
}

TEST_F(TurnIndexKeysTest, ARecordsLinesReachTheIndexTogetherSoItsPageWritesDoNotGrowWithTheLines) {
  auto pageWritesIndexing = [&](int n, int lineCount) {
    putRecord(n, 1'781'000'000'000 + n);
    std::vector<std::pair<double, std::string>> lines;
    for (int i = 0; i < lineCount; ++i) lines.emplace_back(i, "line " + std::to_string(i) + " of the plan");
    int writes = 0;
    inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
      sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, countIndexPageWrite, &writes);
      return {};
    });
    index(n, lines);
    inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
      sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
      return {};
    });
    return writes;
  };
  const int few = pageWritesIndexing(1, 4);
  const int many = pageWritesIndexing(2, 400);
  EXPECT_GT(few, 0);
  // Lines written one statement each made the index write out after every line: two or more
  // page writes a line.
  EXPECT_LT(many, 400 / 4) << few << " page writes for 4 lines, " << many << " for 400";
  EXPECT_EQ(found("plan").size(), 404u);
}

// A first launch leaves each new record's lines waiting and writes a batch of records at once: the
// index, the lines' keys and which records say which words come out as if each record had been
// written alone, and a record written so is replaced whole later like any other.
TEST_F(TurnIndexKeysTest, LinesLeftWaitingForTheirBatchAreFoundAndReplacedAsIfWrittenOneByOne) {
  const std::vector<std::pair<int, std::vector<std::pair<double, std::string>>>> batch{
      {1, {{30, "plan one late"}, {10, "plan one early"}, {20, "plan one middle"}}},
      {2, {{7, "plan two"}}},  // began in the same millisecond as record 1
      {3, {{2, "plan three"}, {1, "plan three first"}}},
  };
  putRecord(1, 1'781'000'000'000);
  putRecord(2, 1'781'000'000'000);
  putRecord(3, 1'781'000'000'001);
  putRecord(4, 1'700'000'000'000);
  index(4, {{5, "plan four"}});  // written alone before the batch
  inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
    for (const auto& [n, lines] : batch) {
      std::vector<IndexTurn> turns;
      for (const auto& [start, text] : lines) turns.push_back({start, "voice:1", text});
      if (auto done = RecordStoreIndex::replace(db, uuid(n), turns, at(50), true); !done) return done;
    }
    EXPECT_EQ(stored::readWhole(**db.scalar("SELECT count(*) FROM turns")).value_or(-1), 1) << "only record 4's yet";
    return RecordStoreIndex::writeWaiting(db);
  });

  const auto hits = found("plan");
  ASSERT_EQ(hits.size(), 7u);
  EXPECT_EQ(hits[0], std::make_pair(3, 1.0));
  EXPECT_EQ(hits[1], std::make_pair(3, 2.0));
  std::vector<std::pair<int, double>> together(hits.begin() + 2, hits.begin() + 6);
  const std::vector<std::pair<int, double>> oneThenTwo{{1, 10}, {1, 20}, {1, 30}, {2, 7}};
  const std::vector<std::pair<int, double>> twoThenOne{{2, 7}, {1, 10}, {1, 20}, {1, 30}};
  EXPECT_TRUE(together == oneThenTwo || together == twoThenOne) << "two records of one millisecond share no key";
  EXPECT_EQ(hits[6], std::make_pair(4, 5.0));

  struct Case {
    const char* typed;
    std::vector<int> records;  // latest recording first
  };
  const std::vector<Case> saying{
      {"plan", {3, 1, 2, 4}},  // one word: which records say it (1 and 2 by id)
      {"one early", {1}},      // two words of one line
      {"two early", {}},       // words of two records
      {"three first", {3}},
  };
  auto saidBy = [&](const std::string& typed) {
    std::vector<int> records;
    for (const auto& id : store_->index().recordsSaying(typed))
      for (int n = 1; n <= 4; ++n)
        if (id == uuid(n)) records.push_back(n);
    return records;
  };
  for (const auto& c : saying) EXPECT_EQ(saidBy(c.typed), c.records) << c.typed;

  // Replaced later, the record's old words go from every table.
  index(1, {{1, "fresh words"}});
  EXPECT_EQ(saidBy("early"), std::vector<int>{});
  EXPECT_EQ(saidBy("fresh"), std::vector<int>{1});
  EXPECT_EQ(found("plan").size(), 4u);
  for (const char* table : {"turnIndex", "recordWords", "wordRecords"})
    inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
      return db.execute(std::string("INSERT INTO ") + table + " (" + table + ") VALUES ('integrity-check')");
    });
}

// A first launch leaves a record's lines waiting a few dozen to a statement: however many a
// record has, each line waits under its own key, with its own start, speaker and words.
TEST_F(TurnIndexKeysTest, EveryLineOfALongTranscriptLeftWaitingIsWrittenInItsPlace) {
  const std::vector<int> lineCounts{1, 31, 32, 33, 64, 70};
  for (std::size_t r = 0; r < lineCounts.size(); ++r) putRecord(static_cast<int>(r) + 1, 1'781'000'000'000 + r);
  inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
    for (std::size_t r = 0; r < lineCounts.size(); ++r) {
      std::vector<IndexTurn> turns;
      // Given latest first: the keys follow the starts, not the order given.
      for (int i = lineCounts[r] - 1; i >= 0; --i)
        turns.push_back({static_cast<double>(i), "voice:" + std::to_string(i % 3),
                         "record" + std::to_string(r + 1) + " line" + std::to_string(i)});
      if (auto done = RecordStoreIndex::replace(db, uuid(static_cast<int>(r) + 1), turns, at(50), true); !done)
        return done;
    }
    return RecordStoreIndex::writeWaiting(db);
  });
  for (std::size_t r = 0; r < lineCounts.size(); ++r) {
    const int n = static_cast<int>(r) + 1;
    std::vector<std::pair<int, double>> expected;
    for (int i = 0; i < lineCounts[r]; ++i) expected.emplace_back(n, i);
    EXPECT_EQ(found("record" + std::to_string(n)), expected) << lineCounts[r] << " lines";
    for (int i : {0, lineCounts[r] - 1})
      EXPECT_EQ(found("record" + std::to_string(n) + " line" + std::to_string(i)),
                (std::vector<std::pair<int, double>>{{n, static_cast<double>(i)}}))
          << lineCounts[r] << " lines, line " << i;
  }
  EXPECT_EQ(count("SELECT count(DISTINCT speakerRef) FROM turns"), 3);
  EXPECT_EQ(count("SELECT count(*) FROM waitingLines"), 0);
}

// A first launch takes the latest recordings first, so the records' runs of keys arrive falling
// while each run rises. The waiting lines are read (and written into `turns`) by rising key all
// the same, whatever order the records came in, every line once.
TEST_F(TurnIndexKeysTest, WaitingLinesAreReadByRisingKeyWhateverOrderTheRecordsCameIn) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> starts;  // of records 1, 2, ... in the order they are taken
  };
  const std::vector<Case> cases{
      {"latest first", {1'781'000'000'005, 1'781'000'000'004, 1'781'000'000'002, 1'781'000'000'000}},
      {"earliest first", {1'781'000'000'000, 1'781'000'000'002, 1'781'000'000'004}},
      {"mixed, two in one millisecond", {1'781'000'000'003, 1'781'000'000'000, 1'781'000'000'003, 1'781'000'000'009}},
  };
  for (const auto& c : cases) {
    reopenEmpty();
    for (std::size_t r = 0; r < c.starts.size(); ++r) putRecord(static_cast<int>(r) + 1, c.starts[r]);
    std::vector<std::int64_t> read;
    std::int64_t lines = 0;
    inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
      for (std::size_t r = 0; r < c.starts.size(); ++r) {
        std::vector<IndexTurn> turns;
        const int count = 3 + static_cast<int>(r);
        for (int i = 0; i < count; ++i)
          turns.push_back({static_cast<double>(i), "voice:1", "line " + std::to_string(i)});
        lines += count;
        if (auto done = RecordStoreIndex::replace(db, uuid(static_cast<int>(r) + 1), turns, at(50), true); !done)
          return done;
      }
      auto rows = db.rows("SELECT id FROM waitingLines ORDER BY id");
      if (!rows) return std::unexpected(rows.error());
      for (const auto& row : *rows) read.push_back(row[0].integer().value_or(0));
      return RecordStoreIndex::writeWaiting(db);
    });
    ASSERT_EQ(static_cast<std::int64_t>(read.size()), lines) << c.name;
    for (std::size_t i = 1; i < read.size(); ++i) EXPECT_LT(read[i - 1], read[i]) << c.name << ", line " << i;
    EXPECT_EQ(count("SELECT count(*) FROM turns"), lines) << c.name;
    EXPECT_EQ(static_cast<std::int64_t>(found("line").size()), lines) << c.name;
    // The lines' trigger is back for every later write: a line written alone is found, and gone
    // from the index with its record's lines when they are replaced.
    index(1, {{1, "written alone"}});
    EXPECT_EQ(found("written alone"), (std::vector<std::pair<int, double>>{{1, 1.0}})) << c.name;
    EXPECT_EQ(static_cast<std::int64_t>(found("line").size()), lines - 3) << c.name;
  }
}

// A line left waiting reaches the lines' index by a statement of its own, not through the trigger
// on `turns`: every word of it must reach the index at the very place the trigger would put it, or
// its removal (handed the words the line gives back) leaves words behind. Texts with empty pieces,
// diacritics and punctuation, one store written each way.
TEST_F(TurnIndexKeysTest, LinesLeftWaitingReachTheIndexWithTheWordsTheTriggerWouldGiveIt) {
  const std::vector<std::pair<double, std::string>> lines{
      {1, "plain words"},       {2, "  leading and trailing  "},      {3, "double  space"},
      {4, "Café déjà vu CAFÉ"}, {5, "punctuation, here. and-there!"}, {6, " "},
  };
  auto wordPlaces = [&] {
    std::vector<std::string> places;
    inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
      if (auto made = db.execute("CREATE VIRTUAL TABLE IF NOT EXISTS temp.linePlaces USING fts5vocab(main, turnIndex, "
                                 "instance)");
          !made)
        return made;
      auto rows = db.rows("SELECT doc, term, offset FROM temp.linePlaces ORDER BY doc, offset");
      if (!rows) return std::unexpected(rows.error());
      for (const auto& row : *rows)
        places.push_back(std::to_string(row[0].integer().value_or(0)) + " " +
                         (row[1].text() ? *row[1].text() : std::string("?")) + " " +
                         std::to_string(row[2].integer().value_or(-1)));
      return db.execute("DROP TABLE temp.linePlaces");
    });
    return places;
  };
  putRecord(1, 1'781'000'000'000);
  inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
    std::vector<IndexTurn> turns;
    for (const auto& [start, text] : lines) turns.push_back({start, "voice:1", text});
    if (auto done = RecordStoreIndex::replace(db, uuid(1), turns, at(50), true); !done) return done;
    return RecordStoreIndex::writeWaiting(db);
  });
  const auto leftWaiting = wordPlaces();
  EXPECT_EQ(found("cafe").size(), 1u);
  // Replaced, the record's waiting lines give back every word they were handed to the index with.
  index(1, {{1, "fresh"}});
  EXPECT_EQ(found("words"), (std::vector<std::pair<int, double>>{}));
  EXPECT_EQ(found("fresh"), (std::vector<std::pair<int, double>>{{1, 1.0}}));
  inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
    return db.execute("INSERT INTO turnIndex (turnIndex) VALUES ('integrity-check')");
  });

  reopenEmpty();
  putRecord(1, 1'781'000'000'000);
  index(1, lines);  // through the trigger
  const auto throughTheTrigger = wordPlaces();
  EXPECT_EQ(leftWaiting.size(), 15u);
  EXPECT_EQ(leftWaiting, throughTheTrigger);
}

// A batch that fails is rolled back whole: the lines it left waiting go with it, and the next
// batch writes only its own.
TEST_F(TurnIndexKeysTest, LinesLeftWaitingByARolledBackBatchAreNeverWritten) {
  putRecord(1, 1'781'000'000'000);
  putRecord(2, 1'781'000'000'001);
  const auto failed = store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    const std::vector<IndexTurn> turns{{0, "voice:1", "abandoned words"}, {1, "voice:1", "more abandoned"}};
    if (auto done = RecordStoreIndex::replace(db, uuid(1), turns, at(50), true); !done)
      return std::unexpected(done.error());
    return std::unexpected(SQLiteFailure{SQLITE_ABORT});
  });
  ASSERT_EQ(failed, RecordStore::Outcome::failed);
  inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
    const std::vector<IndexTurn> turns{{0, "voice:1", "kept words"}};
    if (auto done = RecordStoreIndex::replace(db, uuid(2), turns, at(50), true); !done) return done;
    return RecordStoreIndex::writeWaiting(db);
  });
  EXPECT_EQ(found("abandoned"), (std::vector<std::pair<int, double>>{}));
  EXPECT_EQ(found("words"), (std::vector<std::pair<int, double>>{{2, 0}}));
  EXPECT_EQ(count("SELECT count(*) FROM turns"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM waitingLines"), 0);
}

// A first launch makes each record's row of which records say which words on the threads that
// read its documents, from the lines laid out there. Those tables keep no content: the row must
// hold the very words its lines give back when the record is replaced, or words stay behind.
TEST_F(TurnIndexKeysTest, ARowMadeAheadOfItsBatchHoldsTheWordsItsLinesGiveBackWhenReplaced) {
  const auto voice = uuid(90);
  struct Case {
    const char* name;
    std::vector<RecordStoreIndex::SpokenLine> lines;
    std::vector<std::string> words;  // each said by this record alone
  };
  const std::vector<Case> cases{
      {"lines out of order",
       {{30, voice, "late alpha"}, {10, voice, "early bravo"}, {20, voice, "middle"}},
       {"alpha", "bravo", "middle"}},
      {"equal starts", {{5, voice, "charlie first"}, {5, voice, "delta second"}}, {"charlie", "delta"}},
      {"a line break inside a line", {{1, voice, "echo\nfoxtrot"}, {2, voice, "golf"}}, {"echo", "foxtrot", "golf"}},
      {"a word twice, runs of spaces",
       {{1, voice, "hotel  india hotel"}, {2, voice, " juliet "}},
       {"hotel", "india", "juliet"}},
      {"words alike in length and letters", {{1, voice, "kilo kolo kilo kelo"}}, {"kilo", "kolo", "kelo"}},
      {"case, accents and punctuation folded away",
       {{1, voice, "Café, NAÏVE! don't"}, {2, voice, "Lima-Mike"}},
       {"cafe", "Naive", "CAFÉ", "don't", "lima mike"}},
      {"lines without words among them",
       {{1, voice, ""}, {2, voice, "..."}, {3, voice, "november"}, {4, voice, "?!"}, {5, voice, ""}},
       {"november"}},
      {"an empty first line, then words", {{1, voice, ""}, {2, voice, "oscar papa"}}, {"oscar papa", "papa"}},
      {"no words at all", {{1, voice, "..."}, {2, voice, "?!"}}, {}},
      {"letters beyond ASCII", {{1, voice, "Ünïcödé λόγος"}, {2, voice, "東京 quebec"}}, {"unicode", "Λόγος", "東京"}},
  };
  auto saidBy = [&](const std::string& word) {
    std::vector<int> records;
    for (const auto& id : store_->index().recordsSaying(word))
      for (int n = 1; n <= static_cast<int>(cases.size()); ++n)
        if (id == uuid(n)) records.push_back(n);
    return records;
  };
  for (int n = 1; n <= static_cast<int>(cases.size()); ++n) putRecord(n, 1'781'000'000'000 + n);
  inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
    for (int n = 1; n <= static_cast<int>(cases.size()); ++n) {
      const auto& lines = cases[static_cast<std::size_t>(n - 1)].lines;
      std::vector<IndexTurn> turns;
      for (const auto& line : lines) turns.push_back({line.start, "voice:1", line.text});
      const auto row = TurnIndexKeys::rowOf(lines);
      if (auto done = RecordStoreIndex::replace(db, uuid(n), turns, at(50), true, &row); !done) return done;
    }
    return RecordStoreIndex::writeWaiting(db);
  });
  for (int n = 1; n <= static_cast<int>(cases.size()); ++n)
    for (const auto& word : cases[static_cast<std::size_t>(n - 1)].words)
      EXPECT_EQ(saidBy(word), std::vector<int>{n}) << cases[static_cast<std::size_t>(n - 1)].name << ": " << word;

  for (int n = 1; n <= static_cast<int>(cases.size()); ++n) index(n, {{1, "fresh"}});
  for (const auto& c : cases)
    for (const auto& word : c.words) EXPECT_EQ(saidBy(word), std::vector<int>{}) << c.name << ": " << word;
  EXPECT_EQ(saidBy("fresh").size(), cases.size());
  for (const char* table : {"turnIndex", "recordWords", "wordRecords"})
    inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
      return db.execute(std::string("INSERT INTO ") + table + " (" + table + ") VALUES ('integrity-check')");
    });
}

// While the rows of `recordWords` are written, words said in every line are asked of the lines
// only for the records still without those rows: a search once most rows are written walks a small
// part of the lines a search before any was written walks. A single word is asked of `wordRecords`
// alone, which every record listed has its row in: as few steps before any row of `recordWords` is
// written as after. Counted in SQLite's steps.
TEST_F(TurnIndexKeysTest, ARecordWithItsRowsWrittenIsNotAskedOfTheLinesWhileTheRestWait) {
  constexpr int records = 20;
  // The newest first, as a library's scan numbers them, so the rows still to write are the oldest.
  for (int n = 1; n <= records; ++n) putRecord(n, 1'781'000'000'000 - std::int64_t{n} * 3'600'000);
  inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
    if (auto deferred = RecordWords::defer(db); !deferred) return deferred;
    for (int n = 1; n <= records; ++n) {
      std::vector<IndexTurn> turns;
      for (int line = 0; line < 60; ++line)
        turns.push_back({double(line), "voice:1", "the line " + std::to_string(line)});
      if (auto done = RecordStoreIndex::replace(db, uuid(n), turns, at(50), true); !done) return done;
    }
    return RecordStoreIndex::writeWaiting(db);
  });
  auto stepsOfSearch = [&](const std::string& typed, std::vector<base::UUID>& found) {
    return store_->index().readBeside([&](SQLiteConnection& db) {
      int steps = 0;
      sqlite3_progress_handler(
          db.handle(), 10, [](void* counted) { return ++*static_cast<int*>(counted), 0; }, &steps);
      found = RecordStoreSearch::recordsSaying(db, typed);
      sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
      return steps;
    });
  };
  std::vector<base::UUID> every;
  for (int n = 1; n <= records; ++n) every.push_back(uuid(n));
  std::vector<base::UUID> found;
  const int noneWritten = stepsOfSearch("the line", found);
  EXPECT_EQ(found, every);
  const int oneWordNoneWritten = stepsOfSearch("the", found);
  EXPECT_EQ(found, every);
  inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
    auto left = RecordWords::writeDeferred(db, records - 2);
    if (!left) return std::unexpected(left.error());
    return {};
  });
  ASSERT_NE(value("SELECT wordsWrittenThrough FROM store"), SQLValue()) << "two records still without rows";
  const int mostWritten = stepsOfSearch("the line", found);
  EXPECT_EQ(found, every);
  EXPECT_LT(mostWritten * 3, noneWritten) << "steps with none written " << noneWritten << ", with most " << mostWritten;
  EXPECT_LT(oneWordNoneWritten * 3, noneWritten)
      << "steps of one word " << oneWordNoneWritten << ", of two from the lines " << noneWritten;
  const int oneWordMostWritten = stepsOfSearch("the", found);
  EXPECT_EQ(found, every);
  EXPECT_LE(oneWordNoneWritten, oneWordMostWritten + 1) << "as few steps before as after";
}

// A library adopted whole is listed with its rows of `wordRecords` and before its rows of
// `recordWords` are written: meanwhile every search answers as it does once they are, from
// `wordRecords` and the lines, and a record replaced meanwhile gets its rows from its lines as they
// are once the rows are written. The rows so written hold the very words their lines give back, so
// replacing a record later leaves no word behind.
TEST_F(TurnIndexKeysTest, RowsWrittenAfterALibraryIsListedAnswerEverySearchAsRowsWrittenWithTheLines) {
  using Lines = std::vector<std::pair<double, std::string>>;
  const std::vector<std::pair<int, Lines>> library{
      {1, {{10, "alpha bravo"}, {20, "charlie delta"}}}, {2, {{10, "alpha echo"}}},
      {3, {{20, "foxtrot\ngolf"}, {10, "Café NAÏVE"}}},  {4, {{10, "alpha  alpha hotel"}}},
      {5, {{10, "..."}, {20, "india juliet"}}},
  };
  for (int n = 1; n <= 6; ++n) putRecord(n, 1'781'000'000'000 + n);
  index(6, {{10, "alpha kilo"}});  // its rows written with its lines, before the library
  inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
    if (auto deferred = RecordWords::defer(db); !deferred) return deferred;
    for (const auto& [n, lines] : library) {
      std::vector<IndexTurn> turns;
      for (const auto& [start, text] : lines) turns.push_back({start, "voice:1", text});
      if (auto done = RecordStoreIndex::replace(db, uuid(n), turns, at(50), true); !done) return done;
    }
    return RecordStoreIndex::writeWaiting(db);
  });
  EXPECT_EQ(count("SELECT count(*) FROM recordWords WHERE recordWords MATCH 'alpha'"), 1) << "record 6's alone";
  EXPECT_EQ(count("SELECT count(*) FROM wordRecords WHERE wordRecords MATCH 'alpha'"), 4) << "1, 2, 4 and 6";
  index(2, {{5, "zulu yankee"}});  // replaced while its rows wait
  index(6, {{10, "lima mike"}});   // replaced while the others' rows wait

  struct Case {
    const char* typed;
    std::vector<int> records;  // latest recording first
  };
  const std::vector<Case> searches{
      {"alpha", {4, 1}},     {"alpha bravo", {1}},  {"bravo charlie", {}}, {"cafe", {3}},
      {"foxtrot golf", {3}}, {"echo", {}},          {"zulu", {2}},         {"kilo", {}},
      {"lima mike", {6}},    {"juliet india", {5}}, {"lima-mike", {6}},    {"mike-lima", {}},
  };
  auto saidBy = [&](const std::string& typed) {
    std::vector<int> records;
    for (const auto& id : store_->index().recordsSaying(typed))
      for (int n = 1; n <= 6; ++n)
        if (id == uuid(n)) records.push_back(n);
    return records;
  };
  for (const auto& c : searches) EXPECT_EQ(saidBy(c.typed), c.records) << "while the rows wait: " << c.typed;

  int steps = 0;
  for (bool more = true; more; ++steps) {
    ASSERT_LT(steps, 10);
    inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
      auto left = RecordWords::writeDeferred(db, 2);
      if (!left) return std::unexpected(left.error());
      more = *left;
      return {};
    });
    // Part of the rows written: they answer for their records, the lines for the rest.
    if (more) {
      for (const auto& c : searches)
        EXPECT_EQ(saidBy(c.typed), c.records) << "after step " << steps + 1 << ": " << c.typed;
    }
  }
  EXPECT_EQ(steps, 3) << "five records, two a step";
  EXPECT_EQ(value("SELECT wordsWrittenThrough FROM store"), SQLValue());
  EXPECT_EQ(count("SELECT count(*) FROM recordWords WHERE recordWords MATCH 'alpha'"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM wordRecords WHERE wordRecords MATCH 'alpha'"), 2);
  for (const auto& c : searches) EXPECT_EQ(saidBy(c.typed), c.records) << "once written: " << c.typed;

  for (int n : {1, 2, 3, 5}) index(n, {{1, "fresh"}});
  for (const char* gone : {"alpha bravo", "zulu", "cafe", "golf", "india"})
    EXPECT_EQ(saidBy(gone), std::vector<int>{}) << gone;
  EXPECT_EQ(saidBy("fresh"), (std::vector<int>{5, 3, 2, 1}));
  for (const char* table : {"turnIndex", "recordWords", "wordRecords"})
    inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
      return db.execute(std::string("INSERT INTO ") + table + " (" + table + ") VALUES ('integrity-check')");
    });
}

// A store whose listing left the rows of both tables to the steps after it, as listings did before
// they wrote `wordRecords`, is given the deferred records' rows of `wordRecords` by its upgrade:
// a single word is answered from there as soon as the store opens, the same records the lines
// say, and the table stays whole as the rest follow.
TEST_F(TurnIndexKeysTest, AStoreListedWithoutEitherTableIsUpgradedToWhichRecordsSayEachWord) {
  const std::vector<std::pair<int, std::string>> library{
      {1, "alpha bravo"}, {2, "charlie\nalpha"}, {3, "delta"}, {4, "Álpha echo alpha"}};
  for (const auto& [n, text] : library) putRecord(n, 1'781'000'000'000 + n);
  inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
    if (auto deferred = RecordWords::defer(db); !deferred) return deferred;
    for (const auto& [n, text] : library)
      if (auto done =
              RecordStoreIndex::replace(db, uuid(n), {{10, "voice:1", text}, {20, "voice:1", "foxtrot"}}, at(50), true);
          !done)
        return done;
    if (auto written = RecordStoreIndex::writeWaiting(db); !written) return written;
    return db.execute("INSERT INTO wordRecords (wordRecords) VALUES ('delete-all')");
  });
  ASSERT_EQ(count("SELECT count(*) FROM wordRecords WHERE wordRecords MATCH 'alpha'"), 0) << "listed without";
  const auto& step = RecordStoreSchema::steps().back();
  ASSERT_EQ(step.from, RecordStoreSchema::currentVersion - 1);
  inTransaction([&](SQLiteConnection& db) { return step.apply(SQLiteConnectionHandle{&db}); });
  EXPECT_EQ(count("SELECT count(*) FROM wordRecords WHERE wordRecords MATCH 'alpha'"), 3);
  EXPECT_EQ(count("SELECT count(*) FROM wordRecords WHERE wordRecords MATCH 'foxtrot'"), 4);
  EXPECT_EQ(count("SELECT count(*) FROM recordWords WHERE recordWords MATCH 'alpha'"), 0) << "still to be written";
  EXPECT_EQ(store_->index().recordsSaying("alpha"), (std::vector<base::UUID>{uuid(4), uuid(2), uuid(1)}));
  inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
    return db.execute("INSERT INTO wordRecords (wordRecords) VALUES ('integrity-check')");
  });
  index(4, {{1, "golf"}});  // its row of `wordRecords` removed by the words the upgrade gave it
  inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
    auto left = RecordWords::writeDeferred(db, 10);
    if (!left) return std::unexpected(left.error());
    return {};
  });
  EXPECT_EQ(value("SELECT wordsWrittenThrough FROM store"), SQLValue());
  EXPECT_EQ(store_->index().recordsSaying("alpha"), (std::vector<base::UUID>{uuid(2), uuid(1)}));
  EXPECT_EQ(store_->index().recordsSaying("alpha bravo"), std::vector<base::UUID>{uuid(1)});
  for (const char* table : {"turnIndex", "recordWords", "wordRecords"})
    inTransaction([&](SQLiteConnection& db) -> SQLResult<void> {
      return db.execute(std::string("INSERT INTO ") + table + " (" + table + ") VALUES ('integrity-check')");
    });
}

TEST_F(TurnIndexKeysTest, ARecordTheStoreHasNoRowForGetsNoEntries) {
  index(7, {{1, "words without a record"}});
  EXPECT_EQ(count("SELECT count(*) FROM turns"), 0);
}

}  // namespace
}  // namespace tallowmere::testing
