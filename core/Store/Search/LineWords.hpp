#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.hpp"
#include "core/SQLite/SQLiteConnection.hpp"

namespace tallowmere {

// How the store keeps the words of a transcript's lines: each line's text, split at every space,
// as the numbers of its pieces in the table `turnWords` (each piece kept once), written one after
// the other as variable-length integers. A line of a dozen words takes about fifteen bytes
// instead of seventy, and joining the pieces with single spaces gives back the text exactly,
// whatever it holds (runs of spaces give empty pieces).
//
// `attach` gives a connection the SQL function `lineText(words)`, the text again (what the
// full-text index is handed, by the triggers on `turns`), and the tokenizer of which records say
// which words (`IndexTokens::attach`); `words` makes the numbers of a text,
// adding new pieces to `turnWords`. Each connection keeps the pieces it has met in memory; a
// rolled-back transaction forgets them, since the numbers it gave may be given again to other
// pieces.
namespace LineWords {

[[nodiscard]] SQLResult<void> attach(SQLiteConnection& db);
// The numbers of `text`, as `turns.words` keeps them. The connection must be attached.
[[nodiscard]] SQLResult<base::Bytes> words(SQLiteConnection& db, std::string_view text);

// The numbers as they are written, and read back; nothing when the bytes are cut short.
base::Bytes packed(const std::vector<std::int64_t>& numbers);
std::optional<std::vector<std::int64_t>> unpacked(const std::uint8_t* bytes, std::size_t size);

// The pieces of a text, split at every space (n spaces give n + 1 pieces).
std::vector<std::string_view> pieces(std::string_view text);

}  // namespace LineWords
}  // namespace tallowmere
