#pragma once

#include <string>

namespace tallowmere::service::storeSchema {

// The form of the rows a store holds, marked in the store itself (SQLite: its user_version; PostgreSQL:
// the table service_schema), so that a program reads only the forms it knows:
//   0  no mark: written before the mark, its bearer tokens perhaps in clear;
//   1  every bearer token kept as its digest (`stateRows::digestedTokens` brings a store of 0 there);
//   2  what an upload's commit answered kept for its retry (the table committedUploads), which an
//      older program would stop on as a table it does not know; a store of 1 has none to bring;
//   3  small bodies kept in the database beside the rows (SQLite: the table bodies), which an older
//      program would not find; a store of 2 has none to bring (its bodies stay the files they are);
//   4  those bodies under one index, of digest and size together (SQLite: a store of 3 has its table
//      of bodies rebuilt in that form as it opens, in one transaction, its rows untouched).
// A start migrates a store of an older form and marks it; a store of a newer form is refused.
inline constexpr int current = 4;

// Why a store of a newer form is not opened, naming where it is.
inline std::string newerRefusal(const std::string& where, int found) {
  return "the store at " + where + " was written by a newer tallowmere-service (schema " + std::to_string(found) +
         ", this one reads up to " + std::to_string(current) + ")";
}

}  // namespace tallowmere::service::storeSchema
