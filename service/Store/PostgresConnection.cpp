/*
 * Runs SQL over one blocking libpq connection and turns what libpq reports into rows or a failure
 * with its SQLSTATE, cutting the connection's password out of messages taken from libpq or the
 * server. Statements go one at a time, row by row, in pipelined batches, or ahead of their
 * answers, which are then collected in the order sent. Two pieces of state belong to the server
 * session: the names of prepared statements, and the sizes of the groups sent ahead and not yet
 * answered; a reconnect drops both. Running a single statement, or reading one row by row, first
 * closes any pipeline left open, discarding the answers still due.
 */
#include "service/Store/PostgresConnection.hpp"

#include <libpq-fe.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace tallowmere::service {

namespace {

using PostgresOptions = std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)>;

// Gives a null pointer when the string cannot be parsed, so callers test it before walking the
// options. The list ends at an option whose keyword is null.
PostgresOptions postgresParsed(const std::string& connection) {
  char* failed = nullptr;
  PostgresOptions options(PQconninfoParse(connection.c_str(), &failed), &PQconninfoFree);
  // libpq's words about a string it cannot read may quote a piece of it.
  if (failed) PQfreemem(failed);
  return options;
}

// Finds only a password written in the string itself: parsing leaves out what libpq would take
// from the environment or a password file. A string that does not parse gives an empty one too.
std::string postgresPassword(const std::string& connection) {
  auto options = postgresParsed(connection);
  if (!options) return {};
  for (const PQconninfoOption* option = options.get(); option->keyword; ++option)
    if (std::string_view(option->keyword) == "password" && option->val) return option->val;
  return {};
}

// A statement's values as libpq is handed them: each as its bytes, in binary form.
struct PostgresBound {
  std::vector<const char*> pointers;
  std::vector<int> lengths;
  std::vector<int> formats;

  // Holds pointers into the callers' values, not copies, so the values must live until libpq has
  // been handed them. Nothing is sent when one value is too long.
  static std::expected<PostgresBound, PostgresFailure> of(const std::vector<std::string_view>& values) {
    PostgresBound bound;
    bound.formats.assign(values.size(), 1);
    for (const auto& value : values) {
      if (value.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return std::unexpected(PostgresFailure{"a value past what one parameter carries", ""});
      // A zero-length value still needs a pointer, or libpq sends NULL.
      bound.pointers.push_back(value.data() ? value.data() : "");
      bound.lengths.push_back(static_cast<int>(value.size()));
    }
    return bound;
  }
  int count() const { return static_cast<int>(pointers.size()); }
};

}  // namespace

PostgresRows::PostgresRows(pg_result* result) : result_(result) {}
PostgresRows::~PostgresRows() {
  if (result_) PQclear(result_);
}
// The source is left null, so that only one of the two clears the result.
PostgresRows::PostgresRows(PostgresRows&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }

int PostgresRows::count() const { return PQntuples(result_); }

// The view points into the result and is valid only while this object lives. A NULL and a
// zero-length value both come back with size 0; only the NULL has a null data pointer.
std::string_view PostgresRows::at(int row, int column) const {
  if (PQgetisnull(result_, row, column)) return {};
  return {PQgetvalue(result_, row, column), static_cast<std::size_t>(PQgetlength(result_, row, column))};
}

// Names only the listed options, in the list's order, so a password is never among them: "dbname=a
// password=c host=b" gives "host=b dbname=a".
std::expected<std::string, std::string> describePostgresConnection(const std::string& connection) {
  auto options = postgresParsed(connection);
  if (!options)
    return std::unexpected(
        std::string("the database connection does not read as a libpq connection string or "
                    "postgresql:// URL (its text is not shown: it may hold a password)"));
  std::string description;
  for (const std::string_view shown : {"host", "hostaddr", "port", "dbname", "user", "sslmode"}) {
    for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
      if (option->keyword != shown || !option->val || !*option->val) continue;
      if (!description.empty()) description += ' ';
      description += std::string(shown) + "=" + option->val;
    }
  }
  return description.empty() ? std::string("libpq's defaults") : description;
}

bool postgresConnectionHasPassword(const std::string& connection) { return !postgresPassword(connection).empty(); }

// True only when trying again later may help: nothing answered, or the server refuses connections
// for now, as while it starts. False does not mean the server is up, since a ping libpq could not
// even attempt gives false as well.
bool postgresServerNotUpYet(const std::string& connection) {
  const char* keywords[] = {"dbname", nullptr};
  const char* values[] = {connection.c_str(), nullptr};
  const auto answer = PQpingParams(keywords, values, 1);
  return answer == PQPING_NO_RESPONSE || answer == PQPING_REJECT;
}

std::string withoutSecret(std::string message, const std::string& secret) {
  if (secret.empty()) return message;
  // The search goes on 3 bytes further because "…" takes three bytes in UTF-8. With the secret
  // "pw" in "bad pw x", the match at 4 is replaced and the search resumes at 7, behind the
  // inserted mark.
  for (auto at = message.find(secret); at != std::string::npos; at = message.find(secret, at + 3))
    message.replace(at, secret.size(), "…");
  return message;
}

PostgresConnection::PostgresConnection(pg_conn* connection, std::string password)
    : connection_(connection), password_(std::move(password)) {}

PostgresConnection::~PostgresConnection() { PQfinish(connection_); }

PostgresOutcome<std::unique_ptr<PostgresConnection>> PostgresConnection::open(const std::string& connection,
                                                                              const std::string& applicationName) {
  // Parsed before libpq connects, so that an unreadable string is reported in words that do not
  // quote it.
  if (auto described = describePostgresConnection(connection); !described)
    return std::unexpected(PostgresFailure{described.error(), ""});
  // The string is the first "dbname", which libpq reads as a whole connection string or URL.
  const char* keywords[] = {"dbname", "fallback_application_name", nullptr};
  const char* values[] = {connection.c_str(), applicationName.c_str(), nullptr};
  pg_conn* made = PQconnectdbParams(keywords, values, 1);
  if (!made) return std::unexpected(PostgresFailure{"libpq has no memory for a connection", ""});
  // The server's notices ("already exists, skipping") are not the service's to print.
  PQsetNoticeProcessor(
      made, [](void*, const char*) {}, nullptr);
  // Owned before its status is looked at: libpq hands back an object for a failed connection too,
  // which must still be finished and which holds the error message.
  std::unique_ptr<PostgresConnection> opened(new PostgresConnection(made, postgresPassword(connection)));
  if (!opened->standing()) return std::unexpected(opened->connectionFailure());
  return opened;
}

PostgresFailure PostgresConnection::connectionFailure() const {
  std::string message = PQerrorMessage(connection_);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return PostgresFailure{withoutSecret(message.empty() ? "the connection failed" : message, password_), ""};
}

// The status as libpq last knew it, without asking the server: a session the server has ended
// shows only once a read or write fails.
bool PostgresConnection::standing() const { return PQstatus(connection_) == CONNECTION_OK; }

// Prepared statements live in the server's session, so their names are forgotten even when the
// reset fails. Until `prepare` is called again, `queue` sends those statements as text.
PostgresOutcome<void> PostgresConnection::reconnect() {
  prepared_.clear();
  // What was on its way went with the session.
  ahead_.clear();
  PQreset(connection_);
  if (!standing()) return std::unexpected(connectionFailure());
  return {};
}

PostgresOutcome<void> PostgresConnection::prepare(const char* sql) {
  if (prepared_.contains(sql)) return {};
  // Names are numbered from the count, "tallowmere_1" first. They stay unique because entries
  // leave only all together, with the session that knew them.
  const auto name = "tallowmere_" + std::to_string(prepared_.size() + 1);
  PostgresRows answered(PQprepare(connection_, name.c_str(), sql, 0, nullptr));
  if (!answered.result_) return std::unexpected(connectionFailure());
  if (auto failed = resultFailure(answered.result_)) return std::unexpected(*failed);
  prepared_.emplace(sql, name);
  return {};
}

// Hands over rows as they arrive instead of holding the whole answer. A failure can come after
// some rows were already passed on, so the caller must not take them as complete until this
// returns success. Each row is cleared after its call, so views into it must not be kept.
PostgresOutcome<void> PostgresConnection::each(const char* sql, const std::function<void(const PostgresRows&)>& row) {
  if (auto left = leaveAhead(); !left) return std::unexpected(left.error());
  // Single-row mode has to be chosen right after the send, before the first result is taken.
  if (PQsendQueryParams(connection_, sql, 0, nullptr, nullptr, nullptr, nullptr, 1) != 1 ||
      PQsetSingleRowMode(connection_) != 1)
    return std::unexpected(connectionFailure());
  std::optional<PostgresFailure> failed;
  // Every result is taken, to the last, so that the connection is ready for the next statement.
  while (pg_result* result = PQgetResult(connection_)) {
    PostgresRows answered(result);
    const auto status = PQresultStatus(result);
    if (status == PGRES_SINGLE_TUPLE) {
      if (!failed) row(answered);
      continue;
    }
    // After the last row comes an empty PGRES_TUPLES_OK. Any other ending counts as a failure, so
    // the statement must be one that returns rows.
    if (status == PGRES_TUPLES_OK || failed) continue;
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    failed = primary ? PostgresFailure{withoutSecret(primary, password_), state ? state : ""} : connectionFailure();
  }
  if (failed) return std::unexpected(*failed);
  if (!standing()) return std::unexpected(connectionFailure());
  return {};
}

PostgresOutcome<PostgresRows> PostgresConnection::run(const char* sql, const std::vector<std::string_view>& values) {
  // One statement at a time runs outside the pipeline a `sendAhead` left open.
  if (auto left = leaveAhead(); !left) return std::unexpected(left.error());
  auto bound = PostgresBound::of(values);
  if (!bound) return std::unexpected(bound.error());
  PostgresRows answered(PQexecParams(connection_, sql, bound->count(), nullptr, bound->pointers.data(),
                                     bound->lengths.data(), bound->formats.data(), 1));
  pg_result* result = answered.result_;
  if (!result) return std::unexpected(connectionFailure());
  if (auto failed = resultFailure(result)) return std::unexpected(*failed);
  return answered;
}

// An error without a primary message did not come from the server, so the connection's own message
// is used, with an empty SQLSTATE. Aborted pipeline results carry no message either, which is why
// the pipeline readers sort them out before asking here.
std::optional<PostgresFailure> PostgresConnection::resultFailure(pg_result* result) const {
  const auto status = PQresultStatus(result);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return std::nullopt;
  const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
  const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  if (!primary) return connectionFailure();
  return PostgresFailure{withoutSecret(primary, password_), state ? state : ""};
}

PostgresOutcome<std::vector<PostgresRows>> PostgresConnection::runTogether(
    const std::vector<PostgresStatement>& statements) {
  // A few hundred at a time: the server's answers to them fit the socket's buffers, so that a
  // blocking connection that sends them all before it reads never waits on a server waiting on it.
  constexpr std::size_t together = 256;
  std::vector<PostgresRows> answers;
  answers.reserve(statements.size());
  // 600 statements go as 256, 256 and 88, each batch with its own sync. Unless the statements run
  // inside an explicit transaction, a failure in a later batch leaves the earlier ones committed.
  for (std::size_t from = 0; from < statements.size(); from += together) {
    const std::span batch(statements.data() + from, std::min(together, statements.size() - from));
    if (auto ran = runPipeline(batch, answers); !ran) return std::unexpected(ran.error());
  }
  return answers;
}

// Uses the prepared form when this session has one. libpq copies the values into its own buffer,
// so `bound` may go when this returns.
PostgresOutcome<void> PostgresConnection::queue(const PostgresStatement& statement) {
  auto bound = PostgresBound::of(statement.values);
  if (!bound) return std::unexpected(bound.error());
  const auto prepared = prepared_.find(statement.sql);
  const bool queued =
      prepared == prepared_.end()
          ? PQsendQueryParams(connection_, statement.sql, bound->count(), nullptr, bound->pointers.data(),
                              bound->lengths.data(), bound->formats.data(), 1) == 1
          : PQsendQueryPrepared(connection_, prepared->second.c_str(), bound->count(), bound->pointers.data(),
                                bound->lengths.data(), bound->formats.data(), 1) == 1;
  if (!queued) return std::unexpected(connectionFailure());
  return {};
}

PostgresOutcome<void> PostgresConnection::runPipeline(std::span<const PostgresStatement> statements,
                                                      std::vector<PostgresRows>& answers) {
  if (PQenterPipelineMode(connection_) != 1) return std::unexpected(connectionFailure());
  std::optional<PostgresFailure> failed;
  std::size_t sent = 0;
  for (const auto& statement : statements) {
    if (auto queued = queue(statement); !queued) {
      // Later statements are not queued, but those already sent still have answers to be read
      // below before the connection can be used again.
      failed = queued.error();
      break;
    }
    ++sent;
  }
  if (PQpipelineSync(connection_) != 1 && !failed) failed = connectionFailure();
  // Each statement sent answers its result and a null; after a failure the rest answer that the
  // pipeline was aborted. The sync's own result ends it.
  for (std::size_t answered = 0; answered < sent; ++answered) {
    pg_result* result = PQgetResult(connection_);
    if (!result) {
      if (!failed) failed = connectionFailure();
      break;
    }
    if (!failed && PQresultStatus(result) != PGRES_PIPELINE_ABORTED) failed = resultFailure(result);
    answers.emplace_back(result);
    while (pg_result* rest = PQgetResult(connection_)) PQclear(rest);
  }
  for (pg_result* result; (result = PQgetResult(connection_)) != nullptr;) {
    const bool synced = PQresultStatus(result) == PGRES_PIPELINE_SYNC;
    PQclear(result);
    if (synced) break;
  }
  PQexitPipelineMode(connection_);
  if (failed) return std::unexpected(*failed);
  return {};
}

// For waiting until answers arrive. The descriptor may change with a reconnect, so ask again after
// one.
int PostgresConnection::socket() const { return PQsocket(connection_); }

PostgresOutcome<void> PostgresConnection::sendAhead(const std::vector<PostgresStatement>& statements) {
  if (PQpipelineStatus(connection_) == PQ_PIPELINE_OFF && PQenterPipelineMode(connection_) != 1)
    return std::unexpected(connectionFailure());
  for (const auto& statement : statements)
    if (auto queued = queue(statement); !queued) return queued;
  // No sync between calls, so that a failure leaves the statements after it unrun; the server is
  // asked to send the answers it has made instead.
  if (PQsendFlushRequest(connection_) != 1 || PQflush(connection_) != 0) return std::unexpected(connectionFailure());
  // One count per call tells `answerAhead` where its group ends: calls with 3 and then 2
  // statements leave 3, 2, and the first answer reads three results.
  ahead_.push_back(statements.size());
  return {};
}

bool PostgresConnection::aheadAnswering() {
  // A failed read counts as answering, so that the caller goes on to `answerAhead` and gets the
  // failure there instead of waiting for ever.
  if (PQconsumeInput(connection_) != 1) return true;
  return !PQisBusy(connection_);
}

PostgresOutcome<std::vector<PostgresRows>> PostgresConnection::answerAhead() {
  if (ahead_.empty()) return std::unexpected(PostgresFailure{"nothing was sent ahead", ""});
  const auto count = ahead_.front();
  ahead_.pop_front();
  std::vector<PostgresRows> answers;
  std::optional<PostgresFailure> failed;
  for (std::size_t answered = 0; answered < count; ++answered) {
    pg_result* result = PQgetResult(connection_);
    if (!result) {
      // The connection broke: no answer of those sent after comes either.
      ahead_.clear();
      return std::unexpected(failed.value_or(connectionFailure()));
    }
    // The first failure is kept while the group's remaining results are still read, so the next
    // group starts at its own answers. With no sync between groups, one failure also makes the
    // later groups fail as not run, until `leaveAhead` syncs.
    if (!failed)
      failed = PQresultStatus(result) == PGRES_PIPELINE_ABORTED
                   ? std::optional(PostgresFailure{"not run: a statement sent before it failed", ""})
                   : resultFailure(result);
    answers.emplace_back(result);
    // Each statement's answer ends with a null.
    while (pg_result* rest = PQgetResult(connection_)) PQclear(rest);
  }
  if (failed) return std::unexpected(*failed);
  return answers;
}

// Failures among the answers discarded here are not reported; a caller that needs them calls
// `answerAhead` first.
PostgresOutcome<void> PostgresConnection::leaveAhead() {
  while (!ahead_.empty()) (void)answerAhead();
  if (PQpipelineStatus(connection_) == PQ_PIPELINE_OFF) return {};
  // The sync ends the aborted state a failed statement left, and its result must be read before
  // libpq lets the pipeline be closed.
  if (PQpipelineSync(connection_) != 1) return std::unexpected(connectionFailure());
  for (pg_result* result; (result = PQgetResult(connection_)) != nullptr;) {
    const bool synced = PQresultStatus(result) == PGRES_PIPELINE_SYNC;
    PQclear(result);
    if (synced) break;
  }
  if (PQexitPipelineMode(connection_) != 1) return std::unexpected(connectionFailure());
  return {};
}

}  // namespace tallowmere::service
