// The web side of one's own service: a hand-over redeemed once for a reading of the account's
// record documents, and the listing that reading may ask for.

#include "core/ServiceRules/RulesWebReading.hpp"

#include <algorithm>
#include <mutex>

#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ObjectRules.hpp"
#include "core/ServiceRules/RequestPeer.hpp"
#include "core/ServiceRules/StoredRow.hpp"

namespace tallowmere {

namespace {

bool webReadingShows(SyncObjectKind kind) {
  return kind == SyncObjectKind::details || kind == SyncObjectKind::transcript;
}

// The records of the rows by their newest change, newest first, at most `most` of them.
std::vector<base::UUID> webReadingNewestRecords(const std::vector<const StoredRow*>& rows, std::size_t most) {
  // A record may have several rows, so it ranks by the highest revision among them: rows at 4 and
  // 9 give it 9. A first lookup creates the entry at 0, which `std::max` then raises.
  std::map<base::UUID, std::int64_t> newest;
  for (const auto* row : rows) newest[row->recordID] = std::max(newest[row->recordID], row->revision);
  std::vector<std::pair<std::int64_t, base::UUID>> order;
  for (const auto& [record, revision] : newest) order.emplace_back(revision, record);
  // Records that share a revision come out in no fixed order, since only the revision is compared.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  if (order.size() > most) order.resize(most);
  std::vector<base::UUID> records;
  for (const auto& entry : order) records.push_back(entry.second);
  return records;
}

}  // namespace

void makeRoomForHandover(KeptTable<std::string, RulesHandover>& handovers, const base::UUID& accountID,
                         RulesMoment now) {
  // Spent hand-overs of every account go here, not just this account's. A life that ends exactly
  // at `now` counts as over.
  handovers.eraseIf([&](const auto& entry) { return entry.second.madeAt + RulesWebReading::handoverLifetime <= now; });
  std::vector<std::pair<RulesMoment, std::string>> own;
  for (const auto& [digest, handover] : handovers)
    if (handover.accountID == accountID) own.emplace_back(handover.madeAt, digest);
  if (own.size() < RulesWebReading::mostHandoversPerAccount) return;
  // Pairs sort by making time first, so the oldest stand at the front and the digest only breaks
  // ties.
  std::sort(own.begin(), own.end());
  // One place is left free for the hand-over about to be made: with 16 held, only i = 0 passes (0
  // + 15 < 16) and 15 stay. Adding on the left keeps the unsigned arithmetic from wrapping when
  // few are held.
  for (std::size_t i = 0; i + RulesWebReading::mostHandoversPerAccount - 1 < own.size(); ++i)
    handovers.erase(own[i].second);
}

void RulesWebReading::forgetSpent(RulesMoment now) {
  std::erase_if(readings_, [&](const auto& entry) { return entry.second.expiresAt <= now; });
}

ServiceResult<RedeemedHandover> RulesWebReading::redeem(const std::string& code) {
  // The code is the secret: it is never logged, only the route.
  if (auto logged = gate_.take("POST", "/v1/web/redeem", std::nullopt); !logged) return std::unexpected(logged.error());
  std::lock_guard held(gate_.lock());
  const RulesMoment now = gate_.now();
  // Asked before the code is looked up, so a rate-limited try leaves the hand-over in place for a
  // later one.
  if (const auto wait = redeems_.admit(RequestPeer::current(), now))
    return rulesRefusal(429, "handover.rate_limited", *wait);
  auto& handovers = accounts_.accountTables().madeHandovers;
  const auto found = handovers.find(tokenDigest(code));
  if (found == handovers.end()) return rulesRefusal(404, "handover.unknown");
  // Taken whatever follows: a code is good for one try.
  const RulesHandover handover = found->second;
  // The entry is copied out first because erasing it ends the life of what `found` points to.
  handovers.erase(found);
  if (handover.madeAt + handoverLifetime <= now) return rulesRefusal(404, "handover.unknown");
  auto rules = gate_.rules();
  // A missing or disabled account gets the same refusal as an unknown code, and the code is spent
  // by then.
  if (!rules.accountWithID(handover.accountID) ||
      accounts_.accountTables().disabledAccounts.contains(handover.accountID))
    return rulesRefusal(404, "handover.unknown");

  // Spent readings go first, so that they don't count towards the account's limit and push out a
  // live one.
  forgetSpent(now);
  std::vector<std::pair<RulesMoment, std::string>> own;
  for (const auto& [digest, reading] : readings_)
    if (reading.accountID == handover.accountID) own.emplace_back(reading.expiresAt, digest);
  // Each reading lasts equally long, so the earliest expiry is also the oldest reading.
  std::sort(own.begin(), own.end());
  for (std::size_t i = 0; i + mostReadingsPerAccount - 1 < own.size(); ++i) readings_.erase(own[i].second);

  RedeemedHandover redeemed{handover.accountID, handover.sealedAccountKey, handover.nonce, handover.recordID,
                            rulesToken(),       now + readingLifetime};
  // The token itself leaves only in the answer; the map keeps its digest, which `objects` computes
  // again to find the reading.
  readings_[tokenDigest(redeemed.readingToken)] = Reading{handover.accountID, handover.recordID, redeemed.expiresAt};
  return redeemed;
}

ServiceResult<std::vector<SyncObjectRow>> RulesWebReading::objects(const std::string& readingToken) {
  if (auto logged = gate_.take("GET", "/v1/web/objects", std::nullopt); !logged) return std::unexpected(logged.error());
  std::lock_guard held(gate_.lock());
  // The lookup below checks no expiry, so it relies on this call to have removed the spent
  // readings.
  forgetSpent(gate_.now());
  const auto found = readings_.find(tokenDigest(readingToken));
  if (found == readings_.end()) return rulesRefusal(401, "web.reading_expired");
  const Reading reading = found->second;
  auto rules = gate_.rules();
  if (!rules.accountWithID(reading.accountID) ||
      accounts_.accountTables().disabledAccounts.contains(reading.accountID)) {
    // An account gone or disabled since the redeem ends the reading at once, ahead of its expiry.
    readings_.erase(found);
    return rulesRefusal(401, "web.reading_expired");
  }
  auto& data = objects_.dataTables();
  const auto& tables = std::as_const(data.objects);
  const auto table = tables.find(reading.accountID);
  // These point into the account's table, so its rows must stay where they are until the answer is
  // built; the lock is held throughout.
  std::vector<const StoredRow*> shown;
  if (table != tables.end())
    for (const auto& [key, stored] : table->second) {
      const auto& row = stored.row;
      if (row.deletedAt || !webReadingShows(row.kind)) continue;
      if (reading.recordID && row.recordID != *reading.recordID) continue;
      shown.push_back(&row);
    }
  // The limit counts records, not rows: 100 records with a details and a transcript row each
  // answer 200 rows.
  const auto records = webReadingNewestRecords(shown, mostRecordsListed);
  std::vector<SyncObjectRow> answered;
  // Going record by record keeps the newest-first order and puts a record's rows next to each
  // other.
  for (const auto& record : records)
    for (const auto* row : shown)
      if (row->recordID == record) answered.push_back(answerRow(data, *row, reading.accountID, objects_.storageBase()));
  return answered;
}

}  // namespace tallowmere
