#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "service/Store/BodyFolder.hpp"
#include "service/Store/PostgresBodies.hpp"
#include "service/Store/ServiceStore.hpp"

namespace tallowmere::service {

class PostgresConnection;
struct PostgresFailure;

// The store on a PostgreSQL database, for a service whose data lives beyond one machine: the rows
// in one table ("service_rows"), a change committed in one transaction before it answers (with
// synchronous commit, so the server has it on its disk), and the bodies in a table of their own
// ("service_bodies", in the same transaction) or in a private folder several computers share.
// Bodies in the database are never held in memory: a start finds each by its size, and a read
// takes it from its row a window at a time, checked against its digest at its first read
// (`PostgresBodies`).
// One service keeps one database: it holds a lock of the database's as long as it is connected,
// and a second service waits for it, then gives up. A connection the server ended is made again
// once per call, which then runs again (every write is a replacement, so running one twice is
// harmless).
class PostgresServiceStore final : public ServiceStore {
 public:
  struct Settings {
    // A libpq connection string or a postgresql:// URL.
    std::string connection;
    // Where bodies go instead of the database.
    std::optional<std::filesystem::path> sharedBodies;
    // How long a start waits for another service to let the database go.
    std::chrono::milliseconds holdWait = std::chrono::seconds(30);
    // How long a start waits for a server that is not up yet (not answering, or answering that it
    // is starting or stopping), trying again every two seconds and telling `waiting` each time why
    // (which answers false to end the wait at once, a stop being asked for); a server that answers
    // and refuses the connection (a wrong password, no such database) is refused at once.
    std::chrono::milliseconds reachWait{0};
    std::function<bool(const std::string&)> waiting = nullptr;
  };

  static StoreResult<std::unique_ptr<PostgresServiceStore>> open(const Settings& settings);
  ~PostgresServiceStore() override;

  StoreResult<std::vector<ServiceRow>> rows() override;
  StoreResult<void> commit(const ServiceChange& change) override;
  // A change of rows and small bodies goes as one transaction left on its way on the session,
  // behind the ones sent before it (the server runs one session's statements in order, and a
  // failure leaves those after it unrun); any other goes alone once those before it have answered.
  bool sendsAhead() const override { return true; }
  void sendAhead(const ServiceChange& change) override;
  std::optional<StoreResult<void>> landedUnlessWoken() override;
  void wakeLanding() override;
  StoreResult<std::optional<std::string>> row(const std::string& table, const std::string& key) override;
  StoreResult<SharedBytes> body(const std::string& digest) override;
  StoreResult<SharedBytes> keptBody(const std::string& digest) override;
  // With a shared folder of bodies: the body in it, as the SQLite store writes ahead.
  StoreResult<void> writeAhead(const SharedBytes& bytes) override;
  StoreResult<void> keepOnlyBodies(const std::set<std::string>& named) override;
  StoreResult<void> dropBodies(const std::set<std::string>& digests) override;
  // The version in the table service_schema (none there: 0).
  StoreResult<int> schema() override;
  StoreResult<void> markSchema() override;

 private:
  PostgresServiceStore(std::unique_ptr<PostgresConnection> database, std::optional<BodyFolder> bodies,
                       std::shared_ptr<PostgresBodies> databaseBodies, std::chrono::milliseconds holdWait);
  StoreResult<void> prepareSession();
  StoreResult<int> schemaNow();
  StoreResult<void> storeBodiesOutOfLine();
  template <typename Call>
  auto withSession(Call call) -> decltype(call());
  // The same with the calls' lock held and every change sent ahead answered.
  template <typename Call>
  auto onSession(Call call) -> decltype(call());
  // With the calls' lock held: the answers of every change sent ahead read, and the pipeline
  // closed, so that a call of its own has the session to itself.
  void settleAhead();
  // With the calls' lock held: the oldest change on its way that is not answered yet, answered.
  void readAhead();
  StoreResult<void> inTransaction(const std::function<StoreResult<void>()>& steps);
  // The change in one transaction; `written`: the digests of the bodies it wrote (not kept before).
  StoreResult<void> commitOnce(const ServiceChange& change, std::set<std::string>& written);
  // The change's bodies its transaction writes into the database (none kept in a folder, nor one
  // read from its row, nor a large one the database holds already): those sent with its rows, and
  // those past a window, each sent alone.
  struct PostgresBodiesSent {
    std::vector<const ServiceBody*> together;
    std::vector<const ServiceBody*> alone;
  };
  StoreResult<PostgresBodiesSent> bodiesToSend(const ServiceChange& change);
  StoreResult<void> commitTogether(const ServiceChange& change, const std::vector<const ServiceBody*>& bodies,
                                   std::set<std::string>& written, bool begun = false);
  StoreResult<void> commitLargeFirst(const ServiceChange& change, const PostgresBodiesSent& sent,
                                     std::set<std::string>& written);
  // The size of the body in the database: from the sizes `rows` read, or asked for alone. With
  // the calls' lock held.
  StoreResult<std::size_t> bodySize(const std::string& digest);

  std::mutex calls_;
  std::unique_ptr<PostgresConnection> database_;
  std::optional<BodyFolder> bodies_;
  // The bodies in the database (none when they go to a folder).
  std::shared_ptr<PostgresBodies> databaseBodies_;
  // Every body's size, read with the rows in one statement, for the start (or put-back) that reads
  // them next; forgotten once the start has found every body, or at the next commit. Sorted by
  // digest.
  std::vector<std::pair<std::string, std::size_t>> sizesWithRows_;
  std::chrono::milliseconds holdWait_;
  // The changes sent ahead and not yet told, in order: the bodies each carries (those it sends, and
  // where their answers are among its statements' answers), whether it is on its way still, and once answered its
  // outcome (the digests of the bodies it wrote). `failedAhead_`: one of them failed, so every one
  // sent after it fails too until all are told.
  struct PostgresAhead {
    std::vector<ServiceBody> bodies;
    std::vector<std::string> sentBodies;
    std::size_t firstBody = 0;
    bool onItsWay = false;
    StoreResult<std::set<std::string>> outcome;
  };
  std::deque<PostgresAhead> ahead_;
  bool failedAhead_ = false;
  // Written to end a wait of `landedUnlessWoken` on the session's socket.
  int wake_ = -1;
};

}  // namespace tallowmere::service
