#pragma once

#include <string>
#include <string_view>

#include "core/Store/Rows/RecordRows.hpp"

namespace tallowmere {

// Undo writes a saved row back whole: every column but the id, so the row gets back its old
// updatedAt, deletedAt and deviceID too. `table` is one of the schema's fixed names; a row whose
// id has no row now matches nothing.
[[nodiscard]] inline SQLResult<void> writeBack(SQLiteConnection& db, std::string_view table,
                                               RecordRows::ColumnValues values) {
  SQLValue id = values.front().second;  // every value list begins with the id
  values.erase(values.begin());
  std::string sql = "UPDATE " + std::string(table) + " SET ";
  std::vector<SQLValue> bound;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += values[i].first + " = ?";
    bound.push_back(values[i].second);
  }
  sql += " WHERE id = ?";
  bound.push_back(std::move(id));
  return db.run(sql, bound);
}

}  // namespace tallowmere
