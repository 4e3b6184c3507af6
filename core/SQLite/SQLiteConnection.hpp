#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/SQLite/SQLColumn.hpp"
#include "core/SQLite/SQLValue.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace tallowmere {

// Why a call into SQLite failed: its result code, nothing else (0 when a text held no statement).
struct SQLiteFailure {
  int status = 0;
  bool operator==(const SQLiteFailure&) const = default;
};

template <typename T>
using SQLResult = std::expected<T, SQLiteFailure>;
using SQLRow = std::vector<SQLValue>;

// The current row of a statement being read, seen in place: valid only inside the visit that
// receives it. Columns are read by their position in the select list.
class SQLiteRow {
 public:
  int count() const { return count_; }
  // Null past the last column. Text reads up to its first NUL; a blob reads exactly its bytes.
  SQLColumn operator[](int position) const;
  // Every column, as owned values.
  SQLRow values() const;

  // The connection makes one over the statement it is stepping, for one visit; no header outside
  // this area hands out a statement.
  explicit SQLiteRow(sqlite3_stmt* statement);

 private:
  sqlite3_stmt* statement_;
  int count_;
};

// One open database handle, used by one thread at a time (the store runs it on its own queue).
// Every value is bound to a "?" mark; SQL text only ever holds fixed table, column and condition texts.
// Prepared statements are kept per connection under their exact text and reused after a reset
// (the texts are the program's own, so the set is small; a bounded number is kept all the same).
// A kept statement follows schema changes: SQLite prepares it again when the schema it was made
// against has changed, and one whose step fails is dropped and prepared afresh at its next use.
class SQLiteConnection {
  // What tests read of it (core/SQLite/tests/SQLiteConnectionProbe.hpp).
  friend class SQLiteConnectionProbe;

 public:
  // ":memory:" opens a private in-memory database. Read-write opening creates a missing file.
  [[nodiscard]] static SQLResult<std::unique_ptr<SQLiteConnection>> open(const std::string& path, bool readOnly);
  ~SQLiteConnection();
  SQLiteConnection(const SQLiteConnection&) = delete;
  SQLiteConnection& operator=(const SQLiteConnection&) = delete;

  // Runs the first statement of `sql` once; a query's rows are not read.
  [[nodiscard]] SQLResult<void> run(std::string_view sql, const std::vector<SQLValue>& values = {});
  // Every row of the first statement of `sql`, each the columns in select order.
  [[nodiscard]] SQLResult<std::vector<SQLRow>> rows(std::string_view sql, const std::vector<SQLValue>& values = {});
  // Every row of the first statement of `sql`, handed to `visit` as it is stepped, so that nothing
  // is copied that the caller does not keep. When a step fails midway the rows already visited
  // were seen, and the failure is answered.
  [[nodiscard]] SQLResult<void> each(std::string_view sql, const std::vector<SQLValue>& values,
                                     const std::function<void(const SQLiteRow&)>& visit);
  // The first column of the first row, if there is one.
  [[nodiscard]] SQLResult<std::optional<SQLValue>> scalar(std::string_view sql,
                                                          const std::vector<SQLValue>& values = {});
  // Every statement of a parameterless text: schema, upgrades, pragmas, transaction words.
  [[nodiscard]] SQLResult<void> execute(const std::string& sql);
  [[nodiscard]] SQLResult<void> setUserVersion(std::int32_t version);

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
  static constexpr int keptStatementLimit = 128;
  // How many rows the kept statement of `sql` gave when it was last read to its end (0 when it is
  // not kept): a reader sizes its answer by it instead of growing it row by row.
  std::size_t rowsLastRead(std::string_view sql) const;
  // Rows changed by the most recent statement.
  int changes() const;
  // A statement that meets the file locked by another connection (a commit putting its pages in)
  // tries again every `interval` until `limit` has passed, then answers SQLITE_BUSY. SQLite's own
  // wait (what every connection opens with, for 2 s) sleeps longer and longer between tries, up to
  // 100 ms, and sleeps on a while the lock it waits for has gone: a search meeting a commit of
  // 30 ms got in 53 ms after it asked.
  void retryWhileLocked(std::chrono::microseconds interval, std::chrono::milliseconds limit);
  // For the few callers that must install a hook on the handle (an authorizer, say).
  sqlite3* handle() const { return handle_; }

 private:
  class Statements;
  class Lease;
  explicit SQLiteConnection(sqlite3* handle);
  // How many prepared statements are kept for reuse.
  int keptStatements() const;
  // SQLite's busy handler for `retryWhileLocked`: whether to try `tries` + 1 times.
  static int retryLocked(void* connection, int tries);
  [[nodiscard]] SQLResult<Lease> lease(std::string_view sql, const std::vector<SQLValue>& values);

  sqlite3* handle_;
  std::unique_ptr<Statements> statements_;
  int transactionsBegun_ = 0;
  std::chrono::microseconds lockRetryInterval_{0};
  std::chrono::milliseconds lockRetryLimit_{0};
  std::chrono::steady_clock::time_point lockedSince_;  // of the statement waiting now
  std::atomic<std::int64_t> lockRetries_{0};           // every wait's tries, read by tests as they wait
};

}  // namespace tallowmere
