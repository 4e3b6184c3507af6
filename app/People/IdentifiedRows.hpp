#pragma once

#include <cstddef>
#include <vector>

#include "base/UUID.hpp"

namespace tallowmere::app {

// The people and series lists name their rows by `id`. A new list with the same ids in the same
// order only changes items; any other list resets the model.
template <typename Row>
bool sameIdsInOrder(const std::vector<Row>& next, const std::vector<Row>& shown) {
  if (next.size() != shown.size()) return false;
  for (std::size_t i = 0; i < next.size(); ++i)
    if (next[i].id != shown[i].id) return false;
  return true;
}

// The row with `id`, or -1.
template <typename Row>
int rowWithId(const std::vector<Row>& rows, const base::UUID& id) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].id == id) return int(i);
  return -1;
}

}  // namespace tallowmere::app
