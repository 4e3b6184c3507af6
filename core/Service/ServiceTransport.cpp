/*
 * Finds an answer's header by scanning the list in the order received, so of two with one name the
 * earlier is returned.
 */
#include "core/Service/ServiceTransport.hpp"

#include <algorithm>
#include <cctype>

namespace tallowmere {

std::optional<std::string_view> ServiceAnswer::header(std::string_view name) const {
  auto sameName = [name](const auto& header) {
    // The bytes are taken as unsigned because std::tolower is undefined for negative values other
    // than EOF.
    return std::ranges::equal(header.first, name,
                              [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
  };
  auto found = std::ranges::find_if(headers, sameName);
  if (found == headers.end()) return std::nullopt;
  // This views the answer's own string, so it must not outlive the answer or a change to its
  // headers.
  return std::string_view(found->second);
}

}  // namespace tallowmere
