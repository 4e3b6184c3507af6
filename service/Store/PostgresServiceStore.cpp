#include "service/Store/PostgresServiceStore.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <ranges>
#include <set>
#include <thread>

#include "service/Store/PostgresArrays.hpp"
#include "service/Store/PostgresConnection.hpp"
#include "service/Store/StateRows.hpp"
#include "service/Store/UnflushedChanges.hpp"

namespace tallowmere::service {

namespace {

// The lock a service holds on its database while connected: one number of the program's own.
constexpr const char* postgresStoreTakeHold = "SELECT pg_advisory_lock(8386103194122939749)";
constexpr const char* postgresLockNotAvailable = "55P03";

// The statements of every commit, each prepared on each session: parsed once, and planned once for
// any values. The removal's one plan is made by key lookups (`postgresStoreRemovalPlan`), which stay
// right however large the table grows after it was made: a plan the server chose by the table's
// size, kept from a small table, would read all of it at every removal (and a plan made at each
// removal, as the server does for it unless told, costs a seventh of the server's work an object).
constexpr const char* postgresStoreBegin = "BEGIN";
constexpr const char* postgresStoreCommit = "COMMIT";
constexpr const char* postgresStoreUnflushed = "SET LOCAL synchronous_commit = off";
constexpr const char* postgresStoreRemovalPlan =
    "SELECT set_config('plan_cache_mode', 'force_generic_plan', true), set_config('enable_seqscan', 'off', true), "
    "set_config('enable_hashjoin', 'off', true), set_config('enable_mergejoin', 'off', true)";
constexpr const char* postgresStorePutBody =
    "INSERT INTO service_bodies (digest, bytes) VALUES ($1, $2) ON CONFLICT (digest) DO NOTHING RETURNING digest";
constexpr const char* postgresStoreWriteRows =
    "INSERT INTO service_rows (tbl, key, value) SELECT * FROM unnest($1::bytea[], $2::bytea[], $3::bytea[]) "
    "ON CONFLICT (tbl, key) DO UPDATE SET value = EXCLUDED.value";
constexpr const char* postgresStoreRemoveRows =
    "DELETE FROM service_rows USING unnest($1::bytea[], $2::bytea[]) AS gone (tbl, key) "
    "WHERE service_rows.tbl = gone.tbl AND service_rows.key = gone.key";

StoreFailure postgresStoreFailure(const std::string& what, const PostgresFailure& failure) {
  constexpr const char* diskFull = "53100";
  return StoreFailure{what + ": " + failure.message + (failure.state.empty() ? "" : " (" + failure.state + ")"),
                      failure.state == diskFull};
}

// libpq's words on one line of the log (it puts hints on lines of their own).
std::string postgresStoreOneLine(const std::string& words) {
  std::string line;
  for (const char c : words) {
    const bool space = c == '\n' || c == '\t' || c == ' ';
    if (!space || (!line.empty() && line.back() != ' ')) line += space ? ' ' : c;
  }
  return line;
}

// A connection, tried again while the server is not up yet and the settings' wait lasts.
StoreResult<std::unique_ptr<PostgresConnection>> postgresStoreConnect(const PostgresServiceStore::Settings& settings) {
  constexpr auto interval = std::chrono::seconds(2);
  const auto until = std::chrono::steady_clock::now() + settings.reachWait;
  for (;;) {
    auto database = PostgresConnection::open(settings.connection, "tallowmere-service");
    if (database) return std::move(*database);
    const auto left = until - std::chrono::steady_clock::now();
    if (left <= decltype(left)::zero() || !postgresServerNotUpYet(settings.connection))
      return std::unexpected(postgresStoreFailure("the database cannot be reached", database.error()));
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
    const bool goOn = !settings.waiting ||
                      settings.waiting("the database is not up yet (" + postgresStoreOneLine(database.error().message) +
                                       "): trying again in " + std::to_string(interval.count()) + " s, for " +
                                       std::to_string(seconds) + " s more");
    if (!goOn) return std::unexpected(postgresStoreFailure("the database cannot be reached", database.error()));
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(interval, left));
  }
}

// Every row the change writes in one statement and every row it removes in another, each given
// its rows as arrays: a commit of many requests' rows is parsed, planned and run as often as one
// row's. Sent within its transaction: one that may wait for the next flush answers once its commit
// is in the server's log, unsynced (the next synchronous commit syncs the log up to itself, and so
// every commit before it). The statements point into this, which outlives them.
class PostgresStoreRowSteps {
 public:
  explicit PostgresStoreRowSteps(const ServiceChange& change) : unflushed_(changeMayWaitForFlush(change)) {
    // A place written twice keeps its last value, as statements one after another would (a
    // statement of arrays may not change one row twice).
    std::set<std::pair<std::string_view, std::string_view>> placed;
    std::vector<std::string_view> tables, keys, values;
    for (const auto& row : std::views::reverse(change.written)) {
      if (!placed.emplace(row.table, row.key).second) continue;
      tables.push_back(row.table);
      keys.push_back(row.key);
      values.push_back(row.value);
    }
    if (!tables.empty()) written_ = {postgresByteaArray(tables), postgresByteaArray(keys), postgresByteaArray(values)};
    tables.clear();
    keys.clear();
    for (const auto& place : change.removed) {
      tables.push_back(place.table);
      keys.push_back(place.key);
    }
    if (!tables.empty()) removed_ = {postgresByteaArray(tables), postgresByteaArray(keys)};
  }

  std::vector<PostgresStatement> statements() const {
    std::vector<PostgresStatement> steps;
    if (unflushed_) steps.push_back({postgresStoreUnflushed, {}});
    if (!written_.empty()) steps.push_back({postgresStoreWriteRows, {written_[0], written_[1], written_[2]}});
    if (!removed_.empty()) {
      steps.push_back({postgresStoreRemovalPlan, {}});
      steps.push_back({postgresStoreRemoveRows, {removed_[0], removed_[1]}});
    }
    return steps;
  }

 private:
  bool unflushed_;
  std::vector<std::string> written_;
  std::vector<std::string> removed_;
};

// A transaction's statements: BEGIN (unless begun), each body's insert, the rows', COMMIT. The
// statements point into this, which outlives them.
class PostgresStoreCommitSteps {
 public:
  PostgresStoreCommitSteps(const ServiceChange& change, const std::vector<const ServiceBody*>& bodies, bool begun)
      : rows_(change) {
    if (!begun) steps_.push_back({postgresStoreBegin, {}});
    firstBody_ = steps_.size();
    copies_.reserve(bodies.size());
    for (const ServiceBody* body : bodies) {
      copies_.push_back(body->bytes.copy());
      const std::string_view bytes(reinterpret_cast<const char*>(copies_.back().data()), copies_.back().size());
      // Answers the digest when it wrote the row: one there already is the same bytes.
      steps_.push_back({postgresStorePutBody, {body->digest, bytes}});
    }
    std::ranges::move(rows_.statements(), std::back_inserter(steps_));
    steps_.push_back({postgresStoreCommit, {}});
  }

  const std::vector<PostgresStatement>& statements() const { return steps_; }
  // Where the bodies' answers begin among the statements'.
  std::size_t firstBody() const { return firstBody_; }

 private:
  PostgresStoreRowSteps rows_;
  std::vector<base::Bytes> copies_;
  std::vector<PostgresStatement> steps_;
  std::size_t firstBody_ = 0;
};

// The most statements a change sent ahead has: the answers of the two on their way stay well
// within the socket's buffers, so that a blocking send never waits on a server waiting on it.
constexpr std::size_t postgresStoreAheadMost = 128;

StoreFailure postgresStoreNotRun() { return StoreFailure{"not run: a change sent before it failed"}; }

}  // namespace

PostgresServiceStore::PostgresServiceStore(std::unique_ptr<PostgresConnection> database,
                                           std::optional<BodyFolder> bodies,
                                           std::shared_ptr<PostgresBodies> databaseBodies,
                                           std::chrono::milliseconds holdWait)
    : database_(std::move(database)),
      bodies_(std::move(bodies)),
      databaseBodies_(std::move(databaseBodies)),
      holdWait_(holdWait),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PostgresServiceStore::~PostgresServiceStore() {
  if (wake_ >= 0) ::close(wake_);
}

StoreResult<std::unique_ptr<PostgresServiceStore>> PostgresServiceStore::open(const Settings& settings) {
  std::optional<BodyFolder> bodies;
  if (settings.sharedBodies) {
    auto folder = BodyFolder::open(*settings.sharedBodies);
    if (!folder) return std::unexpected(folder.error());
    bodies = std::move(*folder);
  }
  auto database = postgresStoreConnect(settings);
  if (!database) return std::unexpected(database.error());
  auto databaseBodies = bodies ? nullptr : PostgresBodies::over(settings.connection);
  std::unique_ptr<PostgresServiceStore> store(
      new PostgresServiceStore(std::move(*database), std::move(bodies), std::move(databaseBodies), settings.holdWait));
  if (auto prepared = store->prepareSession(); !prepared) return std::unexpected(prepared.error());
  return store;
}

// Run on every new connection: the database's hold, a commit that waits for the server's disk, and
// the tables.
StoreResult<void> PostgresServiceStore::prepareSession() {
  const std::string wait = std::to_string(holdWait_.count()) + "ms";
  if (auto set = database_->run("SELECT set_config('lock_timeout', $1, false)", {wait}); !set)
    return std::unexpected(postgresStoreFailure("the database refuses a lock time-out", set.error()));
  if (auto held = database_->run(postgresStoreTakeHold); !held) {
    if (held.error().state == postgresLockNotAvailable)
      return std::unexpected(StoreFailure{"another tallowmere-service keeps its rows in this database"});
    return std::unexpected(postgresStoreFailure("the database's lock cannot be taken", held.error()));
  }
  if (auto set = database_->run("SELECT set_config('lock_timeout', '0', false)"); !set)
    return std::unexpected(postgresStoreFailure("the database refuses a lock time-out", set.error()));
  // "off" answers a commit before the server has it on its disk; every other value waits for it.
  auto synchronous = database_->run("SHOW synchronous_commit");
  if (!synchronous) return std::unexpected(postgresStoreFailure("the database does not answer", synchronous.error()));
  if (synchronous->count() == 1 && synchronous->at(0, 0) == "off") {
    if (auto set = database_->run("SET synchronous_commit TO on"); !set)
      return std::unexpected(postgresStoreFailure("the database refuses synchronous commits", set.error()));
  }
  // Keys and values are kept as their bytes: any text a client sends is kept whole, and rows sort
  // by their bytes as they do in the SQLite store.
  for (const char* table :
       {"CREATE TABLE IF NOT EXISTS service_rows (tbl bytea NOT NULL, key bytea NOT NULL, value bytea NOT NULL, "
        "PRIMARY KEY (tbl, key))",
        "CREATE TABLE IF NOT EXISTS service_bodies (digest text PRIMARY KEY, bytes bytea NOT NULL)",
        // One row at most: the form the rows are in (storeSchema).
        "CREATE TABLE IF NOT EXISTS service_schema (one boolean PRIMARY KEY DEFAULT true CHECK (one), "
        "version integer NOT NULL)"})
    if (auto made = database_->run(table); !made)
      return std::unexpected(postgresStoreFailure("the store's tables cannot be made", made.error()));
  if (auto stored = storeBodiesOutOfLine(); !stored) return stored;
  for (const char* statement :
       {postgresStoreBegin, postgresStoreCommit, postgresStoreUnflushed, postgresStoreRemovalPlan, postgresStorePutBody,
        postgresStoreWriteRows, postgresStoreRemoveRows})
    if (auto prepared = database_->prepare(statement); !prepared)
      return std::unexpected(postgresStoreFailure("the store's statements cannot be prepared", prepared.error()));
  auto schema = schemaNow();
  if (!schema) return std::unexpected(schema.error());
  if (*schema > storeSchema::current) {
    auto named = database_->run("SELECT current_database()::text");
    const std::string database = named && named->count() == 1 ? std::string(named->at(0, 0)) : "?";
    return std::unexpected(
        StoreFailure{storeSchema::newerRefusal("PostgreSQL database \"" + database + "\"", *schema)});
  }
  return {};
}

// Bodies uncompressed and out of line, so that a window of one reads its own stretch alone (a
// compressed one is read whole by the server for any window); bodies written before keep their
// form and read the same. Asked first: the change waits for a lock no dump in progress lets go.
StoreResult<void> PostgresServiceStore::storeBodiesOutOfLine() {
  auto storage = database_->run(
      "SELECT attstorage::text FROM pg_attribute WHERE attrelid = 'service_bodies'::regclass AND attname = 'bytes'");
  if (!storage) return std::unexpected(postgresStoreFailure("the bodies' table cannot be read", storage.error()));
  if (storage->count() == 1 && storage->at(0, 0) == "e") return {};
  if (auto set = database_->run("ALTER TABLE service_bodies ALTER COLUMN bytes SET STORAGE EXTERNAL"); !set)
    return std::unexpected(postgresStoreFailure("the bodies' table cannot be changed", set.error()));
  return {};
}

StoreResult<int> PostgresServiceStore::schemaNow() {
  auto read = database_->run("SELECT version::text FROM service_schema");
  if (!read) return std::unexpected(postgresStoreFailure("the store's schema cannot be read", read.error()));
  if (read->count() == 0) return 0;
  try {
    return std::stoi(std::string(read->at(0, 0)));
  } catch (const std::exception&) {
    return std::unexpected(StoreFailure{"the store's schema is not a number"});
  }
}

// The call, and once more on a fresh connection when the server ended this one meanwhile.
template <typename Call>
auto PostgresServiceStore::withSession(Call call) -> decltype(call()) {
  std::lock_guard held(calls_);
  settleAhead();
  return onSession(call);
}

template <typename Call>
auto PostgresServiceStore::onSession(Call call) -> decltype(call()) {
  for (int attempt = 0;; ++attempt) {
    if (!database_->standing()) {
      if (auto again = database_->reconnect(); !again)
        return std::unexpected(postgresStoreFailure("the database cannot be reached", again.error()));
      if (auto prepared = prepareSession(); !prepared) return std::unexpected(prepared.error());
    }
    auto answer = call();
    if (answer || database_->standing() || attempt == 1) return answer;
  }
}

StoreResult<void> PostgresServiceStore::inTransaction(const std::function<StoreResult<void>()>& steps) {
  if (auto begun = database_->run("BEGIN"); !begun)
    return std::unexpected(postgresStoreFailure("the change cannot begin", begun.error()));
  auto done = steps();
  if (done) {
    if (auto committed = database_->run("COMMIT"); !committed)
      return std::unexpected(postgresStoreFailure("the change cannot be committed", committed.error()));
    return {};
  }
  if (database_->standing()) (void)database_->run("ROLLBACK");
  return done;
}

StoreResult<std::vector<ServiceRow>> PostgresServiceStore::rows() {
  return withSession([&]() -> StoreResult<std::vector<ServiceRow>> {
    // Row by row as the server sends them: never every row twice in memory (the server's answer
    // and the rows made of it).
    std::vector<ServiceRow> rows;
    auto read = database_->each("SELECT tbl, key, value FROM service_rows ORDER BY tbl, key", [&](const auto& row) {
      rows.push_back({std::string(row.at(0, 0)), std::string(row.at(0, 1)), std::string(row.at(0, 2))});
    });
    if (!read) return std::unexpected(postgresStoreFailure("the rows cannot be read", read.error()));
    if (!databaseBodies_) return rows;
    // The sizes alone: the server reads them from each value's header, never its bytes.
    sizesWithRows_.clear();
    auto sizes = database_->each("SELECT digest, octet_length(bytes)::text FROM service_bodies", [&](const auto& row) {
      sizesWithRows_.emplace_back(std::string(row.at(0, 0)), std::stoull(std::string(row.at(0, 1))));
    });
    if (!sizes) return std::unexpected(postgresStoreFailure("the bodies' sizes cannot be read", sizes.error()));
    std::ranges::sort(sizesWithRows_);
    return rows;
  });
}

StoreResult<std::optional<std::string>> PostgresServiceStore::row(const std::string& table, const std::string& key) {
  return withSession([&]() -> StoreResult<std::optional<std::string>> {
    auto found = database_->run("SELECT value FROM service_rows WHERE tbl = $1 AND key = $2", {table, key});
    if (!found) return std::unexpected(postgresStoreFailure("a row cannot be read", found.error()));
    if (found->count() == 0) return std::optional<std::string>();
    return std::optional(std::string(found->at(0, 0)));
  });
}

StoreResult<void> PostgresServiceStore::commitOnce(const ServiceChange& change, std::set<std::string>& written) {
  written.clear();
  if (bodies_) {
    if (auto written = bodies_->write(change.bodies); !written) return written;
    if (change.empty()) return {};
  }
  auto sent = bodiesToSend(change);
  if (!sent) return std::unexpected(sent.error());
  if (change.empty() && sent->together.empty() && sent->alone.empty()) return {};
  auto done =
      sent->alone.empty() ? commitTogether(change, sent->together, written) : commitLargeFirst(change, *sent, written);
  if (!done && database_->standing()) (void)database_->run("ROLLBACK");
  return done;
}

// The whole transaction, its bodies and its rows, in one round trip.
StoreResult<void> PostgresServiceStore::commitTogether(const ServiceChange& change,
                                                       const std::vector<const ServiceBody*>& bodies,
                                                       std::set<std::string>& written, bool begun) {
  const PostgresStoreCommitSteps steps(change, bodies, begun);
  const auto firstBody = steps.firstBody();
  auto done = database_->runTogether(steps.statements());
  if (!done) return std::unexpected(postgresStoreFailure("the change cannot be committed", done.error()));
  for (std::size_t i = 0; i < bodies.size(); ++i)
    if ((*done)[firstBody + i].count() == 1) written.insert(bodies[i]->digest);
  return {};
}

// Large bodies one at a time in the transaction, so that no more than one is ever copied out at
// once, then the rest together.
StoreResult<void> PostgresServiceStore::commitLargeFirst(const ServiceChange& change, const PostgresBodiesSent& sent,
                                                         std::set<std::string>& written) {
  if (auto begun = database_->run("BEGIN"); !begun)
    return std::unexpected(postgresStoreFailure("the change cannot begin", begun.error()));
  for (const ServiceBody* body : sent.alone) {
    const auto copy = body->bytes.copy();
    const std::string_view bytes(reinterpret_cast<const char*>(copy.data()), copy.size());
    auto put = database_->run(postgresStorePutBody, {body->digest, bytes});
    if (!put) return std::unexpected(postgresStoreFailure("body " + body->digest + " cannot be written", put.error()));
    if (put->count() == 1) written.insert(body->digest);
  }
  return commitTogether(change, sent.together, written, true);
}

StoreResult<PostgresServiceStore::PostgresBodiesSent> PostgresServiceStore::bodiesToSend(const ServiceChange& change) {
  PostgresBodiesSent sent;
  if (bodies_) return sent;
  std::vector<std::string_view> large;
  for (const auto& body : change.bodies) {
    if (!isBodyDigest(body.digest)) return std::unexpected(StoreFailure{"a body without a digest"});
    // Bytes read from their row are in it already.
    if (body.bytes.keptPlace() == databaseBodies_->placeOf(body.digest)) continue;
    if (body.bytes.size() <= PostgresBodies::window) {
      sent.together.push_back(&body);
      continue;
    }
    sent.alone.push_back(&body);
    large.push_back(body.digest);
  }
  if (large.empty()) return sent;
  // The same digest is the same bytes: a large body kept already is not sent again (a small one
  // costs less sent than asked about first).
  const auto digests = postgresTextArray(large);
  auto kept = database_->run("SELECT digest FROM service_bodies WHERE digest = ANY($1::text[])", {digests});
  if (!kept) return std::unexpected(postgresStoreFailure("the bodies cannot be read", kept.error()));
  std::set<std::string_view> there;
  for (int i = 0; i < kept->count(); ++i) there.insert(kept->at(i, 0));
  std::erase_if(sent.alone, [&](const ServiceBody* body) { return there.contains(body->digest); });
  return sent;
}

StoreResult<void> PostgresServiceStore::commit(const ServiceChange& change) {
  if (change.empty() && change.bodies.empty()) return {};
  std::set<std::string> written;
  auto committed = withSession([&] {
    std::vector<std::pair<std::string, std::size_t>>().swap(sizesWithRows_);
    return commitOnce(change, written);
  });
  // Kept in their rows now: whoever holds them reads them from there, and their memory goes.
  if (committed && databaseBodies_)
    for (const auto& body : change.bodies)
      databaseBodies_->keep(body.bytes, body.digest, written.contains(body.digest));
  return committed;
}

void PostgresServiceStore::sendAhead(const ServiceChange& change) {
  std::lock_guard held(calls_);
  PostgresAhead sending{change.bodies, {}, {}, false, std::set<std::string>()};
  // Bodies in a folder, a large one, or one that may be kept already go alone.
  bool alone = bodies_.has_value();
  std::vector<const ServiceBody*> together;
  for (const auto& body : change.bodies) {
    if (alone || body.bytes.keptPlace() == databaseBodies_->placeOf(body.digest)) continue;
    alone = !isBodyDigest(body.digest) || body.bytes.size() > PostgresBodies::window;
    together.push_back(&body);
  }
  if (failedAhead_) {
    sending.outcome = std::unexpected(postgresStoreNotRun());
  } else if (!alone && database_->standing()) {
    const PostgresStoreCommitSteps steps(change, together, false);
    if (steps.statements().size() <= postgresStoreAheadMost) {
      std::vector<std::pair<std::string, std::size_t>>().swap(sizesWithRows_);
      sending.firstBody = steps.firstBody();
      for (const ServiceBody* body : together) sending.sentBodies.push_back(body->digest);
      auto sent = database_->sendAhead(steps.statements());
      sending.onItsWay = static_cast<bool>(sent);
      if (!sent) {
        sending.outcome = std::unexpected(postgresStoreFailure("the change cannot be committed", sent.error()));
        failedAhead_ = true;
      }
      ahead_.push_back(std::move(sending));
      return;
    }
  }
  if (sending.outcome) {
    // Once every change before it has answered, and only when each of them landed.
    settleAhead();
    if (failedAhead_) {
      sending.outcome = std::unexpected(postgresStoreNotRun());
    } else {
      std::set<std::string> written;
      auto committed = onSession([&] {
        std::vector<std::pair<std::string, std::size_t>>().swap(sizesWithRows_);
        return commitOnce(change, written);
      });
      if (committed)
        sending.outcome = std::move(written);
      else
        sending.outcome = std::unexpected(committed.error());
    }
  }
  if (!sending.outcome) failedAhead_ = true;
  ahead_.push_back(std::move(sending));
}

void PostgresServiceStore::readAhead() {
  const auto oldest = std::ranges::find_if(ahead_, &PostgresAhead::onItsWay);
  if (oldest == ahead_.end()) return;
  oldest->onItsWay = false;
  auto answers = database_->answerAhead();
  if (!answers) {
    oldest->outcome = std::unexpected(postgresStoreFailure("the change cannot be committed", answers.error()));
    failedAhead_ = true;
    return;
  }
  std::set<std::string> written;
  for (std::size_t i = 0; i < oldest->sentBodies.size(); ++i)
    if ((*answers)[oldest->firstBody + i].count() == 1) written.insert(oldest->sentBodies[i]);
  oldest->outcome = std::move(written);
}

void PostgresServiceStore::settleAhead() {
  // A pipeline left open once its changes were told is closed by the next call that needs it closed.
  if (ahead_.empty() && !database_->aheadUnread() && !failedAhead_) return;
  while (std::ranges::any_of(ahead_, &PostgresAhead::onItsWay)) readAhead();
  if (database_->standing()) {
    (void)database_->leaveAhead();
    // A failed transaction stays open on the session, aborted, until it is rolled back.
    if (failedAhead_) (void)database_->run("ROLLBACK");
  }
  // The answers a wait of `landedUnlessWoken` waits for may have been read here.
  wakeLanding();
}

std::optional<StoreResult<void>> PostgresServiceStore::landedUnlessWoken() {
  std::unique_lock held(calls_);
  while (true) {
    if (ahead_.empty()) return std::unexpected(StoreFailure{"nothing was sent ahead"});
    if (!ahead_.front().onItsWay) break;
    if (!database_->standing() || database_->aheadAnswering()) {
      readAhead();
      continue;
    }
    std::array<pollfd, 2> waiting{{{database_->socket(), POLLIN, 0}, {wake_, POLLIN, 0}}};
    held.unlock();
    (void)::poll(waiting.data(), waiting.size(), -1);
    const bool woken = (waiting[1].revents & POLLIN) != 0;
    std::uint64_t count = 0;
    if (woken) (void)!::read(wake_, &count, sizeof count);
    held.lock();
    if (woken) return std::nullopt;
  }
  auto landed = std::move(ahead_.front());
  ahead_.pop_front();
  // Every change sent after a failed one has been told: the session is made ready for the next.
  if (ahead_.empty() && failedAhead_) {
    settleAhead();
    failedAhead_ = false;
  }
  if (!landed.outcome) return StoreResult<void>(std::unexpected(landed.outcome.error()));
  // Kept in their rows now: whoever holds them reads them from there, and their memory goes.
  if (databaseBodies_)
    for (const auto& body : landed.bodies)
      databaseBodies_->keep(body.bytes, body.digest, landed.outcome->contains(body.digest));
  return StoreResult<void>();
}

void PostgresServiceStore::wakeLanding() {
  const std::uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
}

StoreResult<std::size_t> PostgresServiceStore::bodySize(const std::string& digest) {
  return withSession([&]() -> StoreResult<std::size_t> {
    const auto found =
        std::ranges::lower_bound(sizesWithRows_, digest, {}, &std::pair<std::string, std::size_t>::first);
    if (found != sizesWithRows_.end() && found->first == digest) return found->second;
    auto read = database_->run("SELECT octet_length(bytes)::text FROM service_bodies WHERE digest = $1", {digest});
    if (!read) return std::unexpected(postgresStoreFailure("body " + digest + " cannot be read", read.error()));
    if (read->count() != 1) return std::unexpected(StoreFailure{"body " + digest + " is not kept"});
    return static_cast<std::size_t>(std::stoull(std::string(read->at(0, 0))));
  });
}

StoreResult<SharedBytes> PostgresServiceStore::body(const std::string& digest) {
  if (bodies_) return bodies_->read(digest);
  if (!isBodyDigest(digest)) return std::unexpected(StoreFailure{"a body without a digest"});
  auto size = bodySize(digest);
  if (!size) return std::unexpected(size.error());
  return databaseBodies_->checked(digest, *size);
}

StoreResult<SharedBytes> PostgresServiceStore::keptBody(const std::string& digest) {
  if (bodies_) return bodies_->readKept(digest);
  if (!isBodyDigest(digest)) return std::unexpected(StoreFailure{"a body without a digest"});
  auto size = bodySize(digest);
  if (!size) return std::unexpected(size.error());
  return databaseBodies_->kept(digest, *size);
}

StoreResult<void> PostgresServiceStore::writeAhead(const SharedBytes& bytes) {
  if (bodies_) return bodies_->writeAhead(bytes);
  return {};
}

StoreResult<int> PostgresServiceStore::schema() {
  return withSession([&] { return schemaNow(); });
}

StoreResult<void> PostgresServiceStore::markSchema() {
  return withSession([&]() -> StoreResult<void> {
    const auto mark = "INSERT INTO service_schema (version) VALUES (" + std::to_string(storeSchema::current) +
                      ") ON CONFLICT (one) DO UPDATE SET version = excluded.version";
    auto marked = database_->run(mark.c_str());
    if (!marked) return std::unexpected(postgresStoreFailure("the store's schema cannot be marked", marked.error()));
    return {};
  });
}

StoreResult<void> PostgresServiceStore::keepOnlyBodies(const std::set<std::string>& named) {
  if (bodies_) return bodies_->keepOnly(named);
  return withSession([&] {
    // The start that read the sizes has found every body by now.
    std::vector<std::pair<std::string, std::size_t>>().swap(sizesWithRows_);
    return inTransaction([&]() -> StoreResult<void> {
      auto kept = database_->run("SELECT digest FROM service_bodies");
      if (!kept) return std::unexpected(postgresStoreFailure("the bodies cannot be listed", kept.error()));
      for (int i = 0; i < kept->count(); ++i) {
        const std::string digest(kept->at(i, 0));
        if (named.contains(digest)) continue;
        if (auto gone = database_->run("DELETE FROM service_bodies WHERE digest = $1", {digest}); !gone)
          return std::unexpected(postgresStoreFailure("body " + digest + " cannot be removed", gone.error()));
      }
      return {};
    });
  });
}

StoreResult<void> PostgresServiceStore::dropBodies(const std::set<std::string>& digests) {
  if (bodies_) return bodies_->drop(digests);
  return withSession([&] {
    return inTransaction([&]() -> StoreResult<void> {
      for (const auto& digest : digests)
        if (auto gone = database_->run("DELETE FROM service_bodies WHERE digest = $1", {digest}); !gone)
          return std::unexpected(postgresStoreFailure("body " + digest + " cannot be removed", gone.error()));
      return {};
    });
  });
}

}  // namespace tallowmere::service
