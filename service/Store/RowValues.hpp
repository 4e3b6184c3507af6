#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>

#include "service/Store/RowCoding.hpp"
#include "service/Store/RowKeys.hpp"
#include "service/Store/ServiceRows.hpp"

namespace tallowmere::service::stateRows {

// A count the rules go on adding to (a revision, a report's number, seconds used): never negative,
// and far enough below the largest number that adding to it cannot overflow.
inline std::int64_t checkedCount(std::int64_t count) {
  if (count < 0 || count > (std::int64_t(1) << 62)) throw std::invalid_argument("a count out of range");
  return count;
}

// A row's record into its place in a table, its key read first.
template <typename Map>
void putRow(Map& map, const ServiceRow& row) {
  auto key = rowKeyFrom<typename Map::key_type>(row.key);
  map.insert_or_assign(std::move(key), rowRecord<typename Map::mapped_type>(row.value));
}

// A row of a list into its place, by its position.
template <typename V>
void putListRow(std::map<std::int64_t, V>& list, const ServiceRow& row) {
  const auto position = rowPosition(row.key);
  list.insert_or_assign(position, rowRecord<V>(row.value));
}

// A row holding a count into its place.
template <typename Map>
void putCountRow(Map& map, const ServiceRow& row) {
  auto key = rowKeyFrom<typename Map::key_type>(row.key);
  map.insert_or_assign(std::move(key), checkedCount(rowRecord<std::int64_t>(row.value)));
}

}  // namespace tallowmere::service::stateRows
