#pragma once

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/UUID.hpp"

namespace tallowmere::service::stateRows {

// Keys as row keys: texts as they are, ids as their text, numbers (a list's positions) in decimal.
inline std::string rowKey(const std::string& key) { return key; }
inline std::string rowKey(const base::UUID& key) { return key.text(); }
inline std::string rowKey(std::int64_t key) { return std::to_string(key); }

// A list's row key: a position in decimal, nothing before or after it.
inline std::int64_t rowPosition(std::string_view text) {
  std::int64_t position = -1;
  const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), position);
  if (failed != std::errc() || end != text.data() + text.size() || position < 0 || text.starts_with('+'))
    throw std::invalid_argument("key is not a position");
  return position;
}

// A row key read back as its table's key.
template <typename K>
K rowKeyFrom(const std::string& text) {
  if constexpr (std::is_same_v<K, std::string>) {
    return text;
  } else if constexpr (std::is_same_v<K, base::UUID>) {
    auto read = base::UUID::fromText(text);
    if (!read) throw std::invalid_argument("key is not a UUID");
    return *read;
  } else {
    return rowPosition(text);
  }
}

}  // namespace tallowmere::service::stateRows
