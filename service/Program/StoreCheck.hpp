#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "service/Store/ServiceStore.hpp"

namespace tallowmere::service {

// What `tallowmere-service check` found: every row read, every body it names read whole and
// hashed, and each row that does not read (a body missing, short, or not matching its digest
// among them) as "<table> <key>: <reason>", a secret key by its digest (`stateRows::placeText`).
struct StoreCheck {
  std::size_t rows = 0;
  std::size_t bodies = 0;
  std::vector<std::string> damaged;
  bool operator==(const StoreCheck&) const = default;
};

// Reads only: nothing is written, moved or removed, so that it may run beside the service.
StoreResult<StoreCheck> checkStore(ServiceStore& store);

// The check's report for a person: a line for each damaged row, then the counts and the verdict.
std::string storeCheckText(const StoreCheck& check);

}  // namespace tallowmere::service
