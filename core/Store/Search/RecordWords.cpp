#include "core/Store/Search/RecordWords.hpp"

namespace tallowmere::RecordWords {

namespace {

constexpr std::string_view tables[] = {"recordWords", "wordRecords"};

// The record's lines and their text, one line after another, each as `fillStatement` gives it.
// Removing a row needs its words only, not the lines' order.
constexpr std::string_view linesOf =
    "SELECT count(*), group_concat(text, char(10)) FROM (SELECT replace(lineText(words), char(10), ' ') AS text FROM "
    "turns WHERE id BETWEEN ?1 AND ?2 AND recordRef = ?3 UNION ALL SELECT replace(lineText(words), char(10), ' ') "
    "FROM turns WHERE id >= 0 AND recordRef = ?3)";

// Hands the record's text, read once, to `write` for each table (the record and its text bound),
// when it has lines.
template <typename Write>
SQLResult<void> withText(SQLiteConnection& db, std::int64_t record, const TurnIndexKeys::Block& block, Write&& write) {
  auto rows = db.rows(linesOf, {block.first, block.last, record});
  if (!rows) return std::unexpected(rows.error());
  if (rows->empty() || (*rows)[0][0].integer().value_or(0) == 0) return {};
  for (const auto table : tables)
    if (auto done = db.run(write(std::string(table)), {record, (*rows)[0][1]}); !done) return done;
  return {};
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
  static const std::vector<std::string> all{fillStatement(tables[0]), fillStatement(tables[1])};
  return all;
}

SQLResult<void> forget(SQLiteConnection& db, std::int64_t record, const TurnIndexKeys::Block& block) {
  return withText(db, record, block, [](const std::string& table) {
    return "INSERT INTO " + table + " (" + table + ", rowid, text) VALUES ('delete', ?, ?)";
  });
}

SQLResult<void> keep(SQLiteConnection& db, std::int64_t record, const TurnIndexKeys::Block& block) {
  return withText(db, record, block,
                  [](const std::string& table) { return "INSERT INTO " + table + " (rowid, text) VALUES (?, ?)"; });
}

}  // namespace tallowmere::RecordWords
