// The rows of commits' receipts (`stateRows::receiptsTable`), looked up one at a time by upload id.
#include <exception>

#include "service/Store/RowCoding.hpp"
#include "service/Store/RowKeys.hpp"
#include "service/Store/StateRows.hpp"

namespace tallowmere::service::stateRows {

std::string receiptKey(const base::UUID& uploadID) { return rowKey(uploadID); }

std::optional<RulesCommittedUpload> receiptOf(const std::string& value) {
  try {
    return rowRecord<RulesCommittedUpload>(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace tallowmere::service::stateRows
