#pragma once

#include <string>
#include <vector>

#include "core/ServiceRules/SharedBytes.hpp"

namespace tallowmere::service {

// One kept row: the table it belongs to, its key there and its record as JSON text.
struct ServiceRow {
  std::string table;
  std::string key;
  std::string value;
  bool operator==(const ServiceRow&) const = default;
};

// Where a row lives, for a removal.
struct ServiceRowPlace {
  std::string table;
  std::string key;
  bool operator==(const ServiceRowPlace&) const = default;
};

// A body a row names by the lower-case hex SHA-256 of its bytes.
struct ServiceBody {
  std::string digest;
  SharedBytes bytes;
  bool operator==(const ServiceBody&) const = default;
};

// What one acknowledged change writes: its bodies first, then its rows and removals together.
struct ServiceChange {
  std::vector<ServiceBody> bodies;
  std::vector<ServiceRow> written;
  std::vector<ServiceRowPlace> removed;
  bool empty() const { return written.empty() && removed.empty(); }
};

}  // namespace tallowmere::service
