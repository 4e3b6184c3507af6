#include "service/Program/StoreCheck.hpp"

#include <set>

#include "service/Store/StateRows.hpp"

namespace tallowmere::service {

StoreResult<StoreCheck> checkStore(ServiceStore& store) {
  auto rows = store.rows();
  if (!rows) return std::unexpected(rows.error());
  StoreCheck check;
  check.rows = rows->size();
  std::set<std::string> read;
  // Row by row, so that each damaged body is named by the row that names it; a body named by
  // several rows is hashed once (the store remembers the bodies it checked).
  const stateRows::BodyReader body = [&](const std::string& digest) -> std::expected<SharedBytes, std::string> {
    read.insert(digest);
    auto found = store.body(digest);
    if (!found) return std::unexpected(found.error().reason);
    return std::move(*found);
  };
  for (const auto& row : *rows) {
    for (const auto& damaged : stateRows::tables({row}, body).damaged)
      check.damaged.push_back(stateRows::placeText(damaged.row.table, damaged.row.key) + ": " + damaged.reason);
  }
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
