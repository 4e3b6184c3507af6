#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/SQLite/SQLiteConnection.hpp"

namespace tallowmere {

// The words the store's full-text tables make of a text, as they keep them: asked of the very
// tokenizer the tables are made with (SQLite's "unicode61", diacritics removed), so that a search
// can name the words one by one.
//
// `attach` gives a connection the tokenizer "recordLines", which reads a text of many lines, one
// per line break, through "unicode61" (handed its own arguments) and puts every word of a line at
// the same place, each line two places after the one before: a table made with it keeps, for
// each word of a row, the lines that say it, so "NEAR(a b, 0)" matches a row where one line says
// both (two places apart, the words of neighbouring lines never count as near). The places in
// between hold a word no text can make. Queries are read by "unicode61" as they are.
namespace IndexTokens {

[[nodiscard]] SQLResult<void> attach(SQLiteConnection& db);

// The tokens of `text` in order, folded as the tables fold them; SQLite's result code when the
// tokenizer cannot be reached.
[[nodiscard]] SQLResult<std::vector<std::string>> of(SQLiteConnection& db, std::string_view text);

// A text of many lines as "recordLines" reads it, its words already made: the same words at the
// same places, written as `madeAhead` and then the lines, one per line break, each line's words
// folded, each once and apart by single spaces. "recordLines" hands such a text on as it stands,
// so the store's thread does not read every word of a record again: the threads that read a
// first launch's documents make it. `madeAhead` is a byte no UTF-8 text holds, so no text a
// person or a transcript wrote reads as one. Made on any thread (each with its own tokenizer);
// nothing when this thread could not make one.
inline constexpr char madeAhead = '\xff';
std::optional<std::string> wordsMadeAhead(std::string_view text);

}  // namespace IndexTokens
}  // namespace tallowmere
