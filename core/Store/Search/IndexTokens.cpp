#include "core/Store/Search/IndexTokens.hpp"

#include <sqlite3.h>

#include <array>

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

int keepToken(void* into, int, const char* token, int length, int, int) {
  static_cast<std::vector<std::string>*>(into)->emplace_back(token, static_cast<std::size_t>(length));
  return SQLITE_OK;
}

}  // namespace

SQLResult<std::vector<std::string>> of(SQLiteConnection& db, std::string_view text) {
  fts5_api* api = interfaceOf(db.handle());
  if (!api) return std::unexpected(SQLiteFailure{SQLITE_ERROR});
  void* context = nullptr;
  fts5_tokenizer kind{};
  if (int status = api->xFindTokenizer(api, "unicode61", &context, &kind); status != SQLITE_OK)
    return std::unexpected(SQLiteFailure{status});
  // The arguments of the tables' "tokenize" option.
  std::array<const char*, 2> arguments{"remove_diacritics", "2"};
  Fts5Tokenizer* tokenizer = nullptr;
  if (int status = kind.xCreate(context, arguments.data(), static_cast<int>(arguments.size()), &tokenizer);
      status != SQLITE_OK)
    return std::unexpected(SQLiteFailure{status});
  std::vector<std::string> tokens;
  const int status = kind.xTokenize(tokenizer, &tokens, FTS5_TOKENIZE_QUERY, text.data(),
                                    static_cast<int>(text.size()), keepToken);
  kind.xDelete(tokenizer);
  if (status != SQLITE_OK) return std::unexpected(SQLiteFailure{status});
  return tokens;
}

}  // namespace tallowmere::IndexTokens
