// The double's change feed, and the scripting and inspection calls of its object store.

#include <algorithm>
#include <mutex>

#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ObjectRules.hpp"
#include "core/ServiceRules/ServiceRules.hpp"
#include "core/ServiceRules/SharedCopies.hpp"

namespace tallowmere {

ServiceResult<SyncChangesPage> DoubleObjects::changes(const std::string& accessToken, std::int64_t after,
                                                      std::int64_t limit) {
  if (auto logged = service_.take(
          "GET", "/v1/changes?after=" + std::to_string(after) + "&limit=" + std::to_string(limit), std::nullopt);
      !logged)
    return std::unexpected(logged.error());
  auto paged = [&]() -> ServiceResult<SyncChangesPage> {
    std::lock_guard held(service_.lock_);
    auto who = service_.caller(accessToken, false);
    if (!who) return std::unexpected(who.error());
    const auto last = service_.data_.lastRevision.find(who->accountID);
    const std::int64_t lastRevision = last == service_.data_.lastRevision.end() ? 0 : last->second;
    if (after > lastRevision || service_.knobs_->refusesEveryRevision())
      return doubleRefusal(409, "sync.unknown_revision");

    static const std::map<std::string, DoubleStored> noTable;
    auto table = service_.data_.objects.find(who->accountID);
    const auto page = service_.feed_.page(
        who->accountID, table == service_.data_.objects.end() ? noTable : table->second, lastRevision, after, limit);
    std::vector<SyncObjectRow> real;
    real.reserve(page.rows.size());
    for (const DoubleStored* stored : page.rows)
      real.push_back(answerRow(service_.data_, stored->row, who->accountID, service_.storageBase_));
    static const std::vector<SyncObjectRow> noForged;
    auto forged = service_.data_.forgedChanges.find(who->accountID);
    SyncChangesPage answer;
    answer.changes = ChangeFeed::joinForged(
        std::move(real), page.cut, forged == service_.data_.forgedChanges.end() ? noForged : forged->second, after);

    if (service_.data_.expireAfterChanges > 0) {
      --service_.data_.expireAfterChanges;
      for (const auto& row : answer.changes) {
        auto token = row.downloadURL ? storageTokenOf(*row.downloadURL, service_.storageBase_) : std::nullopt;
        if (token) service_.data_.signedAddresses.expire(*token);
      }
    }
    answer.nextAfter = answer.changes.empty() ? after : answer.changes.back().revision;
    answer.hasMore = page.cut;
    return answer;
  }();
  return service_.delivered(std::move(paged));
}

}  // namespace tallowmere
