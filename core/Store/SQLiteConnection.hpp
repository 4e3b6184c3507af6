#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Store/SQLValue.hpp"

struct sqlite3;

namespace tallowmere {

// Why a call into SQLite failed: its result code, nothing else (0 when a text held no statement).
struct SQLiteFailure {
  int status = 0;
  bool operator==(const SQLiteFailure&) const = default;
};

template <typename T>
using SQLResult = std::expected<T, SQLiteFailure>;
using SQLRow = std::vector<SQLValue>;

// One open database handle, used by one thread at a time (the store runs it on its own queue).
// Every value is bound to a "?" mark; SQL text only ever holds fixed table, column and condition texts.
// Statements live within one call and are never cached.
class SQLiteConnection {
 public:
  // ":memory:" opens a private in-memory database. Read-write opening creates a missing file.
  static SQLResult<std::unique_ptr<SQLiteConnection>> open(const std::string& path, bool readOnly);
  ~SQLiteConnection();
  SQLiteConnection(const SQLiteConnection&) = delete;
  SQLiteConnection& operator=(const SQLiteConnection&) = delete;

  // Runs the first statement of `sql` once; a query's rows are not read.
  SQLResult<void> run(std::string_view sql, const std::vector<SQLValue>& values = {});
  // Every row of the first statement of `sql`, each the columns in select order.
  SQLResult<std::vector<SQLRow>> rows(std::string_view sql, const std::vector<SQLValue>& values = {});
  // The first column of the first row, if there is one.
  SQLResult<std::optional<SQLValue>> scalar(std::string_view sql, const std::vector<SQLValue>& values = {});
  // Every statement of a parameterless text: schema, upgrades, pragmas, transaction words.
  SQLResult<void> execute(const std::string& sql);
  SQLResult<void> setUserVersion(std::int32_t version);

  // BEGIN IMMEDIATE, the body, COMMIT; ROLLBACK when the body or the commit fails, answering the
  // first failure unchanged. The body answers SQLResult<T>.
  template <typename Body>
  auto transaction(Body&& body) -> decltype(body(*this)) {
    ++transactionsBegun_;
    if (auto begun = execute("BEGIN IMMEDIATE"); !begun) return std::unexpected(begun.error());
    auto result = body(*this);
    if (result) {
      if (auto committed = execute("COMMIT"); committed)
        return result;
      else
        result = std::unexpected(committed.error());
    }
    (void)execute("ROLLBACK");
    return result;
  }

  int transactionsBegun() const { return transactionsBegun_; }
  // Rows changed by the most recent statement.
  int changes() const;
  // For the few callers that must install a hook on the handle (an authorizer, say).
  sqlite3* handle() const { return handle_; }

 private:
  explicit SQLiteConnection(sqlite3* handle) : handle_(handle) {}
  sqlite3* handle_;
  int transactionsBegun_ = 0;
};

}  // namespace tallowmere
