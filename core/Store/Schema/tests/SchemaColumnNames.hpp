#pragma once

#include <string>
#include <vector>

#include "core/Store/Schema/RecordStoreSchema.hpp"

namespace tallowmere::testing {

// The names of a table's columns in the order the schema lists them, as a file reports them.
inline std::vector<std::string> columnNamesOf(const RecordStoreSchema::Table& table) {
  std::vector<std::string> names;
  names.reserve(table.columns.size());
  for (const auto& column : table.columns) names.push_back(column.name);
  return names;
}

}  // namespace tallowmere::testing
