/*
 * Carries SQL text and SQLValues through SQLite's cycle of prepare, bind, step and finalize. run
 * and rows each make a Statement that lives for the one call: run steps it once, rows steps it to
 * the end and copies out each row. scalar is built on rows, while setUserVersion goes through
 * execute, which hands its whole text to sqlite3_exec. A result code other than the expected one
 * comes back as a SQLiteFailure, and nothing read before it is answered.
 */
#include "core/Store/SQLiteConnection.hpp"

#include <sqlite3.h>

#include <cstring>
#include <utility>

namespace tallowmere {

namespace {

std::unexpected<SQLiteFailure> failure(int status) { return std::unexpected(SQLiteFailure{status}); }

// One prepared statement, finalized on every way out of the call that made it.
class Statement {
 public:
  static SQLResult<Statement> prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* handle = nullptr;
    // The length is passed because a string_view need not end in a NUL. With nullptr as the last
    // argument, text after the first statement is ignored.
    int status = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &handle, nullptr);
    if (status != SQLITE_OK) return failure(status);
    if (!handle) return failure(0);  // the text held no statement
    return Statement(handle);
  }
  // The moved-from Statement is left with a null handle, on which sqlite3_finalize does nothing,
  // so the real handle is finalized once.
  Statement(Statement&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  ~Statement() { sqlite3_finalize(handle_); }

  SQLResult<void> bind(const std::vector<SQLValue>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      // SQLite counts marks from 1, so values[0] goes to position 1. A value too many fails with
      // SQLITE_RANGE; a mark that gets no value stays NULL.
      int status = bindOne(static_cast<int>(i + 1), values[i]);
      if (status != SQLITE_OK) return failure(status);
    }
    return {};
  }

  int step() { return sqlite3_step(handle_); }

  SQLRow row() const {
    int count = sqlite3_column_count(handle_);
    SQLRow columns;
    columns.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) columns.push_back(column(i));
    return columns;
  }

 private:
  explicit Statement(sqlite3_stmt* handle) : handle_(handle) {}

  int bindOne(int position, const SQLValue& value) {
    switch (value.kind()) {
      case SQLValue::Kind::text:
        // Up to the first NUL, as SQLite finds it; copied at bind time.
        return sqlite3_bind_text(handle_, position, value.text()->c_str(), -1, SQLITE_TRANSIENT);
      case SQLValue::Kind::integer:
        return sqlite3_bind_int64(handle_, position, *value.integer());
      case SQLValue::Kind::real:
        return sqlite3_bind_double(handle_, position, *value.real());
      case SQLValue::Kind::blob: {
        const auto& bytes = *value.blob();
        // A non-null pointer keeps an empty buffer a zero-length blob rather than NULL.
        static const std::uint8_t empty = 0;
        return sqlite3_bind_blob(handle_, position, bytes.empty() ? &empty : bytes.data(),
                                 static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
      }
      case SQLValue::Kind::null:
        return sqlite3_bind_null(handle_, position);
    }
    return SQLITE_MISUSE;
  }

  SQLValue column(int i) const {
    // The type stored in this row decides the kind, not the column's declared type, so one column
    // may give an integer in one row and text in the next.
    switch (sqlite3_column_type(handle_, i)) {
      case SQLITE_INTEGER:
        return SQLValue(static_cast<std::int64_t>(sqlite3_column_int64(handle_, i)));
      case SQLITE_FLOAT:
        return SQLValue(sqlite3_column_double(handle_, i));
      case SQLITE_TEXT: {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(handle_, i));
        return SQLValue(std::string(text ? text : ""));  // up to the first NUL
      }
      case SQLITE_BLOB: {
        // SQLite gives a null pointer for a zero-length blob; that becomes empty Bytes, which
        // stays distinct from a NULL column.
        auto data = static_cast<const std::uint8_t*>(sqlite3_column_blob(handle_, i));
        int size = sqlite3_column_bytes(handle_, i);
        return SQLValue(data ? base::Bytes(data, data + size) : base::Bytes{});
      }
      default:
        return SQLValue();
    }
  }

  sqlite3_stmt* handle_;
};

}  // namespace

SQLResult<std::unique_ptr<SQLiteConnection>> SQLiteConnection::open(const std::string& path, bool readOnly) {
  sqlite3* handle = nullptr;
  // NOMUTEX leaves out SQLite's own lock on the handle, which is why two threads must not use one
  // connection at the same time.
  int flags = readOnly ? (SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX)
                       : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
  int status = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
  if (status != SQLITE_OK) {
    // A failed open usually still hands back a handle, which has to be closed too; closing a null
    // one does nothing.
    sqlite3_close_v2(handle);
    return failure(status);
  }
  // A statement that meets another connection's lock retries for up to 2000 milliseconds before it
  // fails with SQLITE_BUSY.
  sqlite3_busy_timeout(handle, 2000);
  return std::unique_ptr<SQLiteConnection>(new SQLiteConnection(handle));
}

SQLiteConnection::~SQLiteConnection() { sqlite3_close_v2(handle_); }

SQLResult<void> SQLiteConnection::run(std::string_view sql, const std::vector<SQLValue>& values) {
  auto statement = Statement::prepare(handle_, sql);
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = statement->bind(values); !bound) return bound;
  int status = statement->step();
  if (status != SQLITE_ROW && status != SQLITE_DONE) return failure(status);
  return {};
}

SQLResult<std::vector<SQLRow>> SQLiteConnection::rows(std::string_view sql, const std::vector<SQLValue>& values) {
  auto statement = Statement::prepare(handle_, sql);
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = statement->bind(values); !bound) return std::unexpected(bound.error());
  std::vector<SQLRow> result;
  int status;
  while ((status = statement->step()) == SQLITE_ROW) result.push_back(statement->row());
  if (status != SQLITE_DONE) return failure(status);
  return result;
}

SQLResult<std::optional<SQLValue>> SQLiteConnection::scalar(std::string_view sql, const std::vector<SQLValue>& values) {
  auto found = rows(sql, values);
  if (!found) return std::unexpected(found.error());
  // No row gives an empty optional, whereas a first column that is NULL gives an optional holding
  // a null SQLValue. All rows are read before the first is taken.
  if (found->empty() || found->front().empty()) return std::optional<SQLValue>{};
  return std::optional<SQLValue>(std::move(found->front().front()));
}

SQLResult<void> SQLiteConnection::execute(const std::string& sql) {
  int status = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, nullptr);
  if (status != SQLITE_OK) return failure(status);
  return {};
}

SQLResult<void> SQLiteConnection::setUserVersion(std::int32_t version) {
  return execute("PRAGMA user_version = " + std::to_string(version));
}

int SQLiteConnection::changes() const { return sqlite3_changes(handle_); }

}  // namespace tallowmere
