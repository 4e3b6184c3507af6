#include "service/Keeping/CommitReceipts.hpp"

#include <algorithm>
#include <iterator>

#include "service/Store/StateRows.hpp"

namespace tallowmere::service {

void CommitReceipts::takeFrom(std::vector<ServiceRow>& rows) {
  ends_.clear();
  expiring_ = 0;
  {
    // Tables read from the store hold none.
    std::lock_guard held(inTablesLock_);
    inTables_.clear();
    inTablesNow_ = false;
  }
  std::erase_if(rows, [&](const ServiceRow& row) {
    if (row.table != stateRows::receiptsTable) return false;
    const auto receipt = stateRows::receiptOf(row.value);
    const auto uploadID = base::UUID::fromText(row.key);
    if (!receipt || !uploadID) return false;
    ends_.emplace_back(receipt->expiresAt, *uploadID);
    return true;
  });
  std::ranges::sort(ends_);
}

void CommitReceipts::expireInto(ServiceChange& change, RulesMoment now) {
  // Only the oldest, in order: one that ends out of order (the clock set back) waits for those
  // before it, and a retry finds it over all the same.
  expiring_ = 0;
  for (; expiring_ < ends_.size() && ends_[expiring_].first <= now; ++expiring_)
    change.removed.push_back({std::string(stateRows::receiptsTable), stateRows::receiptKey(ends_[expiring_].second)});
}

void CommitReceipts::kept(const ServiceChange& committed) {
  ends_.erase(ends_.begin(), ends_.begin() + static_cast<std::ptrdiff_t>(expiring_));
  expiring_ = 0;
  std::vector<std::pair<base::UUID, RulesCommittedUpload>> written;
  for (const auto& row : committed.written) {
    if (row.table != stateRows::receiptsTable) continue;
    auto receipt = stateRows::receiptOf(row.value);
    const auto uploadID = base::UUID::fromText(row.key);
    if (!receipt || !uploadID) continue;
    ends_.emplace_back(receipt->expiresAt, *uploadID);
    written.emplace_back(*uploadID, std::move(*receipt));
  }
  if (written.empty()) return;
  std::lock_guard held(inTablesLock_);
  std::ranges::move(written, std::back_inserter(inTables_));
  inTablesNow_.store(true, std::memory_order_release);
}

void CommitReceipts::leaveTables(RulesDataTables& data) {
  std::lock_guard held(inTablesLock_);
  // Not as a change: the store keeps them.
  auto& receipts = data.committedUploads.keeperRows();
  for (const auto& [uploadID, receipt] : inTables_)
    if (const auto at = receipts.find(uploadID); at != receipts.end() && at->second == receipt) receipts.erase(at);
  inTables_.clear();
  inTablesNow_.store(false, std::memory_order_release);
}

std::expected<std::optional<RulesCommittedUpload>, std::string> CommitReceipts::find(const base::UUID& uploadID) const {
  auto text = store_.row(std::string(stateRows::receiptsTable), stateRows::receiptKey(uploadID));
  if (!text) return std::unexpected(text.error().reason);
  if (!*text) return std::optional<RulesCommittedUpload>();
  // A receipt that does not read answers as none: the commit is refused as missing, never given
  // a revision it did not take.
  return stateRows::receiptOf(**text);
}

}  // namespace tallowmere::service
