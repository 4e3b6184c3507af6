/*
 * Reads all rows of a store, decodes them one at a time with a reader that fetches the bodies they
 * name, and turns the result into a report. A body that cannot be read becomes a damaged entry and
 * the check goes on; only a failure to list the rows ends it with an error.
 */
#include "service/Program/StoreCheck.hpp"

#include <map>

#include "service/Store/StateRows.hpp"

namespace tallowmere::service {

StoreResult<StoreCheck> checkStore(ServiceStore& store) {
  auto rows = store.rows();
  if (!rows) return std::unexpected(rows.error());
  StoreCheck check;
  check.rows = rows->size();
  std::map<std::string, std::expected<SharedBytes, std::string>> read;
  // Row by row, so that each damaged body is named by the row that names it; a body named by
  // several rows is hashed once.
  const stateRows::BodyReader body = [&](const std::string& digest) -> std::expected<SharedBytes, std::string> {
    // Failures are remembered as well as bodies, so a missing body is asked for once and the rows
    // naming it get the same reason.
    if (const auto known = read.find(digest); known != read.end()) return known->second;
    auto found = store.body(digest);
    return read
        .emplace(digest, found ? std::expected<SharedBytes, std::string>(std::move(*found))
                               : std::unexpected(found.error().reason))
        .first->second;
  };
  for (const auto& row : *rows) {
    for (const auto& damaged : stateRows::tables({row}, body).damaged)
      check.damaged.push_back(stateRows::placeText(damaged.row.table, damaged.row.key) + ": " + damaged.reason);
  }
  // Counts distinct digests asked for, failed ones included: three rows naming two digests between
  // them give 2. A body that no row names is neither read nor counted.
  check.bodies = read.size();
  return check;
}

std::string storeCheckText(const StoreCheck& check) {
  std::string text;
  for (const auto& damaged : check.damaged) text += "damaged: " + damaged + "\n";
  text += std::to_string(check.rows) + " rows, " + std::to_string(check.bodies) + " bodies read and hashed: ";
  if (check.damaged.empty()) return text + "all whole\n";
  return text + std::to_string(check.damaged.size()) + " damaged (start with --set-aside-damaged to move them aside)\n";
}

}  // namespace tallowmere::service
