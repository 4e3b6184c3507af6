#pragma once

#include <chrono>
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
};

}  // namespace tallowmere::service
