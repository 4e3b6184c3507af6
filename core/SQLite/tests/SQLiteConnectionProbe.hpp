#pragma once

#include <cstdint>

#include "core/SQLite/SQLiteConnection.hpp"

namespace tallowmere {

// What tests read of a connection that the program never asks for; the connection names this class
// its friend.
class SQLiteConnectionProbe {
 public:
  explicit SQLiteConnectionProbe(const SQLiteConnection& connection) : connection_(connection) {}
  // How many prepared statements are kept for reuse.
  int keptStatements() const { return connection_.keptStatements(); }
  // How many times its statements have tried again a file another connection held locked.
  std::int64_t lockRetries() const { return connection_.lockRetries_; }

 private:
  const SQLiteConnection& connection_;
};

inline SQLiteConnectionProbe probeOf(const SQLiteConnection& connection) { return SQLiteConnectionProbe(connection); }

}  // namespace tallowmere
