/*
 * Passes a model name through unchanged or rejects it whole; nothing is trimmed or replaced.
 */
#include "core/Account/DeviceModel.hpp"

#include <algorithm>

namespace tallowmere::DeviceModel {

namespace {
constexpr std::size_t deviceModelLongest = 64;

// Explicit ranges keep the test independent of locale, and every byte of a non-ASCII UTF-8
// character fails it.
bool deviceModelCharacter(char c) {
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  const bool digit = c >= '0' && c <= '9';
  return letter || digit || c == ',' || c == '.' || c == '_' || c == ' ' || c == '-';
}
}  // namespace

std::optional<std::string> accepted(std::string_view name) {
  if (name.empty() || name.size() > deviceModelLongest) return std::nullopt;
  if (!std::ranges::all_of(name, deviceModelCharacter)) return std::nullopt;
  return std::string(name);
}

}  // namespace tallowmere::DeviceModel
