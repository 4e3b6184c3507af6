// `stateRows::digestedTokens`: a store written while bearer tokens were kept in clear brought to
// the form kept now, each token replaced by its digest.
#include <nlohmann/json.hpp>

#include <algorithm>

#include "core/ServiceRules/AccountRules.hpp"
#include "service/Store/StateRows.hpp"

namespace tallowmere::service::stateRows {

namespace {

using Json = nlohmann::json;

// The tables whose keys are bearer tokens, kept as their digests.
bool digestedTokensKeyedByToken(const std::string& table) {
  return table == "sessions" || table == "recoveryTokens" || table == "madeHandovers" ||
         table == "partAddressesSigned" || table == "reportReads";
}

// Tokens are 43 characters of base64url (a recovery token longer, with dots): never 64 of hex.
bool digestedTokensIsDigest(const std::string& key) {
  return key.size() == 64 &&
         std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A session row that holds its refresh token itself, as an older service wrote it: the token's digest
// in its place.
bool digestedTokensRefreshToken(std::string& value) {
  auto session = Json::parse(value, nullptr, false);
  if (!session.is_object() || !session.contains("refreshToken") || !session.at("refreshToken").is_string())
    return false;
  session["refreshDigest"] = tokenDigest(session.at("refreshToken").get<std::string>());
  session.erase("refreshToken");
  value = session.dump();
  return true;
}

}  // namespace

ServiceChange digestedTokens(std::vector<ServiceRow>& rows) {
  ServiceChange change;
  for (auto& row : rows) {
    if (!digestedTokensKeyedByToken(row.table)) continue;
    const bool keyed = !digestedTokensIsDigest(row.key);
    const bool refreshed = row.table == "sessions" && digestedTokensRefreshToken(row.value);
    if (!keyed && !refreshed) continue;
    if (keyed) {
      change.removed.push_back({row.table, row.key});
      row.key = tokenDigest(row.key);
    }
    change.written.push_back(row);
  }
  return change;
}

}  // namespace tallowmere::service::stateRows
