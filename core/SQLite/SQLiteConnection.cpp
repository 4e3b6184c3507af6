#include "core/SQLite/SQLiteConnection.hpp"

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace tallowmere {

namespace {

std::unexpected<SQLiteFailure> failure(int status) { return std::unexpected(SQLiteFailure{status}); }

int bindOne(sqlite3_stmt* statement, int position, const SQLValue& value) {
  switch (value.kind()) {
    case SQLValue::Kind::text:
      // Up to the first NUL, as SQLite finds it; copied at bind time.
      return sqlite3_bind_text(statement, position, value.text()->c_str(), -1, SQLITE_TRANSIENT);
    case SQLValue::Kind::integer:
      return sqlite3_bind_int64(statement, position, *value.integer());
    case SQLValue::Kind::real:
      return sqlite3_bind_double(statement, position, *value.real());
    case SQLValue::Kind::blob: {
      const auto& bytes = *value.blob();
      // A non-null pointer keeps an empty buffer a zero-length blob rather than NULL.
      static const std::uint8_t empty = 0;
      return sqlite3_bind_blob(statement, position, bytes.empty() ? &empty : bytes.data(),
                               static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    case SQLValue::Kind::null:
      return sqlite3_bind_null(statement, position);
  }
  return SQLITE_MISUSE;
}

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

// ---- kept statements

// The prepared statements of one connection, under their texts. A statement is lent to one call at
// a time; a call that finds its text already lent (a visit running a statement of the same text)
// gets a statement of its own that is finalized when it is done.
class SQLiteConnection::Statements {
 public:
  struct Kept {
    sqlite3_stmt* handle = nullptr;
    bool lent = false;
    std::uint64_t lastUse = 0;
    std::size_t rowsLastRead = 0;
  };

  ~Statements() {
    for (auto& [text, kept] : kept_) sqlite3_finalize(kept.handle);
  }

  // The kept statement of `text` when there is one free, marked lent.
  Kept* find(std::string_view text) {
    auto found = kept_.find(text);
    if (found == kept_.end() || found->second.lent) return nullptr;
    found->second.lent = true;
    found->second.lastUse = ++uses_;
    return &found->second;
  }

  // Keeps a newly prepared statement when its text is not kept yet and there is room, making
  // room by finalizing the least recently used free one. Nothing when it cannot be kept.
  std::pair<Kept*, std::string_view> keep(std::string_view text, sqlite3_stmt* handle) {
    if (kept_.contains(text)) return {nullptr, {}};
    if (kept_.size() >= static_cast<std::size_t>(keptStatementLimit) && !evictOne()) return {nullptr, {}};
    auto [at, added] = kept_.emplace(std::string(text), Kept{handle, true, ++uses_});
    return {&at->second, at->first};
  }

  void drop(std::string_view text) {
    auto found = kept_.find(text);
    if (found == kept_.end()) return;
    sqlite3_finalize(found->second.handle);
    kept_.erase(found);
  }

  int count() const { return static_cast<int>(kept_.size()); }

  std::size_t rowsLastRead(std::string_view text) const {
    auto found = kept_.find(text);
    return found == kept_.end() ? 0 : found->second.rowsLastRead;
  }

 private:
  bool evictOne() {
    auto oldest = kept_.end();
    for (auto at = kept_.begin(); at != kept_.end(); ++at)
      if (!at->second.lent && (oldest == kept_.end() || at->second.lastUse < oldest->second.lastUse)) oldest = at;
    if (oldest == kept_.end()) return false;
    sqlite3_finalize(oldest->second.handle);
    kept_.erase(oldest);
    return true;
  }

  // Node-based, so the text and the entry of a lent statement stay where they are while others
  // are added.
  std::unordered_map<std::string, Kept, TextHash, std::equal_to<>> kept_;
  std::uint64_t uses_ = 0;
};

// One statement lent to one call: reset, its bindings cleared and given back on every way out, or
// finalized when it was not kept. A statement whose step failed is dropped rather than given back.
class SQLiteConnection::Lease {
 public:
  Lease(Statements& statements, sqlite3_stmt* handle, Statements::Kept* kept, std::string_view text)
      : statements_(&statements), handle_(handle), kept_(kept), text_(text) {}
  Lease(Lease&& other) noexcept
      : statements_(other.statements_),
        handle_(std::exchange(other.handle_, nullptr)),
        kept_(std::exchange(other.kept_, nullptr)),
        text_(other.text_),
        failed_(other.failed_) {}
  Lease& operator=(Lease&&) = delete;
  ~Lease() {
    if (!handle_) return;
    if (!kept_) {
      sqlite3_finalize(handle_);
    } else if (failed_) {
      statements_->drop(text_);
    } else {
      sqlite3_reset(handle_);
      sqlite3_clear_bindings(handle_);  // fewer values next time must leave the rest NULL
      kept_->lent = false;
    }
  }

  sqlite3_stmt* handle() const { return handle_; }
  void noteRowsRead(std::size_t count) {
    if (kept_) kept_->rowsLastRead = count;
  }

  // Steps once; a failure marks the statement to be prepared afresh at its next use.
  int step() {
    int status = sqlite3_step(handle_);
    if (status != SQLITE_ROW && status != SQLITE_DONE) failed_ = true;
    return status;
  }

 private:
  Statements* statements_;
  sqlite3_stmt* handle_;
  Statements::Kept* kept_;
  std::string_view text_;
  bool failed_ = false;
};

SQLResult<SQLiteConnection::Lease> SQLiteConnection::lease(std::string_view sql, const std::vector<SQLValue>& values) {
  sqlite3_stmt* handle = nullptr;
  Statements::Kept* kept = statements_->find(sql);
  std::string_view text = sql;
  if (kept) {
    handle = kept->handle;
  } else {
    int status = sqlite3_prepare_v2(handle_, sql.data(), static_cast<int>(sql.size()), &handle, nullptr);
    if (status != SQLITE_OK) return failure(status);
    if (!handle) return failure(0);  // the text held no statement
    std::tie(kept, text) = statements_->keep(sql, handle);
  }
  Lease lease(*statements_, handle, kept, text);
  for (std::size_t i = 0; i < values.size(); ++i) {
    int status = bindOne(handle, static_cast<int>(i + 1), values[i]);
    if (status != SQLITE_OK) return failure(status);
  }
  return lease;
}

// ---- rows

SQLiteRow::SQLiteRow(sqlite3_stmt* statement) : statement_(statement), count_(sqlite3_column_count(statement)) {}

SQLColumn SQLiteRow::operator[](int i) const {
  if (i < 0 || i >= count_) return SQLColumn();
  switch (sqlite3_column_type(statement_, i)) {
    case SQLITE_INTEGER:
      return SQLColumn::ofInteger(static_cast<std::int64_t>(sqlite3_column_int64(statement_, i)));
    case SQLITE_FLOAT:
      return SQLColumn::ofReal(sqlite3_column_double(statement_, i));
    case SQLITE_TEXT: {
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, i));
      return SQLColumn::ofText(text ? std::string_view(text) : std::string_view());  // up to the first NUL
    }
    case SQLITE_BLOB: {
      auto data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, i));
      auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, i));
      return SQLColumn::ofBlob(data ? std::span<const std::uint8_t>(data, size) : std::span<const std::uint8_t>());
    }
    default:
      return SQLColumn();
  }
}

SQLRow SQLiteRow::values() const {
  SQLRow columns;
  columns.reserve(static_cast<std::size_t>(count_));
  for (int i = 0; i < count_; ++i) columns.push_back((*this)[i].value());
  return columns;
}

// ---- the connection

SQLiteConnection::SQLiteConnection(sqlite3* handle) : handle_(handle), statements_(std::make_unique<Statements>()) {}

SQLResult<std::unique_ptr<SQLiteConnection>> SQLiteConnection::open(const std::string& path, bool readOnly) {
  sqlite3* handle = nullptr;
  int flags = readOnly ? (SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX)
                       : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
  int status = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
  if (status != SQLITE_OK) {
    sqlite3_close_v2(handle);
    return failure(status);
  }
  sqlite3_busy_timeout(handle, 2000);
  return std::unique_ptr<SQLiteConnection>(new SQLiteConnection(handle));
}

void SQLiteConnection::retryWhileLocked(std::chrono::microseconds interval, std::chrono::milliseconds limit) {
  lockRetryInterval_ = interval;
  lockRetryLimit_ = limit;
  sqlite3_busy_handler(handle_, &SQLiteConnection::retryLocked, this);
}

int SQLiteConnection::retryLocked(void* connection, int tries) {
  auto& self = *static_cast<SQLiteConnection*>(connection);
  const auto now = std::chrono::steady_clock::now();
  // Timed from the first try on the clock, not counted in intervals: on a busy machine each sleep
  // lasts longer than asked.
  if (tries == 0) self.lockedSince_ = now;
  if (now - self.lockedSince_ >= self.lockRetryLimit_) return 0;
  std::this_thread::sleep_for(self.lockRetryInterval_);
  ++self.lockRetries_;
  return 1;
}

SQLiteConnection::~SQLiteConnection() {
  statements_.reset();  // every kept statement is finalized before the handle closes
  sqlite3_close_v2(handle_);
}

SQLResult<void> SQLiteConnection::run(std::string_view sql, const std::vector<SQLValue>& values) {
  auto statement = lease(sql, values);
  if (!statement) return std::unexpected(statement.error());
  int status = statement->step();
  if (status != SQLITE_ROW && status != SQLITE_DONE) return failure(status);
  return {};
}

SQLResult<void> SQLiteConnection::each(std::string_view sql, const std::vector<SQLValue>& values,
                                       const std::function<void(const SQLiteRow&)>& visit) {
  auto statement = lease(sql, values);
  if (!statement) return std::unexpected(statement.error());
  int status;
  std::size_t count = 0;
  // The row is seen after its step: a statement that SQLite prepared again for a changed schema may
  // have gained or lost columns.
  while ((status = statement->step()) == SQLITE_ROW) {
    visit(SQLiteRow(statement->handle()));
    ++count;
  }
  if (status != SQLITE_DONE) return failure(status);
  statement->noteRowsRead(count);
  return {};
}

SQLResult<std::vector<SQLRow>> SQLiteConnection::rows(std::string_view sql, const std::vector<SQLValue>& values) {
  std::vector<SQLRow> result;
  result.reserve(rowsLastRead(sql));
  auto done = each(sql, values, [&](const SQLiteRow& row) { result.push_back(row.values()); });
  if (!done) return std::unexpected(done.error());
  return result;
}

SQLResult<std::optional<SQLValue>> SQLiteConnection::scalar(std::string_view sql, const std::vector<SQLValue>& values) {
  std::optional<SQLValue> first;
  bool seen = false;
  auto done = each(sql, values, [&](const SQLiteRow& row) {
    if (std::exchange(seen, true) || row.count() == 0) return;
    first = row[0].value();
  });
  if (!done) return std::unexpected(done.error());
  return first;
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

int SQLiteConnection::keptStatements() const { return statements_->count(); }

std::size_t SQLiteConnection::rowsLastRead(std::string_view sql) const { return statements_->rowsLastRead(sql); }

}  // namespace tallowmere
