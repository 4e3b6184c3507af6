#include "core/Store/Search/LineWords.hpp"

#include <sqlite3.h>

#include <functional>
#include <string_view>
#include <unordered_map>

#include "core/Store/Search/ConnectionData.hpp"
#include "core/Store/Search/IndexTokens.hpp"
#include "core/Store/Search/WaitingLines.hpp"

namespace tallowmere::LineWords {

namespace {

// Looked up by the piece as it lies in the line, without a copy of it.
struct PieceHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view piece) const { return std::hash<std::string_view>{}(piece); }
};

// The pieces one connection has met, by text and by number.
struct Pieces {
  sqlite3* db = nullptr;  // the connection they belong to
  bool loaded = false;
  std::unordered_map<std::string, std::int64_t, PieceHash, std::equal_to<>> numbers;
  std::vector<std::optional<std::string>> texts;  // at each number
  std::string lineBuffer;                         // lineText's text, made again for each line

  void clear() {
    loaded = false;
    numbers.clear();
    texts.clear();
  }
  void keep(std::int64_t number, std::string text) {
    if (number < 0) return;
    if (texts.size() <= static_cast<std::size_t>(number)) texts.resize(static_cast<std::size_t>(number) + 1);
    texts[static_cast<std::size_t>(number)] = text;
    numbers.insert_or_assign(std::move(text), number);
  }
  const std::string* text(std::int64_t number) const {
    if (number < 0 || static_cast<std::size_t>(number) >= texts.size()) return nullptr;
    const auto& found = texts[static_cast<std::size_t>(number)];
    return found ? &*found : nullptr;
  }
  // Every piece of the table; SQLite's result code when it cannot be read.
  int load(sqlite3* db) {
    clear();
    sqlite3_stmt* statement = nullptr;
    int status = sqlite3_prepare_v2(db, "SELECT id, word FROM turnWords", -1, &statement, nullptr);
    while (status == SQLITE_OK && (status = sqlite3_step(statement)) == SQLITE_ROW) {
      const auto* word = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
      keep(sqlite3_column_int64(statement, 0),
           std::string(word ? word : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, 1))));
      status = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    if (status != SQLITE_DONE) return status == SQLITE_OK ? SQLITE_ERROR : status;
    loaded = true;
    return SQLITE_OK;
  }
};

// Appends a number as `packed` writes it: seven bits a byte, lowest first.
void appendPacked(base::Bytes& bytes, std::int64_t number) {
  auto rest = static_cast<std::uint64_t>(number);
  while (rest >= 0x80) {
    bytes.push_back(static_cast<std::uint8_t>(rest | 0x80));
    rest >>= 7;
  }
  bytes.push_back(static_cast<std::uint8_t>(rest));
}

// The pieces of each attached connection: the SQL function finds its own through its user data,
// `words` (called with the connection) through this list.
using AttachedPieces = ConnectionData<Pieces>;

// Calls `each` with every number of packed bytes in order; false when the last is cut short.
template <typename Each>
bool eachPacked(const std::uint8_t* bytes, std::size_t size, Each&& each) {
  std::uint64_t number = 0;
  int shift = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (shift > 63) return false;
    number |= static_cast<std::uint64_t>(bytes[i] & 0x7f) << shift;
    if (bytes[i] & 0x80) {
      shift += 7;
      continue;
    }
    if (!each(static_cast<std::int64_t>(number))) return true;
    number = 0;
    shift = 0;
  }
  return shift == 0;
}

// lineText(words): the text of a line's numbers; an error when a number names no piece. Every
// line of a first launch goes through here on its way into the index: the text is made in the
// connection's own buffer, without a list of the numbers or a string of its own each time.
void lineText(sqlite3_context* context, int, sqlite3_value** arguments) {
  auto* pieces = static_cast<Pieces*>(sqlite3_user_data(context));
  if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) return sqlite3_result_null(context);
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_value_blob(arguments[0]));
  sqlite3* db = sqlite3_context_db_handle(context);
  auto& text = pieces->lineBuffer;
  text.clear();
  int status = SQLITE_OK;
  bool first = true;
  const bool whole =
      eachPacked(bytes, static_cast<std::size_t>(sqlite3_value_bytes(arguments[0])), [&](std::int64_t number) {
        const std::string* piece = pieces->loaded ? pieces->text(number) : nullptr;
        // Not met yet: another connection may have added it since the list was read.
        if (!piece) {
          if ((status = pieces->load(db)) != SQLITE_OK) return false;
          piece = pieces->text(number);
        }
        if (!piece) {
          status = SQLITE_CORRUPT;
          return false;
        }
        if (!first) text += ' ';
        first = false;
        text += *piece;
        return true;
      });
  if (!whole) return sqlite3_result_error_code(context, SQLITE_CORRUPT);
  if (status != SQLITE_OK) return sqlite3_result_error_code(context, status);
  sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

SQLResult<void> attach(SQLiteConnection& db) {
  auto* pieces = new Pieces;
  pieces->db = db.handle();
  AttachedPieces::keep(db.handle(), pieces);
  // SQLite deletes the pieces when the connection closes, and also when the function cannot be made.
  const int status = sqlite3_create_function_v2(db.handle(), "lineText", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, pieces,
                                                lineText, nullptr, nullptr, AttachedPieces::release);
  if (status != SQLITE_OK) return std::unexpected(SQLiteFailure{status});
  // The lines a batch held for `turns` go with the transaction they were meant for.
  sqlite3_rollback_hook(
      db.handle(),
      [](void* kept) {
        auto* rolledBack = static_cast<Pieces*>(kept);
        rolledBack->clear();
        WaitingLines::forget(rolledBack->db);
      },
      pieces);
  if (auto held = WaitingLines::attach(db); !held) return held;
  // Which records say which words is written through the index's own tokenizer.
  return IndexTokens::attach(db);
}

SQLResult<base::Bytes> words(SQLiteConnection& db, std::string_view text) {
  Pieces* kept = AttachedPieces::of(db.handle());
  if (!kept) return std::unexpected(SQLiteFailure{SQLITE_MISUSE});
  if (!kept->loaded)
    if (int status = kept->load(db.handle()); status != SQLITE_OK) return std::unexpected(SQLiteFailure{status});
  // Packed as each piece is found: a first launch numbers every line of the library here.
  base::Bytes bytes;
  bytes.reserve(text.size() / 3 + 2);
  for (std::size_t from = 0;;) {
    const auto space = text.find(' ', from);
    const auto piece = text.substr(from, space == std::string_view::npos ? std::string_view::npos : space - from);
    auto found = kept->numbers.find(piece);
    if (found != kept->numbers.end()) {
      appendPacked(bytes, found->second);
    } else {
      if (auto added = db.run("INSERT INTO turnWords (word) VALUES (?)", {SQLValue(piece)}); !added)
        return std::unexpected(added.error());
      const auto number = sqlite3_last_insert_rowid(db.handle());
      kept->keep(number, std::string(piece));
      appendPacked(bytes, number);
    }
    if (space == std::string_view::npos) return bytes;
    from = space + 1;
  }
}

base::Bytes packed(const std::vector<std::int64_t>& numbers) {
  base::Bytes bytes;
  bytes.reserve(numbers.size() * 2);
  for (const auto number : numbers) appendPacked(bytes, number);
  return bytes;
}

std::optional<std::vector<std::int64_t>> unpacked(const std::uint8_t* bytes, std::size_t size) {
  std::vector<std::int64_t> numbers;
  std::uint64_t number = 0;
  int shift = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (shift > 63) return std::nullopt;
    number |= static_cast<std::uint64_t>(bytes[i] & 0x7f) << shift;
    if (bytes[i] & 0x80) {
      shift += 7;
      continue;
    }
    numbers.push_back(static_cast<std::int64_t>(number));
    number = 0;
    shift = 0;
  }
  if (shift != 0) return std::nullopt;  // the last number is cut short
  return numbers;
}

std::vector<std::string_view> pieces(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  for (std::size_t space = text.find(' '); space != std::string_view::npos; space = text.find(' ', from)) {
    out.push_back(text.substr(from, space - from));
    from = space + 1;
  }
  out.push_back(text.substr(from));
  return out;
}

}  // namespace tallowmere::LineWords
