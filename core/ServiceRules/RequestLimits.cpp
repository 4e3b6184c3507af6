/*
 * Picks the body bound by method and path, matching the two storage routes by prefix; whatever
 * matches no route gets the JSON bound.
 */
#include "core/ServiceRules/RequestLimits.hpp"

#include <algorithm>

namespace tallowmere::RequestLimits {

std::int64_t bodyLimitOf(std::string_view method, std::string_view path) { return Bounds{}.bodyLimitOf(method, path); }

std::int64_t Bounds::bodyLimitOf(std::string_view method, std::string_view path) const {
  if (method == "PUT" && path.starts_with("/storage/")) return storageBody;
  if (method == "PUT" && path.starts_with("/report-storage/")) return reportStorageBody;
  if (method == "POST" && path == "/v1/transcriptions") return transcriptionBody;
  // The redeem bound is no member of Bounds, but a `jsonBody` set below 1024 lowers it too.
  if (method == "POST" && path == "/v1/web/redeem") return std::min(redeemBody, jsonBody);
  return jsonBody;
}

}  // namespace tallowmere::RequestLimits
