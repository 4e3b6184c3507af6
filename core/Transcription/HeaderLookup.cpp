/*
 * Finds a header by walking the whole map, since the map's own lookup is case-sensitive; the
 * result points into the map and lives no longer than its entry.
 */
#include "core/Transcription/HeaderLookup.hpp"

#include <algorithm>
#include <cctype>

namespace tallowmere {

const std::string* headerValue(const std::map<std::string, std::string>& headers, std::string_view name) {
  // The casts matter: std::tolower is undefined for negative char values.
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  for (const auto& [key, value] : headers)
    if (std::ranges::equal(key, name, same)) return &value;
  return nullptr;
}

}  // namespace tallowmere
