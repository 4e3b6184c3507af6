#include "core/Store/Search/IndexTokens.hpp"

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace tallowmere::IndexTokens {

namespace {

// FTS5 hands its programming interface out through a pointer bound to "SELECT fts5(?)".
fts5_api* interfaceOf(sqlite3* db) {
  fts5_api* api = nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK) return nullptr;
  sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
  (void)sqlite3_step(statement);
  sqlite3_finalize(statement);
  return api;
}

using TokenCallback = int (*)(void*, int, const char*, int, int, int);

// "unicode61" as a connection's FTS5 has it.
struct Words {
  fts5_tokenizer kind{};
  void* context = nullptr;
};

// One "recordLines" tokenizer, made for a table: "unicode61" with the table's arguments.
struct RecordLines {
  Words words;
  Fts5Tokenizer* inner = nullptr;
  std::vector<std::string> said = {};  // the words of the line being read, kept for the next line's
};

// The place no query reaches, between two lines: a control character is never part of a word.
constexpr char between[] = "\x01";

int createRecordLines(void* words, const char** arguments, int count, Fts5Tokenizer** made) {
  auto* lines = new RecordLines{*static_cast<Words*>(words)};
  const int status = lines->words.kind.xCreate(lines->words.context, arguments, count, &lines->inner);
  if (status != SQLITE_OK) {
    delete lines;
    return status;
  }
  *made = reinterpret_cast<Fts5Tokenizer*>(lines);
  return SQLITE_OK;
}

void deleteRecordLines(Fts5Tokenizer* made) {
  auto* lines = reinterpret_cast<RecordLines*>(made);
  lines->words.kind.xDelete(lines->inner);
  delete lines;
}

// The words of one line, handed on: the first takes the line's place, the rest the same one.
// A word the line said already is left out: the place says it once, and the index keeps the
// place once.
// `said` is the tokenizer's own list, emptied for each line: a record has hundreds of lines, and
// a list made for each cost more than the words' comparisons.
struct Line {
  void* context;
  TokenCallback token;
  int offset;  // the line's first byte in the whole text
  std::vector<std::string>& said;
  std::size_t count = 0;    // the words of this line in `said`
  std::uint64_t heard = 0;  // a bit for each word's length and letters: a clear bit means a new word
};

// Which bit of `Line::heard` a word sets.
std::uint64_t bitOf(std::string_view word) {
  if (word.empty()) return 1;
  const auto mixed =
      word.size() * 131 + static_cast<unsigned char>(word.front()) * 31 + static_cast<unsigned char>(word.back());
  return std::uint64_t{1} << (mixed % 64);
}

int wordOfLine(void* line, int, const char* token, int length, int start, int end) {
  auto* at = static_cast<Line*>(line);
  const std::string_view word(token, static_cast<std::size_t>(length));
  // Most words of a line are new to it, and their bit tells so without comparing them.
  const auto bit = bitOf(word);
  if (at->heard & bit) {
    for (std::size_t i = 0; i < at->count; ++i)
      if (at->said[i] == word) return SQLITE_OK;
  }
  at->heard |= bit;
  const int flags = at->count == 0 ? 0 : FTS5_TOKEN_COLOCATED;
  if (at->count < at->said.size())
    at->said[at->count].assign(word);
  else
    at->said.emplace_back(word);
  ++at->count;
  return at->token(at->context, flags, token, length, start + at->offset, end + at->offset);
}

int tokenizeRecordLines(Fts5Tokenizer* made, void* context, int flags, const char* text, int length,
                        TokenCallback token) {
  auto* lines = reinterpret_cast<RecordLines*>(made);
  if (flags & FTS5_TOKENIZE_QUERY)
    return lines->words.kind.xTokenize(lines->inner, context, flags, text, length, token);
  for (int from = 0;;) {
    const auto* lineBreak =
        static_cast<const char*>(std::memchr(text + from, '\n', static_cast<std::size_t>(length - from)));
    const int end = lineBreak ? static_cast<int>(lineBreak - text) : length;
    if (from > 0)
      if (int status = token(context, 0, between, 1, from, from); status != SQLITE_OK) return status;
    Line line{context, token, from, lines->said};
    if (int status = lines->words.kind.xTokenize(lines->inner, &line, flags, text + from, end - from, wordOfLine);
        status != SQLITE_OK)
      return status;
    if (!lineBreak) return SQLITE_OK;
    from = end + 1;
  }
}

int keepToken(void* into, int, const char* token, int length, int, int) {
  static_cast<std::vector<std::string>*>(into)->emplace_back(token, static_cast<std::size_t>(length));
  return SQLITE_OK;
}

}  // namespace

SQLResult<void> attach(SQLiteConnection& db) {
  fts5_api* api = interfaceOf(db.handle());
  if (!api) return std::unexpected(SQLiteFailure{SQLITE_ERROR});
  auto* words = new Words;
  if (int status = api->xFindTokenizer(api, "unicode61", &words->context, &words->kind); status != SQLITE_OK) {
    delete words;
    return std::unexpected(SQLiteFailure{status});
  }
  fts5_tokenizer recordLines{createRecordLines, deleteRecordLines, tokenizeRecordLines};
  // FTS5 deletes `words` when the connection closes.
  const int status = api->xCreateTokenizer(api, "recordLines", words, &recordLines,
                                           [](void* kept) { delete static_cast<Words*>(kept); });
  if (status != SQLITE_OK) {
    delete words;
    return std::unexpected(SQLiteFailure{status});
  }
  return {};
}

SQLResult<std::vector<std::string>> of(SQLiteConnection& db, std::string_view text) {
  fts5_api* api = interfaceOf(db.handle());
  if (!api) return std::unexpected(SQLiteFailure{SQLITE_ERROR});
  Words words;
  if (int status = api->xFindTokenizer(api, "unicode61", &words.context, &words.kind); status != SQLITE_OK)
    return std::unexpected(SQLiteFailure{status});
  // The arguments the tables' "tokenize" options give it.
  std::array<const char*, 2> arguments{"remove_diacritics", "2"};
  Fts5Tokenizer* tokenizer = nullptr;
  if (int status = words.kind.xCreate(words.context, arguments.data(), static_cast<int>(arguments.size()), &tokenizer);
      status != SQLITE_OK)
    return std::unexpected(SQLiteFailure{status});
  std::vector<std::string> tokens;
  const int status = words.kind.xTokenize(tokenizer, &tokens, FTS5_TOKENIZE_QUERY, text.data(),
                                          static_cast<int>(text.size()), keepToken);
  words.kind.xDelete(tokenizer);
  if (status != SQLITE_OK) return std::unexpected(SQLiteFailure{status});
  return tokens;
}

}  // namespace tallowmere::IndexTokens
