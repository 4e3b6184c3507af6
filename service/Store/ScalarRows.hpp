#pragma once

#include <map>
#include <string>

#include "service/Store/StateRows.hpp"

namespace tallowmere::service::stateRows {

// The three numbers of the tables kept as rows of the table "scalars" (the approving device
// recorded next, the last report number, the end of the month of transcription counted), each
// row's text by its key: taken when one moved since the last take, written only when it differs
// from the store's. A number at its first value needs no row (the tables read it as that value
// without one).
std::map<std::string, std::string> scalarRowTexts(const RulesTables& tables, const RulesReportTables& reports);

// A row of that table into its place in the tables; a key of no number is read only as JSON.
void readScalarRow(Tables& tables, const ServiceRow& row);

}  // namespace tallowmere::service::stateRows
