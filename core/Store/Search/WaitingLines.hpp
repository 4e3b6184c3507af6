#pragma once

#include <cstdint>
#include <optional>

#include "core/SQLite/SQLiteConnection.hpp"

namespace tallowmere {

// The lines of a first launch's batch on their way into `turns`, kept in the connection's memory
// until the batch writes them all in one statement. That one statement is the point: the
// full-text index keeps what each statement writing through the trigger on `turns` hands it as a
// segment of its own, and merging them was most of a first launch's work. Held in memory, the
// lines cost no table of their own to be written into and read back out of.
//
// `attach` gives the connection the table "waitingLines" (id, recordRef, start, speakerRef,
// words), which reads the held lines by rising id. A rolled-back transaction forgets them, as it
// would the rows of a table; the caller writes them before its transaction ends.
namespace WaitingLines {

// A line as `turns` keeps it, under its key.
struct Line {
  std::int64_t id = 0;
  SQLValue recordRef;
  SQLValue start;
  SQLValue speakerRef;
  SQLValue words;
};

[[nodiscard]] SQLResult<void> attach(SQLiteConnection& db);
// Holds the line until `write`. The connection must be attached.
[[nodiscard]] SQLResult<void> hold(SQLiteConnection& db, Line line);
// The lowest key held between `first` and `last`, if any is.
std::optional<std::int64_t> lowestHeldIn(SQLiteConnection& db, std::int64_t first, std::int64_t last);
// Writes every held line into `turns` and the lines' index `turnIndex` (as the trigger on `turns`
// would), by rising key, one statement each, and forgets them.
[[nodiscard]] SQLResult<void> write(SQLiteConnection& db);
// Forgets every held line (the transaction they were meant for was rolled back).
void forget(sqlite3* db);
// Hands back the room the held lines took: each batch's lines reuse the last one's, about 20 MB
// for a batch of 256 records, which a run that writes a whole library no longer needs once it ends.
void releaseRoom(SQLiteConnection& db);

}  // namespace WaitingLines
}  // namespace tallowmere
