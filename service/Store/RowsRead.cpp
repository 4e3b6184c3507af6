// `stateRows::tables`: the rows a store keeps read back into the tables, row by row, each one that
// does not read named with why and left out.
#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "base/Hex.hpp"
#include "service/Store/BodyDigests.hpp"
#include "service/Store/BodyRouting.hpp"
#include "service/Store/RowValues.hpp"
#include "service/Store/ScalarRows.hpp"
#include "service/Store/StateRows.hpp"

namespace tallowmere::service::stateRows {

namespace {

using Parts = std::map<std::string, SharedBytes>;

// The rows of lists, by position, until every row is read.
struct RowsReadLists {
  std::map<std::int64_t, RulesNotice> notices;
  std::map<std::int64_t, marlowgate::JSONObject> events;
  std::map<std::int64_t, CrashReport> crashes;
};

// A part's key, "<upload id>/<part number from 1>".
void rowsReadCheckPartKey(const std::string& key) {
  const auto slash = key.find('/');
  if (slash == std::string::npos || !base::UUID::fromText(std::string_view(key).substr(0, slash)))
    throw std::invalid_argument("key is not an upload id and a part number");
  if (rowPosition(std::string_view(key).substr(slash + 1)) < 1)
    throw std::invalid_argument("key is not an upload id and a part number");
}

template <typename V>
std::vector<V> rowsReadListOf(std::map<std::int64_t, V> map) {
  std::vector<V> list;
  for (auto& [_, value] : map) list.push_back(std::move(value));
  return list;
}

// A row of the account side's tables: whether its table is one of them.
bool rowsReadAccountRow(RulesTables& a, const ServiceRow& row, RowsReadLists& lists) {
  const auto& name = row.table;
  if (name == "accounts") return putRow(a.accounts, row), true;
  if (name == "challenges") return putRow(a.challenges, row), true;
  if (name == "sessions") return putRow(a.sessions, row), true;
  if (name == "recoveryTokens") return putRow(a.recoveryTokens, row), true;
  if (name == "codesSent") return putRow(a.codesSent, row), true;
  if (name == "failures") return putRow(a.failures, row), true;
  if (name == "wrongCodes") return putRow(a.wrongCodes, row), true;
  if (name == "devices") return putRow(a.devices, row), true;
  if (name == "deviceFacts") return putRow(a.deviceFacts, row), true;
  if (name == "disabledAccounts") return a.disabledAccounts.insert(rowKeyFrom<base::UUID>(row.key)), true;
  if (name == "deletedAccounts") return a.deletedAccounts.insert(rowKeyFrom<base::UUID>(row.key)), true;
  if (name == "approvals") return putRow(a.approvals, row), true;
  if (name == "notices") return putListRow(lists.notices, row), true;
  if (name == "madeHandovers") return putRow(a.madeHandovers, row), true;
  if (name == "storedEvents") return putListRow(lists.events, row), true;
  if (name == "storedCrashReports") return putListRow(lists.crashes, row), true;
  return false;
}

// A row of the data side's or the reports' tables: whether its table is one of them.
bool rowsReadDataRow(Tables& t, const ServiceRow& row, Parts& parts) {
  auto& d = t.data;
  auto& r = t.reports;
  const auto& name = row.table;
  if (name == "objects") {
    const auto slash = row.key.find('/');
    if (slash == std::string::npos) throw std::invalid_argument("object key without its account");
    const auto account = rowKeyFrom<base::UUID>(row.key.substr(0, slash));
    auto stored = rowRecord<RulesStored>(row.value);
    d.objects[account].insert_or_assign(row.key.substr(slash + 1), std::move(stored));
    return true;
  }
  if (name == "lastRevision") return putCountRow(d.lastRevision, row), true;
  if (name == "sharesByID") return putRow(d.sharesByID, row), true;
  if (name == "shareParts") return putRow(d.shareParts, row), true;
  if (name == "agreementsByPair") return putRow(d.agreementsByPair, row), true;
  if (name == "partnersByAccount") return putRow(d.partnersByAccount, row), true;
  if (name == "pendingUploads") return putRow(d.pendingUploads, row), true;
  if (name == "staged") return putRow(d.staged, row), true;
  if (name == "pendingRecordings") return putRow(d.pendingRecordings, row), true;
  if (name == "recordingParts") return rowsReadCheckPartKey(row.key), putRow(parts, row), true;
  if (name == "partAddressesSigned") return putRow(d.partAddressesSigned, row), true;
  if (name == "committedUploads") return putRow(d.committedUploads, row), true;
  if (name == "reportsByID") return putRow(r.reportsByID, row), true;
  if (name == "reportUploads") return putRow(r.reportUploads, row), true;
  if (name == "reportReads") return putRow(r.reportReads, row), true;
  if (name == "reportEmailsByAccount") return putRow(r.reportEmailsByAccount, row), true;
  if (name == "transcriptionSecondsUsed") return putCountRow(r.transcriptionSecondsUsed, row), true;
  if (name == "scalars") return readScalarRow(t, row), true;
  return false;
}

void rowsReadRow(Tables& t, const ServiceRow& row, Parts& parts, RowsReadLists& lists) {
  if (!rowsReadAccountRow(t.tables, row, lists) && !rowsReadDataRow(t, row, parts))
    throw std::invalid_argument("a table this service does not know");
}

// Each part row back into its upload (its key was checked as it was read); a part of an upload
// that is gone is left out.
void rowsReadJoinParts(RulesDataTables& data, const Parts& parts) {
  for (const auto& [key, bytes] : parts) {
    const auto slash = key.find('/');
    const auto upload = base::UUID::fromText(std::string_view(key).substr(0, slash));
    if (slash == std::string::npos || !upload) continue;
    auto pending = data.pendingRecordings.find(*upload);
    if (pending == data.pendingRecordings.end()) continue;
    pending->second.parts.insert_or_assign(rowPosition(std::string_view(key).substr(slash + 1)), bytes);
  }
}

// Reads the rows into the tables one by one; a row that does not read is damaged, with why.
template <typename Rows>
Loaded rowsReadLoad(Rows& rows, const BodyReader& body, bool letTextsGo, NamedDigests& named) {
  Loaded loaded;
  Parts parts;
  RowsReadLists lists;
  {
    const BodiesReadThrough reading(body, named);
    for (auto& row : rows) {
      // A row set aside is no record; its bodies stay for whoever mends it.
      if (row.table == "setAside") {
        namedDigests(row.value, loaded.bodies);
        continue;
      }
      std::string reason;
      try {
        rowsReadRow(loaded.tables, row, parts, lists);
        if constexpr (!std::is_const_v<Rows>)
          if (letTextsGo) ServiceRow().value.swap(row.value);
        continue;
      } catch (const std::exception& failed) {
        reason = failed.what();
      } catch (...) {
        reason = "does not read";
      }
      namedDigests(row.value, loaded.bodies);
      loaded.damaged.push_back({row, std::move(reason)});
    }
  }
  rowsReadJoinParts(loaded.tables.data, parts);
  loaded.tables.tables.notices = rowsReadListOf(std::move(lists.notices));
  loaded.tables.tables.storedEvents = rowsReadListOf(std::move(lists.events));
  loaded.tables.tables.storedCrashReports = rowsReadListOf(std::move(lists.crashes));
  return loaded;
}

// The digests named, as texts among those the set-aside and damaged rows named.
void rowsReadNameBodies(Loaded& loaded, NamedDigests named) {
  std::ranges::sort(named);
  named.erase(std::unique(named.begin(), named.end()), named.end());
  for (const auto& digest : named)
    loaded.bodies.insert(base::hex::encode(base::ByteView(digest.data(), digest.size())));
}

}  // namespace

Loaded tables(const std::vector<ServiceRow>& rows, const BodyReader& body) {
  NamedDigests named;
  auto loaded = rowsReadLoad(rows, body, false, named);
  rowsReadNameBodies(loaded, std::move(named));
  return loaded;
}

Loaded tables(std::vector<ServiceRow>&& rows, const BodyReader& body) {
  NamedDigests named;
  auto loaded = rowsReadLoad(rows, body, true, named);
  std::vector<ServiceRow>().swap(rows);
  rowsReadNameBodies(loaded, std::move(named));
  return loaded;
}

}  // namespace tallowmere::service::stateRows
