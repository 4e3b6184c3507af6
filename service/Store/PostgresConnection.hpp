#pragma once

#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace tallowmere::service {

// Why a call into PostgreSQL failed, in words fit for the log: the server's primary message and
// its SQLSTATE code (never the detail, which may quote a row), or libpq's own words about the
// connection with the connection's password taken out.
struct PostgresFailure {
  std::string message;
  std::string state;  // five characters from the server; empty when the connection failed
  bool operator==(const PostgresFailure&) const = default;
};

template <typename T>
using PostgresOutcome = std::expected<T, PostgresFailure>;

// The rows a statement answered, every column read as its bytes (binary results).
class PostgresRows {
 public:
  explicit PostgresRows(pg_result* result);
  ~PostgresRows();
  PostgresRows(PostgresRows&& other) noexcept;
  PostgresRows& operator=(PostgresRows&&) = delete;
  PostgresRows(const PostgresRows&) = delete;

  int count() const;
  std::string_view at(int row, int column) const;

 private:
  friend class PostgresConnection;
  pg_result* result_;
};

// What a connection string or URL names, without its password: "host=… port=… dbname=… user=…"
// (only the members it sets), for the log. A string libpq cannot read answers a failure that
// does not quote it, since any piece of it may be the password.
std::expected<std::string, std::string> describePostgresConnection(const std::string& connection);

// Whether the connection string or URL carries a password of its own.
bool postgresConnectionHasPassword(const std::string& connection);

// Whether the server the connection string names is not up yet: it does not answer, or answers
// that it is starting up, shutting down or recovering (a server that answers and would refuse the
// connection itself is up).
bool postgresServerNotUpYet(const std::string& connection);

// Takes every copy of the secret out of a message.
std::string withoutSecret(std::string message, const std::string& secret);

// One statement of several sent together: its SQL text (the program's own) and its bound values.
struct PostgresStatement {
  const char* sql;
  std::vector<std::string_view> values;
};

// One libpq connection, used by one thread at a time. Every value is sent as a bound parameter
// in binary form (its bytes, for bytea and text columns alike); SQL texts are the program's own.
class PostgresConnection {
 public:
  // Connects with a libpq connection string or a postgresql:// URL, named to the server by the
  // application name unless the string names one.
  static PostgresOutcome<std::unique_ptr<PostgresConnection>> open(const std::string& connection,
                                                                   const std::string& applicationName);
  ~PostgresConnection();
  PostgresConnection(const PostgresConnection&) = delete;
  PostgresConnection& operator=(const PostgresConnection&) = delete;

  PostgresOutcome<PostgresRows> run(const char* sql, const std::vector<std::string_view>& values = {});
  // The same for a statement of many rows, handed to `row` one at a time as they come (row 0 of
  // each), so that they are never all in memory at once.
  PostgresOutcome<void> each(const char* sql, const std::function<void(const PostgresRows&)>& row);
  // The statements sent at once and answered at once (libpq's pipeline), in one round trip to the
  // server instead of one each: the rows each answered, in their order, or the first failure, the
  // statements after it not run.
  PostgresOutcome<std::vector<PostgresRows>> runTogether(const std::vector<PostgresStatement>& statements);
  // The statements sent on their way without waiting for their answers (libpq's pipeline, left
  // open): the server runs them behind those sent before, and a failure leaves every statement
  // sent after it unrun until `leaveAhead`. Each call's answers are read by one `answerAhead`.
  PostgresOutcome<void> sendAhead(const std::vector<PostgresStatement>& statements);
  // Whether statements are on their way, their answers not all read.
  bool aheadUnread() const { return !ahead_.empty(); }
  // Whether the answer of the oldest statements sent ahead has begun to come (or the connection
  // broke), so that `answerAhead` reads it without waiting on the server.
  bool aheadAnswering();
  // The answers of the oldest `sendAhead`'s statements, waited for: the rows each answered, or
  // the first failure (a statement left unrun by one that failed before it fails so).
  PostgresOutcome<std::vector<PostgresRows>> answerAhead();
  // Every answer read, the pipeline closed: the session runs one call at a time again (`run` and
  // `each` close it first; `runTogether` runs in it, and closes it).
  PostgresOutcome<void> leaveAhead();
  // The connection's socket, to wait on for answers.
  int socket() const;
  // Prepares the statement on this connection's session: from then on `runTogether` sends it by
  // name, parsed and planned by the server once instead of at every run (until `reconnect`, whose
  // new session has to be prepared again).
  PostgresOutcome<void> prepare(const char* sql);
  // Whether the connection still stands (a server that went away or ended it leaves it broken).
  bool standing() const;
  // Connects again with the same settings, after the connection broke.
  PostgresOutcome<void> reconnect();

 private:
  PostgresConnection(pg_conn* connection, std::string password);
  PostgresFailure connectionFailure() const;
  PostgresOutcome<void> runPipeline(std::span<const PostgresStatement> statements, std::vector<PostgresRows>& answers);
  PostgresOutcome<void> queue(const PostgresStatement& statement);
  // The failure a result of a statement says, or none when it succeeded.
  std::optional<PostgresFailure> resultFailure(pg_result* result) const;

  pg_conn* connection_;
  std::string password_;
  // The names of the statements prepared on this session, by their SQL.
  std::unordered_map<std::string, std::string> prepared_;
  // The count of statements of each `sendAhead` whose answers are not read yet, oldest first.
  std::deque<std::size_t> ahead_;
};

}  // namespace tallowmere::service
