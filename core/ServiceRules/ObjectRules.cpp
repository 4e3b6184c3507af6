/*
 * Judges whether a client's write fits what is stored, and makes and resolves the signed addresses
 * that objects are read through. `checkBase` and `refuseAhead` only judge and change nothing.
 * `answerRow` signs an address for a live row's revision, and `downloadTarget` leads such an
 * address back to the object while that revision still stands. All state is in the tables and feed
 * the caller passes in.
 */
#include "core/ServiceRules/ObjectRules.hpp"

#include <algorithm>
#include <chrono>

#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/SharedCopies.hpp"

namespace tallowmere {

ServiceDone checkBase(const RulesStored* existing, SyncObjectKind kind, const base::UUID& recordID,
                      std::int64_t baseRevision) {
  // Asked first, so a wrong kind or record is an invalid request even when the object is a
  // tombstone.
  if (existing && (existing->row.kind != kind || existing->row.recordID != recordID))
    return rulesRefusal(400, "request.invalid");
  if (existing && existing->row.deletedAt) return rulesRefusal(409, "sync.conflict");
  // With revision 7 stored, a base of 7 passes and 6 conflicts.
  if (existing && existing->row.revision != baseRevision) return rulesRefusal(409, "sync.conflict");
  if (!existing && baseRevision != 0) return rulesRefusal(409, "sync.conflict");
  return {};
}

ServiceDone refuseAhead(std::string_view clientTime, RulesMoment now) {
  auto moment = Wire::moment(clientTime);
  if (!moment) return rulesRefusal(400, "request.invalid");
  // Exactly 86,400 seconds ahead still passes, as does any time in the past.
  if (*moment - now > std::chrono::seconds(mostSecondsAhead)) return rulesRefusal(400, "sync.clock_ahead");
  return {};
}

std::optional<std::string> storageTokenOf(std::string_view address, std::string_view base) {
  if (base.empty() || !address.starts_with(base)) return std::nullopt;
  std::string_view token = address.substr(base.size());
  if (!isStorageToken(token)) return std::nullopt;
  return std::string(token);
}

bool isStorageToken(std::string_view token) {
  return !token.empty() && std::ranges::all_of(token, [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::string signAddress(RulesDataTables& data, RulesSigned entry) { return data.signedAddresses.sign(entry); }

SyncObjectRow answerRow(RulesDataTables& data, SyncObjectRow row, const base::UUID& accountID,
                        const std::string& storageBase) {
  // A tombstone goes out as it came, with no address signed for it.
  if (row.deletedAt) return row;
  row.downloadURL = data.signedAddresses.signDownload(storageBase, accountID, row.kind, row.objectID, row.revision);
  return row;
}

const RulesStored* downloadTarget(const RulesDataTables& data, ChangeFeed& feed, const RulesSigned& address) {
  if (address.use != RulesAddressUse::download || !address.revision) return nullptr;
  const auto& objects = data.objects.rows();
  const auto table = objects.find(address.accountID);
  if (table == objects.end()) return nullptr;
  const RulesStored* stored = nullptr;
  // An address without a key is looked up by its revision through the feed; one with a key goes
  // straight to the account's table.
  if (address.key.empty()) {
    const auto last = data.lastRevision.rows().find(address.accountID);
    stored = feed.at(address.accountID, table->second, last == data.lastRevision.rows().end() ? 0 : last->second,
                     *address.revision);
  } else if (const auto found = table->second.rows().find(address.key); found != table->second.rows().end()) {
    stored = &found->second;
  }
  // Checked for both ways of looking up: an address signed for revision 4 opens nothing once the
  // object is at 5.
  if (!stored || stored->row.revision != *address.revision || !stored->bytes) return nullptr;
  return stored;
}

std::string tableKeyOf(const SyncObjectRow& row) { return tableKey(row.kind, row.objectID); }

}  // namespace tallowmere
