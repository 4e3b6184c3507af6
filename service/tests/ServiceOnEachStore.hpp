#pragma once

#include <expected>
#include <string>

#include "service/tests/ServiceProcess.hpp"

namespace tallowmere::service::testing {

// The store a case runs the program on: SQLite in its data folder, or the test program's own
// PostgreSQL.
struct ServiceStoreKind {
  const char* name;
  bool postgres;
};

// Points the program at the test program's PostgreSQL, its service tables emptied first so that no
// case sees another's rows: the connection it was given, or why there is none.
std::expected<std::string, std::string> serveOnEmptiedDatabase(ServiceProcess& service);

}  // namespace tallowmere::service::testing
