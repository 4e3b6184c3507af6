#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Store/Search/RecordWordsRow.hpp"
#include "core/Store/Search/TurnIndexKeys.hpp"

namespace tallowmere {

// Which records say which words: the tables `recordWords` and `wordRecords`, one row per record
// with lines in `turns`, its rowid the record's number in `turnRecords`, holding the text of every
// line of the record, one per line break. `recordWords` keeps each word at its line's place
// (`IndexTokens`' "recordLines"): a word said in every line of every record is found there from
// one entry per record, where the line index holds one per line, and words said on one line are
// told from words on two. `wordRecords` keeps no places at all, only which records say a word:
// one word's records are read from a few bytes each, not from every line that says it. It is
// handed each word of the record once, the same words whether written or removed.
//
// The tables keep no content, and FTS5 removes a row of such a table only when handed the words
// the row was given. So a row always holds exactly the record's lines as `turns` has them: a
// writer that changes a record's lines first `forget`s the rows (their words read from the lines
// as they still are) and then `keep`s them again from the lines as they now are. A record's lines
// are those in its block of keys (`TurnIndexKeys`) and any loose ones. All calls run inside the
// caller's transaction.
namespace RecordWords {

// Removes the record's rows, if the record has lines.
[[nodiscard]] SQLResult<void> forget(SQLiteConnection& db, std::int64_t record, const TurnIndexKeys::Block& block);
// Writes the record's rows, if the record has lines.
[[nodiscard]] SQLResult<void> keep(SQLiteConnection& db, std::int64_t record, const TurnIndexKeys::Block& block);

// A record's rows can also wait, for a record whose lines wait too (TurnIndexKeys'
// `leavesNewLinesWaiting`), given the text of its lines (`textOfLines`); `writeWaiting` writes
// every waiting row, each table in one statement.
[[nodiscard]] SQLResult<void> wait(SQLiteConnection& db, std::int64_t record, const std::string& text);
[[nodiscard]] SQLResult<void> wait(SQLiteConnection& db, std::int64_t record, const Row& row);
[[nodiscard]] SQLResult<void> writeWaiting(SQLiteConnection& db);

// A row's text from its lines' texts, as the rows are written from `turns`: one line after
// another, a line break inside a line made a space.
std::string textOfLines(const std::vector<std::string_view>& lines);
// The words of a row's text each once, in the order first said: what `wordRecords` is handed, as
// it keeps which records say a word and nothing of how often or where.
std::string eachWordOnce(std::string_view text);

// A library adopted whole is listed with its rows of `wordRecords` and its rows of `recordWords`
// are written after (`store.wordsWrittenThrough`): `defer` leaves every record numbered from then
// on without a row of `recordWords`, `forget`, `keep` and `wait` write or remove such a record's
// row of `wordRecords` alone, and `writeDeferred` writes the rows of `recordWords` of the next
// `records` of them from their lines as they then are, answering whether any are left. Meanwhile
// `wordRecords` answers for every record, and a search asks the lines what only `recordWords`
// could tell of the records without its rows (`deferred`).
[[nodiscard]] SQLResult<void> defer(SQLiteConnection& db);
[[nodiscard]] SQLResult<bool> deferred(SQLiteConnection& db);
// The highest record number whose rows are written while some are deferred (the rest are numbered
// after it); none when every record has its rows.
[[nodiscard]] SQLResult<std::optional<std::int64_t>> writtenThrough(SQLiteConnection& db);
[[nodiscard]] SQLResult<bool> isDeferred(SQLiteConnection& db, std::int64_t record);
[[nodiscard]] SQLResult<bool> writeDeferred(SQLiteConnection& db, std::int64_t records);
// Writes the rows of `wordRecords` of the deferred records from their lines: a store whose listing
// left both tables' rows to the steps after it gets them before anything reads `wordRecords`.
[[nodiscard]] SQLResult<void> writeWordRecordsOfDeferred(SQLiteConnection& db);

// The statement that fills `table`, empty and made like `recordWords`, with a row for every record
// that has lines, from `turns`.
std::string fillStatement(std::string_view table);
// Fills both empty tables, in that order, and marks every record's rows written.
const std::vector<std::string>& fillStatements();

}  // namespace RecordWords
}  // namespace tallowmere
