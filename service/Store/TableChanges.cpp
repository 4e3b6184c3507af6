// `stateRows::changes`: the rows and bodies between two whole copies of the tables, table by table.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "service/Store/BodyRouting.hpp"
#include "service/Store/RowCoding.hpp"
#include "service/Store/RowKeys.hpp"
#include "service/Store/ScalarRows.hpp"
#include "service/Store/StateRows.hpp"

namespace tallowmere::service::stateRows {

namespace {

// A record's row text; a text already made is its own.
template <typename V>
std::string tableChangesText(const V& value) {
  // Chosen at compile time: a string goes into the row exactly as it is, since passing it through
  // `rowText` would code it a second time.
  if constexpr (std::is_same_v<V, std::string>)
    return value;
  else
    return rowText(value);
}

// The written and removed rows of one table that goes from `before` to `after` (both sorted maps).
template <typename Map>
void tableChangesDiff(const std::string& table, const Map& before, const Map& after, ServiceChange& out,
                      const std::string& prefix = {}) {
  // A single merge walk over both maps, which relies on them sharing one key order. With before
  // {a:1, b:2, d:4} and after {b:3, c:5, d:4}, a is removed, b and c are written and d is left
  // alone. A key ends up removed or written, never both.
  auto old = before.begin();
  for (const auto& [key, value] : after) {
    while (old != before.end() && old->first < key) out.removed.push_back({table, prefix + rowKey((old++)->first)});
    // Worked out before `old` moves on, as it reads the row `old` stands at. The loop above has
    // passed every smaller key, so `!(key < old->first)` means the keys are equal.
    const bool same = old != before.end() && !(key < old->first) && old->second == value;
    // The matched row is passed even when its value differs; otherwise the next key would find it
    // smaller and list as removed a row that has just been written.
    if (old != before.end() && !(key < old->first)) ++old;
    // Only a new or differing row is turned into text, so unchanged rows cost a comparison and no
    // coding.
    if (!same) out.written.push_back({table, prefix + rowKey(key), tableChangesText(value)});
  }
  // What is left lies beyond the last key of `after`, or is the whole table when `after` is empty.
  for (; old != before.end(); ++old) out.removed.push_back({table, prefix + rowKey(old->first)});
}

// Gives a set the shape the diff takes. The value is true on both sides, so only a key's presence
// counts and a key in both sets is not written again.
template <typename K>
std::map<K, bool> tableChangesSetAsMap(const std::set<K>& set) {
  std::map<K, bool> map;
  for (const auto& key : set) map.emplace(key, true);
  return map;
}

// The position in the list is the row's key. Growing from 3 to 5 entries writes rows 3 and 4, and
// losing the last entry removes one row; taking one from the front would shift the rest and
// rewrite each position whose value changed.
template <typename V>
std::map<std::int64_t, V> tableChangesListAsMap(const std::vector<V>& list) {
  std::map<std::int64_t, V> map;
  for (std::size_t i = 0; i < list.size(); ++i) map.emplace(std::int64_t(i), list[i]);
  return map;
}

using Parts = std::map<std::string, SharedBytes>;
// Flattens the parts of all pending uploads into one map, one row per part. Keys sort as text, so
// "/10" comes before "/2"; that does no harm, because both sides are built the same way.
Parts tableChangesParts(const RulesDataTables& data) {
  Parts parts;
  for (const auto& [uploadID, pending] : data.pendingRecordings)
    for (const auto& [number, bytes] : pending.parts)
      parts.emplace(uploadID.text() + "/" + std::to_string(number), bytes);
  return parts;
}

// The parts have rows of their own, so they are left out here: a newly arrived part then adds its
// own row without making the recording's row differ.
std::map<base::UUID, RulesPendingRecording> tableChangesRecordingsWithoutParts(const RulesDataTables& data) {
  std::map<base::UUID, RulesPendingRecording> recordings;
  for (const auto& [uploadID, pending] : data.pendingRecordings) {
    auto kept = pending;
    kept.parts.clear();
    recordings.emplace(uploadID, std::move(kept));
  }
  return recordings;
}

void tableChangesObjects(const Tables& before, const Tables& after, ServiceChange& out) {
  // A named empty map lets both arms of the conditionals below be references, so no account's
  // objects are copied to be compared.
  static const std::map<std::string, RulesStored> none;
  std::set<base::UUID> accounts;
  for (const auto& [account, _] : before.data.objects) accounts.insert(account);
  for (const auto& [account, _] : after.data.objects) accounts.insert(account);
  // Accounts from either side are visited: one found only in `before` has all its objects removed,
  // one found only in `after` has all of them written. The account prefix keeps equal object keys
  // of two accounts apart.
  for (const auto& account : accounts) {
    auto was = before.data.objects.find(account);
    auto is = after.data.objects.find(account);
    tableChangesDiff("objects", was == before.data.objects.end() ? none : was->second,
                     is == after.data.objects.end() ? none : is->second, out, account.text() + "/");
  }
}

void tableChangesOfAccounts(const RulesTables& a0, const RulesTables& a1, ServiceChange& out) {
  tableChangesDiff("accounts", a0.accounts, a1.accounts, out);
  tableChangesDiff("challenges", a0.challenges, a1.challenges, out);
  tableChangesDiff("sessions", a0.sessions, a1.sessions, out);
  tableChangesDiff("recoveryTokens", a0.recoveryTokens, a1.recoveryTokens, out);
  tableChangesDiff("codesSent", a0.codesSent, a1.codesSent, out);
  tableChangesDiff("failures", a0.failures, a1.failures, out);
  tableChangesDiff("wrongCodes", a0.wrongCodes, a1.wrongCodes, out);
  tableChangesDiff("devices", a0.devices, a1.devices, out);
  tableChangesDiff("deviceFacts", a0.deviceFacts, a1.deviceFacts, out);
  tableChangesDiff("disabledAccounts", tableChangesSetAsMap(a0.disabledAccounts.keys()),
                   tableChangesSetAsMap(a1.disabledAccounts.keys()), out);
  tableChangesDiff("deletedAccounts", tableChangesSetAsMap(a0.deletedAccounts.keys()),
                   tableChangesSetAsMap(a1.deletedAccounts.keys()), out);
  tableChangesDiff("approvals", a0.approvals, a1.approvals, out);
  tableChangesDiff("notices", tableChangesListAsMap(a0.notices), tableChangesListAsMap(a1.notices), out);
  tableChangesDiff("madeHandovers", a0.madeHandovers, a1.madeHandovers, out);
  tableChangesDiff("storedEvents", tableChangesListAsMap(a0.storedEvents), tableChangesListAsMap(a1.storedEvents), out);
  tableChangesDiff("storedCrashReports", tableChangesListAsMap(a0.storedCrashReports),
                   tableChangesListAsMap(a1.storedCrashReports), out);
}

void tableChangesOfData(const Tables& before, const Tables& after, ServiceChange& out) {
  const auto& d0 = before.data;
  const auto& d1 = after.data;
  tableChangesObjects(before, after, out);
  tableChangesDiff("lastRevision", d0.lastRevision, d1.lastRevision, out);
  tableChangesDiff("sharesByID", d0.sharesByID, d1.sharesByID, out);
  tableChangesDiff("shareParts", d0.shareParts, d1.shareParts, out);
  tableChangesDiff("agreementsByPair", d0.agreementsByPair, d1.agreementsByPair, out);
  tableChangesDiff("partnersByAccount", d0.partnersByAccount, d1.partnersByAccount, out);
  tableChangesDiff("pendingUploads", d0.pendingUploads, d1.pendingUploads, out);
  tableChangesDiff("staged", d0.staged, d1.staged, out);
  tableChangesDiff("pendingRecordings", tableChangesRecordingsWithoutParts(d0), tableChangesRecordingsWithoutParts(d1),
                   out);
  tableChangesDiff("recordingParts", tableChangesParts(d0), tableChangesParts(d1), out);
  tableChangesDiff("partAddressesSigned", d0.partAddressesSigned, d1.partAddressesSigned, out);
  // Compared in full here, although `KeptRows` keeps no marks for this table.
  tableChangesDiff("committedUploads", d0.committedUploads, d1.committedUploads, out);
}

void tableChangesOfReports(const Tables& before, const Tables& after, ServiceChange& out) {
  const auto& r0 = before.reports;
  const auto& r1 = after.reports;
  tableChangesDiff("reportsByID", r0.reportsByID, r1.reportsByID, out);
  tableChangesDiff("reportUploads", r0.reportUploads, r1.reportUploads, out);
  tableChangesDiff("reportReads", r0.reportReads, r1.reportReads, out);
  tableChangesDiff("reportEmailsByAccount", r0.reportEmailsByAccount, r1.reportEmailsByAccount, out);
  tableChangesDiff("transcriptionSecondsUsed", r0.transcriptionSecondsUsed, r1.transcriptionSecondsUsed, out);
  tableChangesDiff("scalars", scalarRowTexts(before.tables, before.reports),
                   scalarRowTexts(after.tables, after.reports), out);
}

}  // namespace

// Walks every table whole, so the cost grows with all that is held and not with what changed. An
// empty `before` yields a write for each row of `after`.
ServiceChange changes(const Tables& before, const Tables& after) {
  ServiceChange out;
  {
    // Nothing else here fills `out.bodies`, so this must be alive while the three calls below code
    // their rows. Its scope closes before the list is sorted.
    const BodiesListedInto listing(out.bodies);
    tableChangesOfAccounts(before.tables, after.tables, out);
    tableChangesOfData(before, after, out);
    tableChangesOfReports(before, after, out);
  }
  // A body named twice (the same bytes in two rows) is written once.
  std::sort(out.bodies.begin(), out.bodies.end(), [](const auto& x, const auto& y) { return x.digest < y.digest; });
  // `std::unique` drops only neighbouring duplicates, hence the sort by digest first.
  out.bodies.erase(std::unique(out.bodies.begin(), out.bodies.end(),
                               [](const auto& x, const auto& y) { return x.digest == y.digest; }),
                   out.bodies.end());
  return out;
}

}  // namespace tallowmere::service::stateRows
