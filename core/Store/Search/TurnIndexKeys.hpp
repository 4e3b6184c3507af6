#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "base/UUID.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Store/Search/IndexTurn.hpp"
#include "core/Store/Search/RecordWordsRow.hpp"

namespace tallowmere {

// Where each entry of the full-text index sits. An entry's rowid orders the whole index the way
// search answers: recordings by their start, latest first, then each recording's lines by start.
// So a search walks the matches by descending rowid and stops at its limit instead of sorting
// every match first.
//
// Every start millisecond owns a block of `linesPerMoment` rowids, all negative; a recording's
// entries fill a run of its block from the top down, one after another for recordings that began
// in the same millisecond. Rowids of zero and above are entries written before keys existed
// ("loose" entries); opening the store gives them keys.
//
// Invariants kept by every writer: a recording's entries lie in the block of its row's
// `startedAtMilliseconds`, and its row of `recordWords` holds exactly its entries (RecordWords).
// All calls run inside the caller's transaction.
struct TurnIndexKeys {
  static constexpr std::int64_t standardLinesPerMoment = std::int64_t{1} << 20;
  std::int64_t linesPerMoment = standardLinesPerMoment;  // at most the standard
  // Whether `add` leaves the lines of a record that has none yet waiting, to be written with those
  // of other such records by `writeWaiting`: each statement that writes a full-text table makes
  // it keep what it was given as a segment of its own, and merging the segments of one record
  // after another was most of a first launch's work. Nothing else may read the waiting records'
  // lines until they are written; the caller writes them before its transaction ends.
  bool leavesNewLinesWaiting = false;

  // The rowids of one start millisecond, first to last. Starts beyond the years the keys reach
  // (before 1900 or after 2109) share the block of the nearest start they do reach.
  struct Block {
    std::int64_t first = 0;
    std::int64_t last = 0;
    bool operator==(const Block&) const = default;
  };
  Block block(std::int64_t startedAtMilliseconds) const;
  // The start millisecond whose block holds the rowid; none for a loose entry's.
  std::optional<std::int64_t> momentOf(std::int64_t rowid) const;
  // Whether the start has a block of its own rather than one shared with the starts beyond it.
  static bool reaches(std::int64_t startedAtMilliseconds);

  // The record row's start, nullopt when the store has no row for it.
  [[nodiscard]] static SQLResult<std::optional<std::int64_t>> startOf(SQLiteConnection& db, const base::UUID& recordID);

  // Adds the record's entries below those already in its block, ordered by their start. A full
  // block is packed first (gaps left by replaced entries closed); when the lines still do not
  // fit, the answer is SQLITE_FULL and nothing is written.
  // `row`, when given, is `rowOf(entries)` made ahead.
  [[nodiscard]] SQLResult<void> add(SQLiteConnection& db, const base::UUID& recordID,
                                    std::int64_t startedAtMilliseconds, const std::vector<IndexTurn>& entries,
                                    const RecordWords::Row* row = nullptr) const;
  // The row of which records say which words that `add` leaves waiting for these lines (a start and
  // a text each): needs nothing of the store.
  template <typename Line>
  static RecordWords::Row rowOf(const std::vector<Line>& lines) {
    return RecordWords::rowOf(textsInRowOrder(lines));
  }
  // Its words alone, for a record whose row of `recordWords` is deferred (RecordWords::defer).
  template <typename Line>
  static RecordWords::Row wordsRowOf(const std::vector<Line>& lines) {
    return RecordWords::wordsRowOf(textsInRowOrder(lines));
  }
  // The lines' texts in the order a record's row holds them.
  template <typename Line>
  static std::vector<std::string_view> textsInRowOrder(const std::vector<Line>& lines) {
    const auto order = byStart(lines.size(), [&](std::size_t i) { return lines[i].start; });
    std::vector<std::string_view> texts;
    texts.reserve(order.size());
    // The first line takes the highest key, and the row reads the lines from the lowest.
    for (auto i = order.rbegin(); i != order.rend(); ++i) texts.push_back(lines[*i].text);
    return texts;
  }
  // The lines' places by start, equal starts in the order given.
  static std::vector<std::size_t> byStart(std::size_t count, const std::function<double(std::size_t)>& startOf);

  // Writes the lines `add` left waiting, and the rows of `recordWords` of their records, each table
  // in one statement.
  [[nodiscard]] static SQLResult<void> writeWaiting(SQLiteConnection& db);

  // Removes the record's entries.
  [[nodiscard]] SQLResult<void> remove(SQLiteConnection& db, const base::UUID& recordID,
                                       std::int64_t startedAtMilliseconds) const;

  // Moves the record's entries to the block of its new start.
  [[nodiscard]] SQLResult<void> move(SQLiteConnection& db, const base::UUID& recordID, std::int64_t fromMilliseconds,
                                     std::int64_t toMilliseconds) const;

  // Gives keys to loose entries, record by record in the order they were written; entries of a
  // record the store has no row for are dropped (nothing could find them, and a record made later
  // is indexed afresh). Answers how many entries were given keys.
  [[nodiscard]] SQLResult<std::int64_t> keyLooseEntries(SQLiteConnection& db) const;
};

}  // namespace tallowmere
