/*
 * Gives entries of the `turns` table a rowid computed from their record's start time, so that
 * position carries order. A start maps to a block of linesPerMoment keys below zero, filled from
 * its top key down. Walking rowids downwards thus meets later starts first, and the lines of one
 * `add` by rising start. Rowids from zero up are loose entries, which keyLooseEntries moves into
 * blocks through `add`. Records with equal starts share a block, so `remove` and `move` also match
 * the recordID. Rows are deleted before they are written again, so callers need a transaction
 * around these calls.
 */
#include "core/Store/TurnIndexKeys.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <string>

#include "core/Store/StoredValues.hpp"

namespace tallowmere {

namespace {

// The starts the keys reach, in milliseconds since 1970: 1900 to 2109. Shifting every start down
// by 2^42 before scaling keeps all keys below zero and clear of loose entries.
constexpr std::int64_t earliestStart = -(std::int64_t{1} << 41);
constexpr std::int64_t latestStart = (std::int64_t{1} << 42) - 1;
constexpr std::int64_t startShift = std::int64_t{1} << 42;

// The key goes into `id`, and the other statements look for it as rowid.
constexpr std::string_view insertKeyed =
    "INSERT INTO turns (id, recordID, start, speaker, text) VALUES (?, ?, ?, ?, ?)";

IndexTurn turnOf(const SQLRow& row, std::size_t from) {
  auto textAt = [&](std::size_t i) { return row[i].text() ? *row[i].text() : std::string(); };
  return {row[from].real().value_or(0), textAt(from + 1), textAt(from + 2)};
}

SQLResult<void> insert(SQLiteConnection& db, std::int64_t rowid, const SQLValue& recordID, const IndexTurn& turn) {
  return db.run(insertKeyed, {rowid, recordID, turn.start, turn.speaker, turn.text});
}

// How many rowids at the top of the block are taken: down to its lowest entry.
SQLResult<std::int64_t> linesUsed(SQLiteConnection& db, const TurnIndexKeys::Block& block) {
  auto lowest = db.scalar("SELECT rowid FROM turns WHERE rowid BETWEEN ? AND ? ORDER BY rowid LIMIT 1",
                          {block.first, block.last});
  if (!lowest) return std::unexpected(lowest.error());
  if (!*lowest) return 0;
  // Gaps count as taken: with the block ending at -1 and entries at -1 and -4 this gives 4, though
  // two rows are stored.
  return block.last - (*lowest)->integer().value_or(block.last) + 1;
}

// Closes the gaps replaced entries left: the block's entries again fill it from the top, in order.
SQLResult<void> pack(SQLiteConnection& db, const TurnIndexKeys::Block& block) {
  auto rows =
      db.rows("SELECT recordID, start, speaker, text FROM turns WHERE rowid BETWEEN ? AND ? ORDER BY rowid DESC",
              {block.first, block.last});
  if (!rows) return std::unexpected(rows.error());
  if (auto done = db.run("DELETE FROM turns WHERE rowid BETWEEN ? AND ?", {block.first, block.last}); !done)
    return done;
  // Written from the lowest key up, as `add` writes.
  std::int64_t key = block.last - static_cast<std::int64_t>(rows->size()) + 1;
  for (auto row = rows->rbegin(); row != rows->rend(); ++row)
    if (auto done = insert(db, key++, (*row)[0], turnOf(*row, 1)); !done) return done;
  return {};
}

}  // namespace

TurnIndexKeys::Block TurnIndexKeys::block(std::int64_t startedAtMilliseconds) const {
  // Starts out of range share the first or the last block. At latestStart the shift gives -1, so
  // `first` is -linesPerMoment and the last key is -1, the highest handed out.
  const auto start = std::clamp(startedAtMilliseconds, earliestStart, latestStart);
  const auto first = (start - startShift) * linesPerMoment;
  return {first, first + linesPerMoment - 1};
}

// An empty optional means that no such record exists. A stored start that is no integer reads as
// 0.
SQLResult<std::optional<std::int64_t>> TurnIndexKeys::startOf(SQLiteConnection& db, const base::UUID& recordID) {
  auto rows = db.rows("SELECT startedAtMilliseconds FROM records WHERE id = ?", {stored::id(recordID)});
  if (!rows) return std::unexpected(rows.error());
  if (rows->empty()) return std::nullopt;
  return rows->front()[0].integer().value_or(0);
}

SQLResult<void> TurnIndexKeys::add(SQLiteConnection& db, const base::UUID& recordID,
                                   std::int64_t startedAtMilliseconds, const std::vector<IndexTurn>& entries) const {
  if (entries.empty()) return {};
  const auto lines = static_cast<std::int64_t>(entries.size());
  const auto into = block(startedAtMilliseconds);
  auto used = linesUsed(db, into);
  // Packing rewrites the whole block, other records' entries included, so it waits until the new
  // lines would not fit. If they still do not, SQLITE_FULL is returned before any of them is
  // written.
  if (used && *used + lines > linesPerMoment) {
    if (auto packed = pack(db, into); !packed) return packed;
    used = linesUsed(db, into);
  }
  if (!used) return std::unexpected(used.error());
  if (*used + lines > linesPerMoment) return std::unexpected(SQLiteFailure{SQLITE_FULL});

  // Lines by start: equal starts keep the order they were given in.
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0);
  std::ranges::stable_sort(order, {}, [&](std::size_t i) { return entries[i].start; });
  // The first line takes the highest key. Written from the lowest key up: rows added in rising
  // order fill the table's pages, where falling keys leave every page half empty.
  const auto id = stored::id(recordID);
  // With the block ending at -1, two keys used and three lines to add, writing starts at -5 and
  // ends at -3, right below the taken keys.
  std::int64_t key = into.last - *used - lines + 1;
  for (auto i = order.rbegin(); i != order.rend(); ++i)
    if (auto done = insert(db, key++, id, entries[*i]); !done) return done;
  return {};
}

SQLResult<void> TurnIndexKeys::remove(SQLiteConnection& db, const base::UUID& recordID,
                                      std::int64_t startedAtMilliseconds) const {
  const auto from = block(startedAtMilliseconds);
  return db.run("DELETE FROM turns WHERE rowid BETWEEN ? AND ? AND recordID = ?",
                {from.first, from.last, stored::id(recordID)});
}

SQLResult<void> TurnIndexKeys::move(SQLiteConnection& db, const base::UUID& recordID, std::int64_t fromMilliseconds,
                                    std::int64_t toMilliseconds) const {
  const auto from = block(fromMilliseconds);
  // Blocks are compared, not times: two starts beyond the same end of the range share a block and
  // need no move.
  if (from == block(toMilliseconds)) return {};
  // Highest key first gives the lines in reading order, which the stable sort in `add` then keeps
  // for equal starts.
  auto rows =
      db.rows("SELECT start, speaker, text FROM turns WHERE rowid BETWEEN ? AND ? AND recordID = ? ORDER BY rowid DESC",
              {from.first, from.last, stored::id(recordID)});
  if (!rows) return std::unexpected(rows.error());
  if (rows->empty()) return {};
  std::vector<IndexTurn> entries;
  entries.reserve(rows->size());
  for (const auto& row : *rows) entries.push_back(turnOf(row, 0));
  if (auto done = remove(db, recordID, fromMilliseconds); !done) return done;
  return add(db, recordID, toMilliseconds, entries);
}

SQLResult<std::int64_t> TurnIndexKeys::keyLooseEntries(SQLiteConnection& db) const {
  auto highest = db.scalar("SELECT rowid FROM turns ORDER BY rowid DESC LIMIT 1");
  if (!highest) return std::unexpected(highest.error());
  // If the highest rowid is below zero nothing is loose, and the entries need not be read.
  if (!*highest || (*highest)->integer().value_or(-1) < 0) return 0;

  auto rows = db.rows("SELECT recordID, start, speaker, text FROM turns WHERE rowid >= 0 ORDER BY rowid");
  if (!rows) return std::unexpected(rows.error());
  std::vector<std::string> records;  // in the order their first entry was written
  std::map<std::string, std::vector<IndexTurn>> entries;
  for (const auto& row : *rows) {
    const auto recordID = row[0].text() ? *row[0].text() : std::string();
    auto [at, isNew] = entries.try_emplace(recordID);
    if (isNew) records.push_back(recordID);
    at->second.push_back(turnOf(row, 1));
  }
  if (auto done = db.run("DELETE FROM turns WHERE rowid >= 0"); !done) return std::unexpected(done.error());

  std::int64_t keyed = 0;
  for (const auto& text : records) {
    const auto id = base::UUID::fromText(text);
    // Entries whose record ID does not parse, or whose record is gone, were deleted above and are
    // neither written back nor counted.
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
