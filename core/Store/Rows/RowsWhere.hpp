#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/SQLite/SQLCondition.hpp"
#include "core/SQLite/SQLiteConnection.hpp"

namespace tallowmere::stored {

// Reads the rows of `select` (its columns and table, "SELECT ... FROM table") that `where` picks,
// in the order they were written, and makes each into a row value with `read`. A row that `read`
// cannot make (it answers nothing: a required column is empty or unreadable) is passed over.
template <typename Read>
auto readRowsWhere(SQLiteConnection& db, std::string_view select, SQLCondition where,
                   const std::vector<SQLValue>& values, Read read)
    -> SQLResult<std::vector<typename std::invoke_result_t<Read&, const SQLRow&>::value_type>> {
  using Row = typename std::invoke_result_t<Read&, const SQLRow&>::value_type;
  auto rows = db.rows(std::string(select) + " WHERE " + std::string(where.text()) + " ORDER BY rowid", values);
  if (!rows) return std::unexpected(rows.error());
  std::vector<Row> made;
  for (const auto& row : *rows)
    if (auto value = read(row)) made.push_back(std::move(*value));
  return made;
}

}  // namespace tallowmere::stored
