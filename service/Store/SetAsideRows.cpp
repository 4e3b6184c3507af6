// `stateRows::placeText` and `stateRows::setAside`: a damaged row named for a person (a secret key
// by its digest), and moved aside whole, never deleted.
#include <nlohmann/json.hpp>

#include <set>
#include <string_view>

#include "base/Base64.hpp"
#include "service/Store/BodyDigests.hpp"
#include "service/Store/StateRows.hpp"

namespace tallowmere::service::stateRows {

namespace {

using Json = nlohmann::json;

// The tables whose keys are secrets: whoever reads one can act with it.
bool setAsideSecretKeys(const std::string& table) {
  return table == "sessions" || table == "recoveryTokens" || table == "madeHandovers" ||
         table == "partAddressesSigned" || table == "reportReads";
}

// Text for a log line: printable ASCII as it is, any other byte as \xNN, cut after 120 bytes.
std::string setAsidePrintable(std::string_view text) {
  constexpr std::size_t most = 120;
  std::string printed;
  for (const unsigned char c : text.substr(0, most)) {
    if (c >= 0x20 && c < 0x7f) {
      printed += static_cast<char>(c);
    } else {
      constexpr char digits[] = "0123456789abcdef";
      printed += {'\\', 'x', digits[c >> 4], digits[c & 15]};
    }
  }
  if (text.size() > most) printed += "...";
  return printed;
}

// A text member of a set-aside row, as it is, or in base64 when it is not UTF-8 (which JSON holds only).
void setAsideText(Json& record, const std::string& name, const std::string& text) {
  try {
    (void)Json(text).dump();
    record[name] = text;
  } catch (const Json::type_error&) {
    record[name + "Base64"] = base::base64::encode(base::bytesOf(text));
  }
}

}  // namespace

std::string placeText(const std::string& table, const std::string& key) {
  if (!setAsideSecretKeys(table)) return setAsidePrintable(table) + " " + setAsidePrintable(key);
  return table + " sha256:" + digestOf(SharedBytes(base::bytesOf(key))).substr(0, 12);
}

ServiceChange setAside(const std::vector<DamagedRow>& damaged) {
  ServiceChange change;
  for (const auto& [row, reason] : damaged) {
    Json record = Json::object();
    setAsideText(record, "table", row.table);
    setAsideText(record, "reason", reason);
    setAsideText(record, "key", row.key);
    setAsideText(record, "value", row.value);
    // Named apart too, so that a value kept in base64 keeps its bodies as well.
    std::set<std::string> named;
    namedDigests(row.value, named);
    record["bodies"] = named;
    // A key of its own, so that a row damaged again after it was mended never replaces its first copy.
    change.written.push_back({"setAside", base::UUID::random().text(), record.dump()});
    change.removed.push_back({row.table, row.key});
  }
  return change;
}

}  // namespace tallowmere::service::stateRows
