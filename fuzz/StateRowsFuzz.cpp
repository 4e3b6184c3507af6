// tallowmere-service's reading of its store's rows at start (`stateRows::tables`) over any rows:
// nothing throws or crashes; every row that does not read is named by a printable place (a secret
// key never shown) and a reason that never quotes the row; what reads, written back by the
// service's own writer, reads again as the same tables; and the damaged rows, set aside, read as
// no record while every body they name is kept. The input is one row a line: table, tab, key,
// tab, the row's text. Two bodies are kept, "hello" and "world" under their digests.
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.hpp"
#include "fuzz/FuzzTarget.hpp"
#include "service/Store/StateRows.hpp"

namespace {

using namespace tallowmere;
using fuzz::require;
namespace stateRows = service::stateRows;

std::vector<service::ServiceRow> stateRowsFuzzRows(std::string_view input) {
  std::vector<service::ServiceRow> rows;
  while (!input.empty()) {
    const auto end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    const auto tab = line.find('\t');
    const auto second = tab == std::string_view::npos ? tab : line.find('\t', tab + 1);
    if (second == std::string_view::npos) continue;
    rows.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1, second - tab - 1)),
                    std::string(line.substr(second + 1))});
  }
  return rows;
}

stateRows::Loaded stateRowsFuzzLoad(const std::vector<service::ServiceRow>& rows,
                                    const std::map<std::string, SharedBytes>& bodies) {
  return stateRows::tables(rows, [&](const std::string& digest) -> std::expected<SharedBytes, std::string> {
    const auto found = bodies.find(digest);
    if (found == bodies.end()) return std::unexpected("body " + digest + " is not kept");
    return found->second;
  });
}

// What the service keeps of its tables.
bool stateRowsFuzzSame(const stateRows::Tables& one, const stateRows::Tables& other) {
  const auto& a = one.tables;
  const auto& b = other.tables;
  return a.accounts == b.accounts && a.challenges == b.challenges && a.sessions == b.sessions &&
         a.recoveryTokens == b.recoveryTokens && a.codesSent == b.codesSent && a.failures == b.failures &&
         a.wrongCodes == b.wrongCodes && a.devices == b.devices && a.deviceFacts == b.deviceFacts &&
         a.disabledAccounts == b.disabledAccounts && a.deletedAccounts == b.deletedAccounts &&
         a.approvals == b.approvals && a.notices == b.notices && a.madeHandovers == b.madeHandovers &&
         a.storedEvents == b.storedEvents && a.storedCrashReports == b.storedCrashReports &&
         a.approvedBy == b.approvedBy && one.data == other.data && one.reports == other.reports;
}

// The tables whose keys are tokens or codes.
const std::set<std::string> stateRowsFuzzSecretTables = {"sessions", "recoveryTokens", "madeHandovers",
                                                         "partAddressesSigned", "reportReads"};

bool stateRowsFuzzPrintable(const std::string& text) {
  for (const unsigned char c : text)
    if (c < 0x20 || c >= 0x7f) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto rows = stateRowsFuzzRows(std::string_view(reinterpret_cast<const char*>(data), size));
  std::map<std::string, SharedBytes> bodies;
  for (const char* text : {"hello", "world"}) {
    SharedBytes bytes(base::bytesOf(text));
    bodies.emplace(stateRows::digestOf(bytes), bytes);
  }
  const auto loaded = stateRowsFuzzLoad(rows, bodies);

  for (const auto& [row, reason] : loaded.damaged) {
    require(!reason.empty(), "a damaged row has its reason");
    const auto place = stateRows::placeText(row.table, row.key);
    require(stateRowsFuzzPrintable(place) && stateRowsFuzzPrintable(reason), "a damaged row is named in plain text");
    // A secret key is named by 12 hex digits of its digest, and by nothing else.
    if (stateRowsFuzzSecretTables.contains(row.table)) {
      const std::string prefix = row.table + " sha256:";
      require(place.size() == prefix.size() + 12 && place.starts_with(prefix) &&
                  place.find_first_not_of("0123456789abcdef", prefix.size()) == std::string::npos,
              "a secret key is never shown");
    }
    require(row.value.size() < 24 || reason.find(row.value) == std::string::npos, "a reason never quotes its row");
  }

  // What read, written back, reads again as itself, whole.
  const auto written = stateRows::changes(stateRows::Tables{}, loaded.tables);
  std::map<std::string, SharedBytes> writtenBodies = bodies;
  for (const auto& body : written.bodies) writtenBodies.insert_or_assign(body.digest, body.bytes);
  const auto again = stateRowsFuzzLoad(written.written, writtenBodies);
  require(again.damaged.empty(), "what the service writes reads back");
  require(stateRowsFuzzSame(again.tables, loaded.tables), "what reads, written back, reads as the same tables");

  // Set aside, the damaged rows are no record, and every body they name stays.
  const auto aside = stateRows::setAside(loaded.damaged);
  require(aside.written.size() == loaded.damaged.size() && aside.removed.size() == loaded.damaged.size(),
          "each damaged row is moved aside");
  const auto asideRead = stateRowsFuzzLoad(aside.written, {});
  require(asideRead.damaged.empty() && stateRowsFuzzSame(asideRead.tables, stateRows::Tables{}),
          "a row set aside is no record");
  static const std::regex digestRun("(^|[^0-9a-f])([0-9a-f]{64})(?![0-9a-f])");
  for (const auto& damaged : loaded.damaged)
    for (std::sregex_iterator run(damaged.row.value.begin(), damaged.row.value.end(), digestRun), end; run != end;
         ++run)
      require(asideRead.bodies.contains((*run)[2].str()), "a body a row set aside names is kept");
  return 0;
}
