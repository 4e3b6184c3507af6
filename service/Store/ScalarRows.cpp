/*
 * Codes three standalone values of the tables as row texts and reads them back, the two functions
 * agreeing only through their key strings, so a key renamed in one must be renamed in the other.
 */
#include "service/Store/ScalarRows.hpp"

#include <cstdint>
#include <optional>

#include "service/Store/RowCoding.hpp"
#include "service/Store/RowValues.hpp"

namespace tallowmere::service::stateRows {

std::map<std::string, std::string> scalarRowTexts(const RulesTables& tables, const RulesReportTables& reports) {
  return {{"approvedBy", rowText(tables.approvedBy)},
          {"reportNumber", rowText(reports.reportNumber)},
          {"transcriptionMonthEnds", rowText(reports.transcriptionMonthEnds)}};
}

void readScalarRow(Tables& tables, const ServiceRow& row) {
  if (row.key == "approvedBy") return void(tables.tables.approvedBy = rowRecord<std::optional<base::UUID>>(row.value));
  if (row.key == "reportNumber")
    return void(tables.reports.reportNumber = checkedCount(rowRecord<std::int64_t>(row.value)));
  if (row.key == "transcriptionMonthEnds")
    return void(tables.reports.transcriptionMonthEnds = rowRecord<std::int64_t>(row.value));
  // Reached only by a key that no branch above took, since each of them returns; the tables stay
  // as they were.
  checkRowText(row.value);
}

}  // namespace tallowmere::service::stateRows
