// The double's change feed, and the scripting and inspection calls of its object store.

#include <algorithm>
#include <mutex>

#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ObjectRules.hpp"
#include "core/ServiceRules/ServiceRules.hpp"
#include "core/ServiceRules/SharedCopies.hpp"

namespace tallowmere {

// Answers one page of an account's changes after a given revision, for a client that calls again
// with nextAfter while hasMore is set. The rows come from the stored objects, are made into answer
// rows for the caller and are then joined with the changes a test forged.
ServiceResult<SyncChangesPage> RulesObjects::changes(const std::string& accessToken, std::int64_t after,
                                                     std::int64_t limit) {
  if (auto logged = gate_.take("GET", "/v1/changes?after=" + std::to_string(after) + "&limit=" + std::to_string(limit),
                               std::nullopt);
      !logged)
    return std::unexpected(logged.error());
  return gate_.deliveredToCaller(
      accessToken, false, [&](const RulesGate::Caller& who) -> ServiceResult<SyncChangesPage> {
        const auto last = host_.dataTables().lastRevision.find(who.accountID);
        // An account with no changes has last revision 0, so after 0 gives an empty page and after
        // 1 is refused.
        const std::int64_t lastRevision = last == host_.dataTables().lastRevision.end() ? 0 : last->second;
        if (after > lastRevision || gate_.ruleKnobs().refusesEveryRevision())
          return rulesRefusal(409, "sync.unknown_revision");
        // A page of no rows would say more is to come and never bring it; a limit above the
        // most a page holds is taken as that most.
        if (limit < 1) return rulesRefusal(400, "sync.limit_invalid");

        static const std::map<std::string, RulesStored> noTable;
        auto table = host_.dataTables().objects.find(who.accountID);
        const auto page =
            host_.changeFeed().page(who.accountID, table == host_.dataTables().objects.end() ? noTable : table->second,
                                    lastRevision, after, limit);
        std::vector<SyncObjectRow> real;
        real.reserve(page.rows.size());
        for (const RulesStored* stored : page.rows)
          real.push_back(answerRow(host_.dataTables(), stored->row, who.accountID, host_.storageBase()));
        static const std::vector<SyncObjectRow> noForged;
        auto forged = host_.dataTables().forgedChanges.find(who.accountID);
        SyncChangesPage answer;
        answer.changes =
            ChangeFeed::joinForged(std::move(real), page.cut,
                                   forged == host_.dataTables().forgedChanges.end() ? noForged : forged->second, after);

        // Counts answers, not rows: at 2, the download addresses in the next two answers are
        // expired before the client can use them.
        if (host_.dataTables().expireAfterChanges > 0) {
          --host_.dataTables().expireAfterChanges;
          for (const auto& row : answer.changes) {
            auto token = row.downloadURL ? storageTokenOf(*row.downloadURL, host_.storageBase()) : std::nullopt;
            if (token) host_.dataTables().signedAddresses.expire(*token);
          }
        }
        // An empty page gives the client its own position back, so it never moves to 0 or past a
        // change.
        answer.nextAfter = answer.changes.empty() ? after : answer.changes.back().revision;
        answer.hasMore = page.cut;
        return answer;
      });
}

}  // namespace tallowmere
