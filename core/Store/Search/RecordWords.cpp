#include "core/Store/Search/RecordWords.hpp"

#include <algorithm>
#include <optional>
#include <unordered_set>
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

// Hands the record's text to `write` for each table (the record and its text bound), when it has
// lines.
template <typename Write>
SQLResult<void> withText(SQLiteConnection& db, std::int64_t record, const TurnIndexKeys::Block& block, Write&& write) {
  auto text = textOf(db, record, block);
  if (!text) return std::unexpected(text.error());
  if (!*text) return {};
  for (const auto table : tables)
    if (auto done = db.run(write(std::string(table)), {record, textFor(table, **text)}); !done) return done;
  return {};
}

// Rows on their way into both tables, written there in one statement each (see writeWaiting).
const std::string createWaitingTexts =
    "CREATE TEMP TABLE IF NOT EXISTS waitingTexts (id INTEGER PRIMARY KEY, text TEXT, words TEXT)";

}  // namespace

// A line break inside a line separates words as a space does: as a space it leaves the line one
// line of the row.
std::string fillStatement(std::string_view table) {
  return "INSERT INTO " + std::string(table) +
         " (rowid, text) SELECT recordRef, group_concat(replace(lineText(words), char(10), ' '), char(10)) FROM "
         "turns GROUP BY recordRef ORDER BY recordRef";
}

const std::vector<std::string>& fillStatements() {
  static const std::vector<std::string> all{fillStatement(tables[0]), fillStatement(tables[1])};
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

std::string eachWordOnce(std::string_view text) {
  std::unordered_set<std::string_view> seen;
  std::string words;
  std::size_t from = 0;
  while (from <= text.size()) {
    // A plain walk: find_first_of asks the two separators of every letter.
    auto end = from;
    while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
    const auto piece = text.substr(from, end - from);
    if (!piece.empty() && seen.insert(piece).second) {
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

Row rowOf(const std::vector<std::string_view>& lines) {
  auto text = textOfLines(lines);
  auto words = eachWordOnce(text);
  // With their words made here, the tables need not read the texts again; as texts they read the same.
  auto textAhead = IndexTokens::wordsMadeAhead(text);
  auto wordsAhead = textAhead ? IndexTokens::wordsMadeAhead(words) : std::nullopt;
  if (!wordsAhead) return {std::move(text), std::move(words)};
  return {std::move(*textAhead), std::move(*wordsAhead)};
}

SQLResult<void> wait(SQLiteConnection& db, std::int64_t record, const Row& row) {
  if (auto made = db.execute(createWaitingTexts); !made) return made;
  return db.run("INSERT INTO temp.waitingTexts (id, text, words) VALUES (?, ?, ?)",
                {record, SQLValue(row.text), SQLValue(row.words)});
}

SQLResult<void> writeWaiting(SQLiteConnection& db) {
  if (auto made = db.execute(createWaitingTexts); !made) return made;
  for (const auto& [table, column] : {std::pair(tables[0], "text"), std::pair(tables[1], "words")})
    if (auto done = db.run("INSERT INTO " + std::string(table) + " (rowid, text) SELECT id, " + column +
                           " FROM temp.waitingTexts ORDER BY id");
        !done)
      return done;
  return db.run("DELETE FROM temp.waitingTexts");
}

SQLResult<void> keep(SQLiteConnection& db, std::int64_t record, const TurnIndexKeys::Block& block) {
  return withText(db, record, block,
                  [](const std::string& table) { return "INSERT INTO " + table + " (rowid, text) VALUES (?, ?)"; });
}

}  // namespace tallowmere::RecordWords
