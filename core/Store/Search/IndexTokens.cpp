#include "core/Store/Search/IndexTokens.hpp"

#include <sqlite3.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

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

// A text of `wordsMadeAhead`: its lines as the tokenizer would have read them, every word there already.
int tokenizeMadeAhead(void* context, const char* text, int length, TokenCallback token) {
  for (int from = 1, line = 0; from <= length; ++line) {
    const auto* lineBreak =
        static_cast<const char*>(std::memchr(text + from, '\n', static_cast<std::size_t>(length - from)));
    const int end = lineBreak ? static_cast<int>(lineBreak - text) : length;
    if (line > 0)
      if (int status = token(context, 0, between, 1, from, from); status != SQLITE_OK) return status;
    int flags = 0;
    for (int at = from; at < end;) {
      const auto* space = static_cast<const char*>(std::memchr(text + at, ' ', static_cast<std::size_t>(end - at)));
      const int wordEnd = space ? static_cast<int>(space - text) : end;
      if (wordEnd > at) {
        if (int status = token(context, flags, text + at, wordEnd - at, at, wordEnd); status != SQLITE_OK)
          return status;
        flags = FTS5_TOKEN_COLOCATED;
      }
      at = wordEnd + 1;
    }
    from = end + 1;
  }
  return SQLITE_OK;
}

int tokenizeRecordLines(Fts5Tokenizer* made, void* context, int flags, const char* text, int length,
                        TokenCallback token) {
  auto* lines = reinterpret_cast<RecordLines*>(made);
  if (flags & FTS5_TOKENIZE_QUERY)
    return lines->words.kind.xTokenize(lines->inner, context, flags, text, length, token);
  if (length > 0 && text[0] == madeAhead) return tokenizeMadeAhead(context, text, length, token);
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

// The arguments the tables' "tokenize" options give "unicode61".
constexpr std::array<const char*, 2> tableArguments{"remove_diacritics", "2"};

// "unicode61" made as the tables make it, for one thread: FTS5 hands it out through a connection,
// here one in memory of the thread's own.
struct ThreadWords {
  sqlite3* db = nullptr;
  Words words;
  Fts5Tokenizer* made = nullptr;

  ThreadWords() {
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK) return;
    fts5_api* api = interfaceOf(db);
    if (!api || api->xFindTokenizer(api, "unicode61", &words.context, &words.kind) != SQLITE_OK) return;
    auto arguments = tableArguments;
    if (words.kind.xCreate(words.context, arguments.data(), static_cast<int>(arguments.size()), &made) != SQLITE_OK)
      made = nullptr;
  }
  ~ThreadWords() {
    if (made) words.kind.xDelete(made);
    sqlite3_close(db);
  }
  ThreadWords(const ThreadWords&) = delete;
  ThreadWords& operator=(const ThreadWords&) = delete;
};

// Appends one line's words to a text of `wordsMadeAhead`, each once, as `wordOfLine` hands them on.
struct LineMadeAhead {
  std::string& into;
  std::size_t lineFrom;                                        // where this line's words begin in `into`
  std::vector<std::pair<std::size_t, std::size_t>> said = {};  // each word's offset and length in `into`
  std::uint64_t heard = 0;
  // Once a line has said more words than are worth comparing one by one (a row of each word of a
  // record once is one line of hundreds), each word's place in `said` plus one, by its hash; 0 free.
  std::vector<std::uint32_t> byHash = {};
};

constexpr std::size_t wordsComparedOneByOne = 32;

std::string_view saidWord(const LineMadeAhead& line, std::size_t i) {
  return std::string_view(line.into).substr(line.said[i].first, line.said[i].second);
}

// The word's slot of `byHash`: the one holding it, or the free one it would take.
std::uint32_t& slotOf(LineMadeAhead& line, std::string_view word) {
  const auto mask = line.byHash.size() - 1;
  for (auto i = std::hash<std::string_view>{}(word)&mask;; i = (i + 1) & mask) {
    auto& slot = line.byHash[i];
    if (slot == 0 || saidWord(line, slot - 1) == word) return slot;
  }
}

bool saidAlready(LineMadeAhead& line, std::string_view word) {
  if (line.said.size() < wordsComparedOneByOne) {
    const auto bit = bitOf(word);
    const bool maybe = line.heard & bit;
    line.heard |= bit;
    if (maybe)
      for (std::size_t i = 0; i < line.said.size(); ++i)
        if (saidWord(line, i) == word) return true;
    return false;
  }
  // Kept at most half full, so that a free slot ends every search.
  if (line.byHash.size() < 2 * (line.said.size() + 1)) {
    line.byHash.assign(std::bit_ceil(4 * (line.said.size() + 1)), 0);
    for (std::size_t i = 0; i < line.said.size(); ++i)
      slotOf(line, saidWord(line, i)) = static_cast<std::uint32_t>(i + 1);
  }
  return slotOf(line, word) != 0;
}

int wordMadeAhead(void* line, int, const char* token, int length, int, int) {
  auto* at = static_cast<LineMadeAhead*>(line);
  const std::string_view word(token, static_cast<std::size_t>(length));
  if (saidAlready(*at, word)) return SQLITE_OK;
  if (at->into.size() > at->lineFrom) at->into += ' ';
  at->said.emplace_back(at->into.size(), word.size());
  at->into += word;
  if (!at->byHash.empty()) slotOf(*at, word) = static_cast<std::uint32_t>(at->said.size());
  return SQLITE_OK;
}

}  // namespace

std::optional<std::string> wordsMadeAhead(std::string_view text) {
  thread_local ThreadWords words;
  if (!words.made) return std::nullopt;
  std::string made(1, madeAhead);
  made.reserve(text.size() + 1);
  for (std::size_t from = 0;;) {
    const auto lineBreak = text.find('\n', from);
    const auto end = lineBreak == std::string_view::npos ? text.size() : lineBreak;
    if (from > 0) made += '\n';
    LineMadeAhead line{made, made.size()};
    const auto piece = text.substr(from, end - from);
    if (words.words.kind.xTokenize(words.made, &line, FTS5_TOKENIZE_DOCUMENT, piece.data(),
                                   static_cast<int>(piece.size()), wordMadeAhead) != SQLITE_OK)
      return std::nullopt;
    if (lineBreak == std::string_view::npos) return made;
    from = end + 1;
  }
}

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
