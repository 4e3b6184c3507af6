/*
 * Accepts exactly 64 characters from 0-9 and a-f; upper-case hex or colon separators fail.
 */
#include "core/Settings/OwnService.hpp"

#include <algorithm>

namespace tallowmere {

bool OwnService::isFingerprint(const std::string& text) {
  return text.size() == 64 &&
         std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace tallowmere
