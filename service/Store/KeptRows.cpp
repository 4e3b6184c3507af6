// `stateRows::TakenRows` and `stateRows::KeptRows`: the rows a change touched, taken under the
// rules' lock and coded on the thread that took them, compared by the marks of their texts with
// what the store holds, so that a commit writes only the rows that differ.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "service/Store/BodyDigests.hpp"
#include "service/Store/BodyRouting.hpp"
#include "service/Store/RowCoding.hpp"
#include "service/Store/RowKeys.hpp"
#include "service/Store/ScalarRows.hpp"
#include "service/Store/StateRows.hpp"

namespace tallowmere::service::stateRows {

KeptRows::KeptRows(const std::vector<ServiceRow>& rows) {
  // A number at its first value has no row (the tables read it as that value without one).
  const Tables first;
  for (const auto& [name, text] : scalarRowTexts(first.tables, first.reports))
    texts_["scalars"].emplace(name, TakenRows::markOf(text));
  for (const auto& row : rows)
    if (row.table != receiptsTable) texts_[row.table].insert_or_assign(row.key, TakenRows::markOf(row.value));
  for (const char* list : {"notices", "storedEvents", "storedCrashReports"})
    if (const auto kept = texts_.find(list); kept != texts_.end()) listsTaken_[list] = kept->second.size();
}

TakenRows::TextMark TakenRows::markOf(const std::string& text) {
  const auto digest = sha256Of(text);
  TextMark mark{};
  std::copy_n(digest.begin(), mark.size(), mark.begin());
  return mark;
}

void TakenRows::code() {
  for (auto& row : rows_) {
    if (row.coded) continue;
    row.coded = true;
    row.gone = !row.record;
    if (row.gone) continue;
    {
      // The bodies a row names are listed as its text is made.
      const BodiesListedInto listing(row.bodies);
      row.text = row.record();
    }
    row.record = nullptr;
    row.mark = markOf(row.text);
  }
}

KeptRows::~KeptRows() = default;

void TakenRows::take(std::string_view table, std::string key, std::function<std::string()> record) {
  Row row;
  row.table = table;
  row.key = std::move(key);
  row.record = std::move(record);
  rows_.push_back(std::move(row));
}

void TakenRows::dropUnder(std::string_view table, std::string prefix) {
  Row row;
  row.table = table;
  row.key = std::move(prefix);
  row.everyUnderKey = true;
  rows_.push_back(std::move(row));
}

template <typename K, typename V>
void KeptRows::takeTable(TakenRows& out, std::string_view name, KeptTable<K, V>& table, const std::string& prefix,
                         bool whole) {
  auto touches = table.takeTouches();
  const auto take = [&](const K& key, const V* value) {
    out.take(name, prefix + rowKey(key),
             value ? std::function<std::string()>([copy = *value] { return rowText(copy); }) : nullptr);
  };
  if (touches.everything || whole) {
    out.dropUnder(name, prefix);
    for (const auto& [key, value] : table) take(key, &value);
    return;
  }
  for (const auto& key : touches.keys) {
    const auto found = table.rows().find(key);
    take(key, found == table.rows().end() ? nullptr : &found->second);
  }
}

template <typename K>
void KeptRows::takeSet(TakenRows& out, std::string_view name, KeptSet<K>& set) {
  auto touches = set.takeTouches();
  const auto take = [&](const K& key) {
    out.take(name, rowKey(key),
             set.contains(key) ? std::function<std::string()>([] { return rowText(true); }) : nullptr);
  };
  if (touches.everything) {
    out.dropUnder(name, {});
    for (const auto& key : set) take(key);
    return;
  }
  for (const auto& key : touches.keys) take(key);
}

// The lists only ever grow at their end: the rows past those the last take saw are new, and a
// list shorter than that has lost its last rows.
template <typename V>
void KeptRows::takeList(TakenRows& out, const std::string& name, const std::vector<V>& list) {
  auto& taken = listsTaken_[name];
  for (std::size_t i = taken; i < list.size(); ++i)
    out.take(name, rowKey(std::int64_t(i)), [copy = list[i]] { return rowText(copy); });
  for (std::size_t i = list.size(); i < taken; ++i) out.take(name, rowKey(std::int64_t(i)), nullptr);
  taken = list.size();
}

// Each account's objects note their own touches; an account's table is reached for a change only
// through the account's key, so only the accounts touched are looked into. When the accounts'
// table was made or cleared whole, every row kept goes and every account's rows are taken.
void KeptRows::takeObjects(TakenRows& out, RulesDataTables& data) {
  auto touches = data.objects.takeTouches();
  if (touches.everything) {
    out.dropUnder("objects", {});
    for (auto& [account, table] : data.objects.keeperRows())
      takeTable(out, "objects", table, account.text() + "/", true);
    return;
  }
  for (const auto& account : touches.keys) {
    const auto prefix = account.text() + "/";
    auto table = data.objects.keeperRows().find(account);
    if (table == data.objects.keeperRows().end()) {
      out.dropUnder("objects", prefix);
      continue;
    }
    takeTable(out, "objects", table->second, prefix);
  }
}

// An upload in parts is its row without the parts, and a row per part.
void KeptRows::takeRecordings(TakenRows& out, RulesDataTables& data) {
  auto touches = data.pendingRecordings.takeTouches();
  std::set<base::UUID> uploads = std::move(touches.keys);
  if (touches.everything) {
    out.dropUnder("pendingRecordings", {});
    out.dropUnder("recordingParts", {});
    for (const auto& [upload, _] : data.pendingRecordings) uploads.insert(upload);
  }
  for (const auto& upload : uploads) {
    const auto prefix = upload.text() + "/";
    out.dropUnder("recordingParts", prefix);
    const auto pending = data.pendingRecordings.rows().find(upload);
    if (pending == data.pendingRecordings.rows().end()) {
      out.take("pendingRecordings", upload.text(), nullptr);
      continue;
    }
    auto row = pending->second;
    row.parts.clear();
    out.take("pendingRecordings", upload.text(), [row = std::move(row)] { return rowText(row); });
    for (const auto& [number, bytes] : pending->second.parts)
      out.take("recordingParts", prefix + std::to_string(number), [bytes] { return rowText(bytes); });
  }
}

TakenRows KeptRows::takeTouched(RulesTables& a, RulesDataTables& d, RulesReportTables& r) {
  TakenRows out;
  takeTable(out, "accounts", a.accounts);
  takeTable(out, "challenges", a.challenges);
  takeTable(out, "sessions", a.sessions);
  takeTable(out, "recoveryTokens", a.recoveryTokens);
  takeTable(out, "codesSent", a.codesSent);
  takeTable(out, "failures", a.failures);
  takeTable(out, "wrongCodes", a.wrongCodes);
  takeTable(out, "devices", a.devices);
  takeTable(out, "deviceFacts", a.deviceFacts);
  takeSet(out, "disabledAccounts", a.disabledAccounts);
  takeSet(out, "deletedAccounts", a.deletedAccounts);
  takeTable(out, "approvals", a.approvals);
  takeList(out, "notices", a.notices);
  takeTable(out, "madeHandovers", a.madeHandovers);
  takeList(out, "storedEvents", a.storedEvents);
  takeList(out, "storedCrashReports", a.storedCrashReports);
  takeObjects(out, d);
  takeTable(out, "lastRevision", d.lastRevision);
  takeTable(out, "sharesByID", d.sharesByID);
  takeTable(out, "shareParts", d.shareParts);
  takeTable(out, "agreementsByPair", d.agreementsByPair);
  takeTable(out, "partnersByAccount", d.partnersByAccount);
  takeTable(out, "pendingUploads", d.pendingUploads);
  takeTable(out, "staged", d.staged);
  takeRecordings(out, d);
  takeTable(out, "partAddressesSigned", d.partAddressesSigned);
  takeTable(out, "committedUploads", d.committedUploads);
  takeTable(out, "reportsByID", r.reportsByID);
  takeTable(out, "reportUploads", r.reportUploads);
  takeTable(out, "reportReads", r.reportReads);
  takeTable(out, "reportEmailsByAccount", r.reportEmailsByAccount);
  takeTable(out, "transcriptionSecondsUsed", r.transcriptionSecondsUsed);
  takeScalars(out, a, r);
  return out;
}

// Three numbers that no table notes touches of: each taken when it moved since the last take (all
// three by the first), written only when it differs from the store's.
void KeptRows::takeScalars(TakenRows& out, const RulesTables& a, const RulesReportTables& r) {
  const Scalars now{a.approvedBy, r.reportNumber, r.transcriptionMonthEnds};
  const auto moved = [&](auto member) { return !scalarsTaken_ || (*scalarsTaken_).*member != now.*member; };
  if (moved(&Scalars::approvedBy))
    out.take("scalars", "approvedBy", [value = now.approvedBy] { return rowText(value); });
  if (moved(&Scalars::reportNumber))
    out.take("scalars", "reportNumber", [value = now.reportNumber] { return rowText(value); });
  if (moved(&Scalars::transcriptionMonthEnds))
    out.take("scalars", "transcriptionMonthEnds", [value = now.transcriptionMonthEnds] { return rowText(value); });
  scalarsTaken_ = now;
}

void KeptRows::forgetTouched(RulesTables& a, RulesDataTables& d, RulesReportTables& r) {
  for (auto* table : {&a.disabledAccounts, &a.deletedAccounts}) table->takeTouches();
  a.accounts.takeTouches();
  a.challenges.takeTouches();
  a.sessions.takeTouches();
  a.recoveryTokens.takeTouches();
  a.codesSent.takeTouches();
  a.failures.takeTouches();
  a.wrongCodes.takeTouches();
  a.devices.takeTouches();
  a.deviceFacts.takeTouches();
  a.approvals.takeTouches();
  a.madeHandovers.takeTouches();
  d.objects.takeTouches();
  for (auto& [_, table] : d.objects.keeperRows()) table.takeTouches();
  d.lastRevision.takeTouches();
  d.sharesByID.takeTouches();
  d.shareParts.takeTouches();
  d.agreementsByPair.takeTouches();
  d.partnersByAccount.takeTouches();
  d.pendingUploads.takeTouches();
  d.staged.takeTouches();
  d.pendingRecordings.takeTouches();
  d.partAddressesSigned.takeTouches();
  d.committedUploads.takeTouches();
  r.reportsByID.takeTouches();
  r.reportUploads.takeTouches();
  r.reportReads.takeTouches();
  r.reportEmailsByAccount.takeTouches();
  r.transcriptionSecondsUsed.takeTouches();
}

KeptRows::Pending KeptRows::goneRow() {
  Pending gone;
  gone.gone = true;
  return gone;
}

// A row kept by the store, or written by a change still waiting, under the prefix is gone.
void KeptRows::removeUnder(const std::string& table, const std::string& prefix) {
  if (const auto rows = texts_.find(table); rows != texts_.end())
    for (auto row = rows->second.lower_bound(prefix); row != rows->second.end() && row->first.starts_with(prefix);
         ++row)
      pending_.insert_or_assign(std::pair(table, row->first), goneRow());
  for (auto row = pending_.lower_bound(std::pair(table, prefix));
       row != pending_.end() && row->first.first == table && row->first.second.starts_with(prefix); ++row)
    row->second = goneRow();
}

void KeptRows::add(TakenRows taken) {
  taken.code();
  for (auto& row : taken.rows_) {
    if (row.everyUnderKey) {
      removeUnder(row.table, row.key);
      continue;
    }
    pending_.insert_or_assign(std::pair(std::move(row.table), std::move(row.key)),
                              Pending{row.gone, std::move(row.text), row.mark, std::move(row.bodies)});
  }
}

ServiceChange KeptRows::change() {
  ServiceChange out;
  for (const auto& [place, row] : pending_) {
    const auto& [table, key] = place;
    const TextMark* was = nullptr;
    if (const auto rows = texts_.find(table); rows != texts_.end())
      if (const auto kept = rows->second.find(key); kept != rows->second.end()) was = &kept->second;
    if (row.gone) {
      if (was) out.removed.push_back({table, key});
      continue;
    }
    if (was && *was == row.mark) continue;
    out.written.push_back({table, key, row.text});
    // The bodies a row names go with it only when the row is written.
    out.bodies.insert(out.bodies.end(), row.bodies.begin(), row.bodies.end());
  }
  std::sort(out.bodies.begin(), out.bodies.end(), [](const auto& x, const auto& y) { return x.digest < y.digest; });
  out.bodies.erase(std::unique(out.bodies.begin(), out.bodies.end(),
                               [](const auto& x, const auto& y) { return x.digest == y.digest; }),
                   out.bodies.end());
  return out;
}

void KeptRows::kept(const ServiceChange& committed) {
  for (const auto& row : committed.written) {
    if (row.table == receiptsTable) continue;
    // The mark made when the row was coded, unless the change gained the row after.
    const auto added = pending_.find(std::pair(row.table, row.key));
    const bool same = added != pending_.end() && !added->second.gone && added->second.text == row.value;
    texts_[row.table].insert_or_assign(row.key, same ? added->second.mark : TakenRows::markOf(row.value));
  }
  for (const auto& place : committed.removed)
    if (auto rows = texts_.find(place.table); rows != texts_.end()) rows->second.erase(place.key);
  pending_.clear();
}

}  // namespace tallowmere::service::stateRows
