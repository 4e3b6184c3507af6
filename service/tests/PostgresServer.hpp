#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <expected>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace tallowmere::service::testing {

// A PostgreSQL server of the test program's own: a cluster made with initdb in a temporary folder
// and served by postgres on a Unix socket there and a loopback port, both run as an unprivileged
// user (PostgreSQL refuses to run as root; when the tests run as root it runs as "nobody"). One
// server serves the whole program: it starts when a test first asks for it and stops when the
// program's tests are done, failed or not (and with the program, should that die).
class PostgresServer {
 public:
  // The program's server, started at the first call; the failure says what to install or why it
  // did not start (with its log).
  static std::expected<PostgresServer*, std::string> shared();
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // The database "tallowmere" of the superuser "tallowmere" on the socket (no password needed there).
  std::string socketConnection() const;
  // The same database over TCP on loopback, where the server asks for the password.
  std::string passwordURL() const;
  static constexpr const char* password = "pw-9f3c-Marigold-Llama";

  // Drops the store's tables, so that a case starts from an empty database.
  void emptyDatabase() const;
  // Ends every connection of the service's (by its application name), waiting until they are gone.
  void endServiceConnections() const;

  void stop();
  // After `stop`: serves the same cluster again on the same socket and port (a database that went
  // away and came back); the failure with its log.
  std::expected<void, std::string> startAgain();

 private:
  PostgresServer() = default;
  std::expected<void, std::string> start();
  std::expected<void, std::string> startServing(int port);
  void readLog(int output);
  void adminRun(const char* sql) const;

  std::filesystem::path root_;
  std::string programs_;
  int port_ = 0;
  pid_t pid_ = -1;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::thread reader_;
  mutable std::mutex lock_;
  std::condition_variable told_;
  std::string log_;
  bool ready_ = false;
  bool ended_ = false;
};

}  // namespace tallowmere::service::testing
