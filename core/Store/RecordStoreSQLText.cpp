// The whole store as SQL text, one statement a line, and a store file made again from such text.
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/Store/RecordStore.hpp"
#include "core/Store/Search/LineWords.hpp"
#include "core/Store/Search/RecordWords.hpp"

namespace tallowmere {

namespace {

std::string realText(double value) {
  if (std::isinf(value)) return value > 0 ? "1e999" : "-1e999";  // what SQLite reads back as infinity
  if (std::round(value) == value && std::fabs(value) < 1e15) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
  }
  char text[64];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;  // the shortest text that reads back the same
  return std::string(text, end);
}

// A line feed ends a line unless a carriage return comes right before it: such a pair is one
// character, kept inside its literal and its statement.
bool endsLine(std::string_view text, std::size_t i) { return text[i] == '\n' && (i == 0 || text[i - 1] != '\r'); }

std::string textLiteral(std::string_view text) {
  std::string out = "'";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (endsLine(text, i)) {
      out += "'||char(10)||'";
    } else if (text[i] == '\'') {
      out += "''";
    } else {
      out += text[i];
    }
  }
  return out + "'";
}

std::string literal(const SQLValue& value) {
  switch (value.kind()) {
    case SQLValue::Kind::null:
      return "NULL";
    case SQLValue::Kind::integer:
      return std::to_string(*value.integer());
    case SQLValue::Kind::real:
      return realText(*value.real());
    case SQLValue::Kind::blob: {
      std::string out = "X'";
      char digits[3];
      for (auto byte : *value.blob()) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        out += digits;
      }
      return out + "'";
    }
    case SQLValue::Kind::text:
      return textLiteral(*value.text());
  }
  return "NULL";
}

// Replaying a text may only make and fill this one file: no other database may be attached and no
// pragma but the version may be used. The full-text table reads data_version itself, which
// changes nothing, so that one may be read. The older full-text module's tokenizer function gives
// out and takes the addresses of code (this build of SQLite allows both), so a text could make
// SQLite call anything; no dump uses it. SQLite reports a refused function as a plain error, so
// that refusal is noted in `functionRefused`.
int authorize(void* functionRefused, int action, const char* name, const char* argument, const char*, const char*) {
  if (action == SQLITE_ATTACH || action == SQLITE_DETACH) return SQLITE_DENY;
  if (action == SQLITE_FUNCTION) {
    if (!argument || sqlite3_stricmp(argument, "fts3_tokenizer") != 0) return SQLITE_OK;
    *static_cast<bool*>(functionRefused) = true;
    return SQLITE_DENY;
  }
  if (action != SQLITE_PRAGMA) return SQLITE_OK;
  const std::string_view pragma = name ? name : "";
  if (pragma == "user_version" || (pragma == "data_version" && !argument)) return SQLITE_OK;
  return SQLITE_DENY;
}

bool liesInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  std::error_code error;
  auto parent = std::filesystem::weakly_canonical(file.parent_path(), error);
  if (error) return false;
  auto root = std::filesystem::weakly_canonical(folder, error);
  if (error || root.empty() || file.filename().empty()) return false;
  auto relative = parent.lexically_relative(root);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

std::string RecordStore::sqlText() {
  return onQueue([&](SQLiteConnection& db) {
    std::string text;
    for (const auto& sql : RecordStoreSchema::createStatements()) text += sql + ";\n";
    std::int64_t version = 0;
    if (auto value = db.scalar("PRAGMA user_version"); value && *value && (*value)->kind() == SQLValue::Kind::integer)
      version = *(*value)->integer();
    text += "PRAGMA user_version = " + std::to_string(version) + ";\n";
    for (const auto& table : RecordStoreSchema::tables()) {
      // The index is made again by its triggers as the lines are written back.
      if (table.isIndex) continue;
      const auto columns = table.columnList();
      auto rows = db.rows("SELECT " + columns + " FROM " + table.name + " ORDER BY rowid");
      if (!rows) continue;  // an unreadable table contributes nothing
      for (const auto& row : *rows) {
        std::string values;
        for (const auto& value : row) values += (values.empty() ? "" : ", ") + literal(value);
        text += "INSERT INTO " + table.name + " (" + columns + ") VALUES (" + values + ");\n";
      }
    }
    // The lines' index follows them through its triggers; which records say which words is
    // written from the lines once they are all in.
    for (const auto& fill : RecordWords::fillStatements()) text += fill + ";\n";
    return text;
  });
}

SQLResult<void> RecordStore::write(const std::string& dump, const std::filesystem::path& file,
                                   const std::filesystem::path& dataFolder) {
  if (!liesInside(file, dataFolder)) return std::unexpected(SQLiteFailure{SQLITE_AUTH});
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  auto opened = SQLiteConnection::open(file, false);
  if (!opened) return std::unexpected(opened.error());
  auto& db = **opened;
  if (auto attached = LineWords::attach(db); !attached) return std::unexpected(attached.error());
  bool functionRefused = false;
  sqlite3_set_authorizer(db.handle(), authorize, &functionRefused);
  std::size_t start = 0;
  for (std::size_t i = 0; i <= dump.size(); ++i) {
    if (i < dump.size() && !endsLine(dump, i)) continue;
    std::string line = dump.substr(start, i - start);
    start = i + 1;
    if (line.empty()) continue;
    if (auto done = db.execute(line); !done)
      return std::unexpected(SQLiteFailure{functionRefused ? SQLITE_AUTH : done.error().status});
  }
  return {};
}

}  // namespace tallowmere
