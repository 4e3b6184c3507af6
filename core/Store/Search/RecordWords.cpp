#include "core/Store/Search/RecordWords.hpp"

namespace tallowmere::RecordWords {

namespace {

// The record's lines and their text, one line after another, each as `fillStatement` gives it.
// Removing a row needs its words only, not the lines' order.
constexpr std::string_view linesOf =
    "SELECT count(*), group_concat(text, char(10)) FROM (SELECT replace(lineText(words), char(10), ' ') AS text FROM "
    "turns WHERE id BETWEEN ?1 AND ?2 AND recordRef = ?3 UNION ALL SELECT replace(lineText(words), char(10), ' ') "
    "FROM turns WHERE id >= 0 AND recordRef = ?3)";

// Hands the record's text to `sql` (a write with the record and its text), when it has lines.
SQLResult<void> withText(SQLiteConnection& db, std::string_view sql, std::int64_t record,
                         const TurnIndexKeys::Block& block) {
  auto rows = db.rows(linesOf, {block.first, block.last, record});
  if (!rows) return std::unexpected(rows.error());
  if (rows->empty() || (*rows)[0][0].integer().value_or(0) == 0) return {};
  return db.run(sql, {record, (*rows)[0][1]});
}

}  // namespace

// A line break inside a line separates words as a space does: as a space it leaves the line one
// line of the row.
const std::string fillStatement =
    "INSERT INTO recordWords (rowid, text) SELECT recordRef, group_concat(replace(lineText(words), char(10), ' '), "
    "char(10)) FROM turns GROUP BY recordRef ORDER BY recordRef";

SQLResult<void> forget(SQLiteConnection& db, std::int64_t record, const TurnIndexKeys::Block& block) {
  return withText(db, "INSERT INTO recordWords (recordWords, rowid, text) VALUES ('delete', ?, ?)", record, block);
}

SQLResult<void> keep(SQLiteConnection& db, std::int64_t record, const TurnIndexKeys::Block& block) {
  return withText(db, "INSERT INTO recordWords (rowid, text) VALUES (?, ?)", record, block);
}

}  // namespace tallowmere::RecordWords
