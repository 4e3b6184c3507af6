#include "core/Store/Search/RecordWords.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "core/Store/Search/IndexTokens.hpp"

namespace tallowmere::RecordWords {

namespace {

constexpr std::string_view tables[] = {"recordWords", "wordRecords"};

// The record's lines and their text, one line after another, each as `fillStatement` gives it.
// Removing a row needs its words only, not the lines' order.
constexpr std::string_view linesOf =
    "SELECT count(*), group_concat(text, char(10)) FROM (SELECT replace(lineText(words), char(10), ' ') AS text FROM "
    "turns WHERE id BETWEEN ?1 AND ?2 AND recordRef = ?3 UNION ALL SELECT replace(lineText(words), char(10), ' ') "
    "FROM turns WHERE id >= 0 AND recordRef = ?3)";

// The record's text, read once: every line, one after another; nothing when it has no lines.
SQLResult<std::optional<SQLValue>> textOf(SQLiteConnection& db, std::int64_t record,
                                          const TurnIndexKeys::Block& block) {
  auto rows = db.rows(linesOf, {block.first, block.last, record});
  if (!rows) return std::unexpected(rows.error());
  if (rows->empty() || (*rows)[0][0].integer().value_or(0) == 0) return std::nullopt;
  return std::move((*rows)[0][1]);
}

// What a table is handed of a record's text: `wordRecords` keeps no places, so each word once.
SQLValue textFor(std::string_view table, const SQLValue& text) {
  if (table != tables[1] || !text.text()) return text;
  return SQLValue(eachWordOnce(*text.text()));
}

// Hands the record's text to `write` for each table that holds its row (the record and its text
// bound), when it has lines: `wordRecords` alone while its row of `recordWords` is deferred.
template <typename Write>
SQLResult<void> withText(SQLiteConnection& db, std::int64_t record, const TurnIndexKeys::Block& block, Write&& write) {
  auto rowless = isDeferred(db, record);
  if (!rowless) return std::unexpected(rowless.error());
  auto text = textOf(db, record, block);
  if (!text) return std::unexpected(text.error());
  if (!*text) return {};
  for (const auto table : tables) {
    if (*rowless && table == tables[0]) continue;
    if (auto done = db.run(write(std::string(table)), {record, textFor(table, **text)}); !done) return done;
  }
  return {};
}

// Rows on their way into both tables, written there in one statement each (see writeWaiting): a
// row's `text` goes to `recordWords`, its `words` to `wordRecords`, either absent when that table
// gets nothing of the record.
const std::string createWaitingTexts =
    "CREATE TEMP TABLE IF NOT EXISTS waitingTexts (id INTEGER PRIMARY KEY, text TEXT, words TEXT)";

SQLResult<void> hold(SQLiteConnection& db, std::int64_t record, SQLValue text, SQLValue words) {
  if (auto made = db.execute(createWaitingTexts); !made) return made;
  return db.run("INSERT INTO temp.waitingTexts (id, text, words) VALUES (?, ?, ?)",
                {record, std::move(text), std::move(words)});
}

}  // namespace

// A line break inside a line separates words as a space does: as a space it leaves the line one
// line of the row.
std::string fillStatement(std::string_view table) {
  return "INSERT INTO " + std::string(table) +
         " (rowid, text) SELECT recordRef, group_concat(replace(lineText(words), char(10), ' '), char(10)) FROM "
         "turns GROUP BY recordRef ORDER BY recordRef";
}

const std::vector<std::string>& fillStatements() {
  static const std::vector<std::string> all{fillStatement(tables[0]), fillStatement(tables[1]),
                                            "UPDATE store SET wordsWrittenThrough = NULL"};
  return all;
}

SQLResult<void> forget(SQLiteConnection& db, std::int64_t record, const TurnIndexKeys::Block& block) {
  return withText(db, record, block, [](const std::string& table) {
    return "INSERT INTO " + table + " (" + table + ", rowid, text) VALUES ('delete', ?, ?)";
  });
}

std::string textOfLines(const std::vector<std::string_view>& lines) {
  std::string text;
  for (const auto line : lines) {
    if (!text.empty()) text += '\n';
    const auto from = text.size();
    text += line;
    std::replace(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), '\n', ' ');
  }
  return text;
}

namespace {

// The words met of a text, each a view of it, by hash: an open table kept at most half full, which
// takes a record's thousands of words without a node each.
class WordsMet {
 public:
  // Whether the word is met for the first time; it is met from then on.
  bool meet(std::string_view word) {
    if (slots_.size() < 2 * (met_ + 1)) grow();
    auto& slot = slotOf(word);
    if (slot.data()) return false;
    slot = word;
    ++met_;
    return true;
  }

 private:
  std::string_view& slotOf(std::string_view word) {
    const auto mask = slots_.size() - 1;
    for (auto i = std::hash<std::string_view>{}(word)&mask;; i = (i + 1) & mask)
      if (!slots_[i].data() || slots_[i] == word) return slots_[i];
  }
  void grow() {
    auto old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(1024, 2 * old.size()), std::string_view());
    for (const auto word : old)
      if (word.data()) slotOf(word) = word;
  }
  std::vector<std::string_view> slots_;
  std::size_t met_ = 0;
};

}  // namespace

std::string eachWordOnce(std::string_view text) {
  WordsMet seen;
  std::string words;
  std::size_t from = 0;
  while (from <= text.size()) {
    // A plain walk: find_first_of asks the two separators of every letter.
    auto end = from;
    while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
    const auto piece = text.substr(from, end - from);
    if (!piece.empty() && seen.meet(piece)) {
      if (!words.empty()) words += ' ';
      words += piece;
    }
    from = end + 1;
  }
  // A row of many lines also holds the word the tokenizer puts between two lines: so does this one,
  // its last word on a line of its own.
  if (text.find('\n') != std::string_view::npos && !words.empty()) {
    const auto space = words.rfind(' ');
    if (space == std::string::npos)
      words += '\n' + words;
    else
      words[space] = '\n';
  }
  return words;
}

SQLResult<void> wait(SQLiteConnection& db, std::int64_t record, const std::string& text) {
  return wait(db, record, Row{text, eachWordOnce(text)});
}

namespace {

Row rowOf(const std::vector<std::string_view>& lines, bool withText) {
  auto text = textOfLines(lines);
  auto words = eachWordOnce(text);
  // With their words made here, the tables need not read the texts again; as texts they read the same.
  auto wordsAhead = IndexTokens::wordsMadeAhead(words);
  if (!withText) return {std::nullopt, wordsAhead ? std::move(*wordsAhead) : std::move(words)};
  auto textAhead = wordsAhead ? IndexTokens::wordsMadeAhead(text) : std::nullopt;
  if (!textAhead) return {std::move(text), std::move(words)};
  return {std::move(*textAhead), std::move(*wordsAhead)};
}

}  // namespace

Row rowOf(const std::vector<std::string_view>& lines) { return rowOf(lines, true); }

Row wordsRowOf(const std::vector<std::string_view>& lines) { return rowOf(lines, false); }

SQLResult<void> wait(SQLiteConnection& db, std::int64_t record, const Row& row) {
  auto rowless = isDeferred(db, record);
  if (!rowless) return std::unexpected(rowless.error());
  // A row made without its text cannot stand for a record whose row of `recordWords` is written now.
  if (!*rowless && !row.text) return std::unexpected(SQLiteFailure{SQLITE_MISUSE});
  return hold(db, record, *rowless || !row.text ? SQLValue() : SQLValue(*row.text), SQLValue(row.words));
}

SQLResult<void> writeWaiting(SQLiteConnection& db) {
  if (auto made = db.execute(createWaitingTexts); !made) return made;
  for (const auto& [table, column] : {std::pair(tables[0], "text"), std::pair(tables[1], "words")})
    if (auto done = db.run("INSERT INTO " + std::string(table) + " (rowid, text) SELECT id, " + column +
                           " FROM temp.waitingTexts WHERE " + column + " IS NOT NULL ORDER BY id");
        !done)
      return done;
  return db.run("DELETE FROM temp.waitingTexts");
}

SQLResult<void> keep(SQLiteConnection& db, std::int64_t record, const TurnIndexKeys::Block& block) {
  return withText(db, record, block,
                  [](const std::string& table) { return "INSERT INTO " + table + " (rowid, text) VALUES (?, ?)"; });
}

SQLResult<std::optional<std::int64_t>> writtenThrough(SQLiteConnection& db) {
  auto through = db.scalar("SELECT wordsWrittenThrough FROM store");
  if (!through) return std::unexpected(through.error());
  if (!*through || !(*through)->integer()) return std::nullopt;
  return *(*through)->integer();
}

SQLResult<void> defer(SQLiteConnection& db) {
  // Records deferred already stay so: a launch that ended before their rows were written left them.
  return db.run(
      "UPDATE store SET wordsWrittenThrough = (SELECT coalesce(max(id), 0) FROM turnRecords) WHERE "
      "wordsWrittenThrough IS NULL");
}

SQLResult<bool> deferred(SQLiteConnection& db) {
  auto through = writtenThrough(db);
  if (!through) return std::unexpected(through.error());
  return through->has_value();
}

SQLResult<bool> isDeferred(SQLiteConnection& db, std::int64_t record) {
  auto through = writtenThrough(db);
  if (!through) return std::unexpected(through.error());
  return *through && record > **through;
}

SQLResult<void> writeWordRecordsOfDeferred(SQLiteConnection& db) {
  auto through = writtenThrough(db);
  if (!through) return std::unexpected(through.error());
  if (!*through) return {};
  auto deferredRecords = db.rows(
      "SELECT turnRecords.id, records.startedAtMilliseconds FROM turnRecords LEFT JOIN records ON records.id = "
      "turnRecords.recordID WHERE turnRecords.id > ? ORDER BY turnRecords.id",
      {**through});
  if (!deferredRecords) return std::unexpected(deferredRecords.error());
  for (const auto& row : *deferredRecords) {
    const auto record = row[0].integer().value_or(0);
    const auto block = row[1].integer() ? TurnIndexKeys{}.block(*row[1].integer()) : TurnIndexKeys::Block{1, 0};
    auto text = textOf(db, record, block);
    if (!text) return std::unexpected(text.error());
    if (!*text || !(*text)->text()) continue;
    if (auto held = hold(db, record, SQLValue(), SQLValue(eachWordOnce(*(*text)->text()))); !held)
      return std::unexpected(held.error());
  }
  return writeWaiting(db);
}

SQLResult<bool> writeDeferred(SQLiteConnection& db, std::int64_t records) {
  auto through = writtenThrough(db);
  if (!through) return std::unexpected(through.error());
  if (!*through) return false;
  // The next records with their starts, which say where their lines lie; a record without a row
  // has loose lines only.
  auto next = db.rows(
      "SELECT turnRecords.id, records.startedAtMilliseconds FROM turnRecords LEFT JOIN records ON records.id = "
      "turnRecords.recordID WHERE turnRecords.id > ? ORDER BY turnRecords.id LIMIT ?",
      {**through, records});
  if (!next) return std::unexpected(next.error());
  std::vector<std::pair<std::int64_t, std::string>> texts;
  for (const auto& row : *next) {
    const auto record = row[0].integer().value_or(0);
    const auto block = row[1].integer() ? TurnIndexKeys{}.block(*row[1].integer()) : TurnIndexKeys::Block{1, 0};
    auto text = textOf(db, record, block);
    if (!text) return std::unexpected(text.error());
    if (*text && (*text)->text()) texts.emplace_back(record, *(*text)->text());
  }
  // Marked written first, so that a `wait` of theirs meanwhile takes both tables; the rows reach
  // `recordWords` in one statement.
  const auto last = next->empty() ? **through : next->back()[0].integer().value_or(**through);
  auto more = db.scalar("SELECT 1 FROM turnRecords WHERE id > ? LIMIT 1", {last});
  if (!more) return std::unexpected(more.error());
  if (auto marked =
          db.run("UPDATE store SET wordsWrittenThrough = ?", {more->has_value() ? SQLValue(last) : SQLValue()});
      !marked)
    return std::unexpected(marked.error());
  // Their rows of `wordRecords` were written as they were listed: `recordWords` alone is written now.
  for (auto& [record, text] : texts) {
    auto ahead = IndexTokens::wordsMadeAhead(text);
    if (auto waiting = hold(db, record, SQLValue(ahead ? std::move(*ahead) : std::move(text)), SQLValue()); !waiting)
      return std::unexpected(waiting.error());
  }
  if (auto written = writeWaiting(db); !written) return std::unexpected(written.error());
  return more->has_value();
}

}  // namespace tallowmere::RecordWords
