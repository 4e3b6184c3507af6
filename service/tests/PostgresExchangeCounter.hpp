#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace tallowmere::service::testing {

// A Unix socket in front of a PostgreSQL server that passes every byte on both ways and counts
// what its clients ask: each exchange (a Sync, which ends a pipeline or a statement sent with
// parameters, or a simple query), each statement run (an Execute, or a simple query) and each
// statement's text sent to be parsed (a Parse, or a simple query). A client's count is made before
// its bytes go on, so a call answered has been counted whole. One thread relays every connection, a
// client's bytes sent on whole before the next are read.
class PostgresExchangeCounter {
 public:
  // In front of the server at the libpq connection string's "host" (a socket folder) and "port".
  PostgresExchangeCounter(const std::filesystem::path& folder, const std::string& serverConnection);
  ~PostgresExchangeCounter();
  PostgresExchangeCounter(const PostgresExchangeCounter&) = delete;
  PostgresExchangeCounter& operator=(const PostgresExchangeCounter&) = delete;

  // The server's connection string with its host and port this counter's.
  std::string connection() const { return connection_; }
  int exchanges() const { return exchanges_.load(); }
  int statements() const { return statements_.load(); }
  int parses() const { return parses_.load(); }
  // Every byte the clients sent.
  std::size_t bytesSent() const { return bytesSent_.load(); }
  // The most transactions a client had begun and not yet seen answered as committed (or rolled
  // back) at once: 1 for a client that waits for each commit's answer before it sends the next.
  int mostTransactionsOnTheirWay() const { return mostTransactionsOnTheirWay_.load(); }

 private:
  void relay();

  std::string connection_;
  std::filesystem::path upstream_;
  int listening_ = -1;
  int stop_[2] = {-1, -1};
  std::atomic<int> exchanges_ = 0;
  std::atomic<int> statements_ = 0;
  std::atomic<int> parses_ = 0;
  std::atomic<std::size_t> bytesSent_ = 0;
  std::atomic<int> mostTransactionsOnTheirWay_ = 0;
  std::thread relaying_;
};

}  // namespace tallowmere::service::testing
