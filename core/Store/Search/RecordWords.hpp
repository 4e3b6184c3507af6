#pragma once

#include <cstdint>
#include <string>

#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Store/Search/TurnIndexKeys.hpp"

namespace tallowmere {

// Which records say which words: the table `recordWords`, one row per record with lines in
// `turns`, its rowid the record's number in `turnRecords`, holding the text of every line of the
// record, one per line break, each word at its line's place (`IndexTokens`' "recordLines"). A
// word said in every line of every record is found there from one entry per record, where the
// line index holds one per line, and words said on one line are told from words on two.
//
// The table keeps no content, and FTS5 removes a row of such a table only when handed the words
// the row was given. So the row always holds exactly the record's lines as `turns` has them: a
// writer that changes a record's lines first `forget`s the row (its words read from the lines as
// they still are) and then `keep`s it again from the lines as they now are. A record's lines are
// those in its block of keys (`TurnIndexKeys`) and any loose ones. All calls run inside the
// caller's transaction.
namespace RecordWords {

// Removes the record's row, if the record has lines.
[[nodiscard]] SQLResult<void> forget(SQLiteConnection& db, std::int64_t record, const TurnIndexKeys::Block& block);
// Writes the record's row, if the record has lines.
[[nodiscard]] SQLResult<void> keep(SQLiteConnection& db, std::int64_t record, const TurnIndexKeys::Block& block);

// Fills the empty table with a row for every record that has lines, from `turns`.
extern const std::string fillStatement;

}  // namespace RecordWords
}  // namespace tallowmere
