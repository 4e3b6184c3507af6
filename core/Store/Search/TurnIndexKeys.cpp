#include "core/Store/Search/TurnIndexKeys.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <ranges>
#include <string>

#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Search/LineWords.hpp"
#include "core/Store/Search/RecordWords.hpp"
#include "core/Store/Search/WaitingLines.hpp"

namespace tallowmere {

namespace {

// The starts the keys reach, in milliseconds since 1970: 1900 to 2109. Shifting every start down
// by 2^42 before scaling keeps all keys below zero and clear of loose entries.
constexpr std::int64_t earliestStart = -(std::int64_t{1} << 41);
constexpr std::int64_t latestStart = (std::int64_t{1} << 42) - 1;
constexpr std::int64_t startShift = std::int64_t{1} << 42;

// The connection's own staging table for lines on their way into `turns` (see writeKeyedDown).
const std::string createStagedLines =
    "CREATE TEMP TABLE IF NOT EXISTS stagedLines (id INTEGER PRIMARY KEY, recordRef INTEGER, start REAL, speakerRef "
    "INTEGER, words BLOB)";
constexpr std::string_view stageKeyed =
    "INSERT INTO temp.stagedLines (id, recordRef, start, speakerRef, words) VALUES (?, ?, ?, ?, ?)";
constexpr std::string_view moveStagedLines =
    "INSERT INTO turns (id, recordRef, start, speakerRef, words) SELECT id, recordRef, start, speakerRef, words FROM "
    "temp.stagedLines ORDER BY id";
constexpr std::string_view clearStagedLines = "DELETE FROM temp.stagedLines";

IndexTurn turnOf(const SQLRow& row, std::size_t from) {
  auto textAt = [&](std::size_t i) { return row[i].text() ? *row[i].text() : std::string(); };
  return {row[from].real().value_or(0), textAt(from + 1), textAt(from + 2)};
}

// The number a record or speaker text is named by in its table, made when it is new.
struct LineNumbers {
  std::string_view insert;
  std::string_view select;
};
constexpr LineNumbers lineRecordNumbers{"INSERT OR IGNORE INTO turnRecords (recordID) VALUES (?)",
                                        "SELECT id FROM turnRecords WHERE recordID = ?"};
constexpr LineNumbers lineSpeakerNumbers{"INSERT OR IGNORE INTO turnSpeakers (speaker) VALUES (?)",
                                         "SELECT id FROM turnSpeakers WHERE speaker = ?"};

SQLResult<std::int64_t> lineNumberOf(SQLiteConnection& db, const LineNumbers& numbers, const SQLValue& text) {
  if (auto made = db.run(numbers.insert, {text}); !made) return std::unexpected(made.error());
  auto found = db.scalar(numbers.select, {text});
  if (!found) return std::unexpected(found.error());
  if (!*found || !(*found)->integer()) return std::unexpected(SQLiteFailure{SQLITE_CORRUPT});
  return *(*found)->integer();
}

// The record's number, when it has one: a record never indexed has no lines to find.
SQLResult<std::optional<std::int64_t>> existingLineRecord(SQLiteConnection& db, const base::UUID& recordID) {
  auto found = db.scalar(lineRecordNumbers.select, {stored::id(recordID)});
  if (!found) return std::unexpected(found.error());
  if (!*found || !(*found)->integer()) return std::nullopt;
  return *(*found)->integer();
}

// A line as stored: its numbers (its words' too) stay as they are when lines move between keys.
struct KeyedLine {
  SQLValue record;
  SQLValue start;
  SQLValue speaker;
  SQLValue words;
};

SQLResult<void> stage(SQLiteConnection& db, std::int64_t rowid, const KeyedLine& line) {
  return db.run(stageKeyed, {rowid, line.record, line.start, line.speaker, line.words});
}

// The lines of a block, highest key first; only those of one record when it is given.
SQLResult<std::vector<KeyedLine>> keyedLinesIn(SQLiteConnection& db, const TurnIndexKeys::Block& block,
                                               std::optional<std::int64_t> record = std::nullopt) {
  std::string sql = "SELECT recordRef, start, speakerRef, words FROM turns WHERE id BETWEEN ? AND ?";
  std::vector<SQLValue> values{block.first, block.last};
  if (record) {
    sql += " AND recordRef = ?";
    values.emplace_back(*record);
  }
  auto rows = db.rows(sql + " ORDER BY id DESC", values);
  if (!rows) return std::unexpected(rows.error());
  std::vector<KeyedLine> lines;
  lines.reserve(rows->size());
  for (auto& row : *rows) lines.push_back({std::move(row[0]), std::move(row[1]), std::move(row[2]), std::move(row[3])});
  return lines;
}

// How many rowids at the top of the block are taken: down to its lowest entry, among the lines
// waiting to be written too when there may be some.
SQLResult<std::int64_t> linesUsed(SQLiteConnection& db, const TurnIndexKeys::Block& block, bool withWaiting = false) {
  auto lowest =
      db.scalar("SELECT id FROM turns WHERE id BETWEEN ? AND ? ORDER BY id LIMIT 1", {block.first, block.last});
  if (!lowest) return std::unexpected(lowest.error());
  std::int64_t used = *lowest ? block.last - (*lowest)->integer().value_or(block.last) + 1 : 0;
  if (!withWaiting) return used;
  const auto waiting = WaitingLines::lowestHeldIn(db, block.first, block.last);
  if (!waiting) return used;
  return std::max(used, block.last - *waiting + 1);
}

// Lines given first key first, left waiting in the keys below `top` (see writeKeyedDown).
SQLResult<void> leaveKeyedDown(SQLiteConnection& db, std::int64_t top, std::vector<KeyedLine>& lines) {
  std::int64_t key = top - static_cast<std::int64_t>(lines.size()) + 1;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line)
    if (auto held = WaitingLines::hold(db, {key++, std::move(line->record), std::move(line->start),
                                            std::move(line->speaker), std::move(line->words)});
        !held)
      return held;
  return {};
}

// Writes lines given first key first into the keys below `top`, from the lowest key up: rows
// added in rising order fill the table's pages, where falling keys leave every page half empty.
// The lines go into a staging table first and reach `turns` in one statement: the full-text index
// writes what it holds as a segment of its own before every statement that writes through its
// trigger, so lines inserted one by one left one segment per line, and merging them was most of
// the work of a first launch.
SQLResult<void> writeKeyedDown(SQLiteConnection& db, std::int64_t top, const std::vector<KeyedLine>& lines) {
  if (lines.empty()) return {};
  if (auto made = db.execute(createStagedLines); !made) return made;
  std::int64_t key = top - static_cast<std::int64_t>(lines.size()) + 1;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line)
    if (auto done = stage(db, key++, *line); !done) return done;
  if (auto moved = db.run(moveStagedLines); !moved) return moved;
  return db.run(clearStagedLines);
}

// Closes the gaps replaced entries left: the block's entries again fill it from the top, in order.
SQLResult<void> pack(SQLiteConnection& db, const TurnIndexKeys::Block& block) {
  auto lines = keyedLinesIn(db, block);
  if (!lines) return std::unexpected(lines.error());
  if (auto done = db.run("DELETE FROM turns WHERE id BETWEEN ? AND ?", {block.first, block.last}); !done) return done;
  return writeKeyedDown(db, block.last, *lines);
}

}  // namespace

TurnIndexKeys::Block TurnIndexKeys::block(std::int64_t startedAtMilliseconds) const {
  const auto start = std::clamp(startedAtMilliseconds, earliestStart, latestStart);
  const auto first = (start - startShift) * linesPerMoment;
  return {first, first + linesPerMoment - 1};
}

std::optional<std::int64_t> TurnIndexKeys::momentOf(std::int64_t rowid) const {
  if (rowid >= 0) return std::nullopt;
  // The block's first key divided by its length, rounded down: keys are below zero.
  const auto block = (rowid - linesPerMoment + 1) / linesPerMoment;
  return block + startShift;
}

bool TurnIndexKeys::reaches(std::int64_t startedAtMilliseconds) {
  return startedAtMilliseconds > earliestStart && startedAtMilliseconds < latestStart;
}

SQLResult<std::optional<std::int64_t>> TurnIndexKeys::startOf(SQLiteConnection& db, const base::UUID& recordID) {
  auto rows = db.rows("SELECT startedAtMilliseconds FROM records WHERE id = ?", {stored::id(recordID)});
  if (!rows) return std::unexpected(rows.error());
  if (rows->empty()) return std::nullopt;
  return rows->front()[0].integer().value_or(0);
}

std::vector<std::size_t> TurnIndexKeys::byStart(std::size_t count, const std::function<double(std::size_t)>& startOf) {
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::ranges::stable_sort(order, {}, startOf);
  return order;
}

SQLResult<void> TurnIndexKeys::add(SQLiteConnection& db, const base::UUID& recordID, std::int64_t startedAtMilliseconds,
                                   const std::vector<IndexTurn>& entries, const RecordWords::Row* row) const {
  if (entries.empty()) return {};
  const auto lines = static_cast<std::int64_t>(entries.size());
  const auto into = block(startedAtMilliseconds);
  bool leftWaiting = false;
  if (leavesNewLinesWaiting) {
    auto known = existingLineRecord(db, recordID);
    if (!known) return std::unexpected(known.error());
    leftWaiting = !*known;
  }
  auto used = linesUsed(db, into, leavesNewLinesWaiting);
  if (used && *used + lines > linesPerMoment) {
    // Packing reads the block from `turns`: what waits goes there first.
    if (leavesNewLinesWaiting)
      if (auto written = writeWaiting(db); !written) return written;
    if (auto packed = pack(db, into); !packed) return packed;
    used = linesUsed(db, into);
  }
  if (!used) return std::unexpected(used.error());
  if (*used + lines > linesPerMoment) return std::unexpected(SQLiteFailure{SQLITE_FULL});

  auto record = lineNumberOf(db, lineRecordNumbers, stored::id(recordID));
  if (!record) return std::unexpected(record.error());
  std::map<std::string, std::int64_t> speakers;  // a transcript has few
  // Lines by start: equal starts keep the order they were given in. The first line takes the
  // highest key.
  const auto order = byStart(entries.size(), [&](std::size_t i) { return entries[i].start; });
  if (auto forgotten = RecordWords::forget(db, *record, into); !forgotten) return forgotten;
  std::vector<KeyedLine> written;
  written.reserve(order.size());
  for (const auto i : order) {
    const auto& entry = entries[i];
    auto speaker = speakers.find(entry.speaker);
    if (speaker == speakers.end()) {
      auto number = lineNumberOf(db, lineSpeakerNumbers, SQLValue(entry.speaker));
      if (!number) return std::unexpected(number.error());
      speaker = speakers.emplace(entry.speaker, *number).first;
    }
    auto words = LineWords::words(db, entry.text);
    if (!words) return std::unexpected(words.error());
    written.push_back(
        {SQLValue(*record), SQLValue(entry.start), SQLValue(speaker->second), SQLValue(std::move(*words))});
  }
  if (leftWaiting) {
    // The record's rows of which records say which words, from the lines as given: the same text
    // the lines give back once written. A record whose row of `recordWords` is deferred gets that
    // one later, and needs no text made for it.
    auto rowless = RecordWords::isDeferred(db, *record);
    if (!rowless) return std::unexpected(rowless.error());
    const bool madeAhead = row && (row->text || *rowless);
    if (auto waiting = RecordWords::wait(db, *record,
                                         madeAhead  ? *row
                                         : *rowless ? wordsRowOf(entries)
                                                    : rowOf(entries));
        !waiting)
      return waiting;
    return leaveKeyedDown(db, into.last - *used, written);
  }
  if (auto done = writeKeyedDown(db, into.last - *used, written); !done) return done;
  return RecordWords::keep(db, *record, into);
}

SQLResult<void> TurnIndexKeys::writeWaiting(SQLiteConnection& db) {
  if (auto moved = WaitingLines::write(db); !moved) return moved;
  return RecordWords::writeWaiting(db);
}

SQLResult<void> TurnIndexKeys::remove(SQLiteConnection& db, const base::UUID& recordID,
                                      std::int64_t startedAtMilliseconds) const {
  auto record = existingLineRecord(db, recordID);
  if (!record) return std::unexpected(record.error());
  if (!*record) return {};
  const auto from = block(startedAtMilliseconds);
  if (auto forgotten = RecordWords::forget(db, **record, from); !forgotten) return forgotten;
  if (auto done =
          db.run("DELETE FROM turns WHERE id BETWEEN ? AND ? AND recordRef = ?", {from.first, from.last, **record});
      !done)
    return done;
  return RecordWords::keep(db, **record, from);  // what loose lines the record still has
}

SQLResult<void> TurnIndexKeys::move(SQLiteConnection& db, const base::UUID& recordID, std::int64_t fromMilliseconds,
                                    std::int64_t toMilliseconds) const {
  const auto from = block(fromMilliseconds);
  const auto to = block(toMilliseconds);
  if (from == to) return {};
  auto record = existingLineRecord(db, recordID);
  if (!record) return std::unexpected(record.error());
  if (!*record) return {};
  auto lines = keyedLinesIn(db, from, *record);
  if (!lines) return std::unexpected(lines.error());
  if (lines->empty()) return {};
  const auto count = static_cast<std::int64_t>(lines->size());
  auto used = linesUsed(db, to);
  if (used && *used + count > linesPerMoment) {
    if (auto packed = pack(db, to); !packed) return packed;
    used = linesUsed(db, to);
  }
  if (!used) return std::unexpected(used.error());
  if (*used + count > linesPerMoment) return std::unexpected(SQLiteFailure{SQLITE_FULL});
  if (auto done = remove(db, recordID, fromMilliseconds); !done) return done;
  if (auto forgotten = RecordWords::forget(db, **record, to); !forgotten) return forgotten;
  if (auto done = writeKeyedDown(db, to.last - *used, *lines); !done) return done;
  return RecordWords::keep(db, **record, to);
}

SQLResult<std::int64_t> TurnIndexKeys::keyLooseEntries(SQLiteConnection& db) const {
  auto highest = db.scalar("SELECT id FROM turns ORDER BY id DESC LIMIT 1");
  if (!highest) return std::unexpected(highest.error());
  if (!*highest || (*highest)->integer().value_or(-1) < 0) return 0;

  auto rows = db.rows(
      "SELECT turnRecords.recordID, turns.start, turnSpeakers.speaker, lineText(turns.words), turns.recordRef FROM "
      "turns JOIN turnRecords ON "
      "turnRecords.id = turns.recordRef JOIN turnSpeakers ON turnSpeakers.id = turns.speakerRef WHERE turns.id >= 0 "
      "ORDER BY turns.id");
  if (!rows) return std::unexpected(rows.error());
  std::vector<std::string> records;  // in the order their first entry was written
  std::map<std::string, std::vector<IndexTurn>> entries;
  std::map<std::int64_t, Block> linesOf;  // each record's number, with the block its other lines are in
  for (const auto& row : *rows) {
    const auto recordID = row[0].text() ? *row[0].text() : std::string();
    auto [at, isNew] = entries.try_emplace(recordID);
    if (isNew) records.push_back(recordID);
    at->second.push_back(turnOf(row, 1));
    if (!isNew) continue;
    const auto id = base::UUID::fromText(recordID);
    auto start = id ? startOf(db, *id) : SQLResult<std::optional<std::int64_t>>(std::nullopt);
    if (!start) return std::unexpected(start.error());
    // A record without a row has no block: it can have loose lines only.
    linesOf[row[4].integer().value_or(0)] = *start ? block(**start) : Block{1, 0};
  }
  // The records' rows are written again from the lines they keep, and then with their lines added.
  for (const auto& [record, keyed] : linesOf)
    if (auto forgotten = RecordWords::forget(db, record, keyed); !forgotten) return std::unexpected(forgotten.error());
  if (auto done = db.run("DELETE FROM turns WHERE id >= 0"); !done) return std::unexpected(done.error());
  for (const auto& [record, keyed] : linesOf)
    if (auto kept = RecordWords::keep(db, record, keyed); !kept) return std::unexpected(kept.error());

  std::int64_t keyed = 0;
  for (const auto& text : records) {
    const auto id = base::UUID::fromText(text);
    if (!id) continue;
    auto start = startOf(db, *id);
    if (!start) return std::unexpected(start.error());
    if (!*start) continue;
    const auto& turns = entries[text];
    if (auto done = add(db, *id, **start, turns); !done) return std::unexpected(done.error());
    keyed += static_cast<std::int64_t>(turns.size());
  }
  return keyed;
}

}  // namespace tallowmere
