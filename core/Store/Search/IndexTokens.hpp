#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/SQLite/SQLiteConnection.hpp"

namespace tallowmere {

// The words the store's full-text tables make of a text, as they keep them: asked of the very
// tokenizer the tables are made with (SQLite's "unicode61", diacritics removed), so that a search
// can name the words one by one where a table keeps no places to match a phrase by.
namespace IndexTokens {

// The tokens of `text` in order, folded as the tables fold them; SQLite's result code when the
// tokenizer cannot be reached.
[[nodiscard]] SQLResult<std::vector<std::string>> of(SQLiteConnection& db, std::string_view text);

}  // namespace IndexTokens
}  // namespace tallowmere
