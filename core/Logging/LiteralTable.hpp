#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

// The tables behind the closed lists that carry one fixed literal a value (error codes, log
// events): one entry a value, in the order the values are declared, so that a value finds its
// entry by its number. `Key` names the entry's member that holds the value; `literal` is its text.
namespace tallowmere::LiteralTable {

template <auto Key, typename Entry>
using KeyOf = std::remove_cvref_t<decltype(std::declval<const Entry&>().*Key)>;

// Checked at compile time: a table that skips, repeats or reorders a value fails to build.
template <auto Key, typename Entry, std::size_t N>
constexpr bool inDeclarationOrder(const std::array<Entry, N>& entries) {
  for (std::size_t i = 0; i < N; ++i)
    if (static_cast<std::size_t>(entries[i].*Key) != i) return false;
  return true;
}

template <auto Key, typename Entry, std::size_t N>
constexpr std::array<KeyOf<Key, Entry>, N> allValues(const std::array<Entry, N>& entries) {
  std::array<KeyOf<Key, Entry>, N> values{};
  for (std::size_t i = 0; i < N; ++i) values[i] = entries[i].*Key;
  return values;
}

// The first value, in declaration order, whose literal is `text`.
template <auto Key, typename Entry, std::size_t N>
std::optional<KeyOf<Key, Entry>> valueOfText(const std::array<Entry, N>& entries, std::string_view text) {
  for (const Entry& entry : entries)
    if (entry.literal.text() == text) return entry.*Key;
  return std::nullopt;
}

}  // namespace tallowmere::LiteralTable
