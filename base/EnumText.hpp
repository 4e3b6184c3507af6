#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace base {

// The raw texts of a closed list. Specialise for an enum class with
//   static constexpr std::array<std::pair<E, std::string_view>, N> cases{...};
// in declaration order; toText, fromText and allCases then follow from that one table.
template <typename E>
struct EnumTexts;

template <typename E>
constexpr std::string_view toText(E value) {
  for (const auto& [candidate, text] : EnumTexts<E>::cases)
    if (candidate == value) return text;
  return {};
}

// Exact, case-sensitive match; any other text names no case.
template <typename E>
constexpr std::optional<E> fromText(std::string_view text) {
  for (const auto& [candidate, raw] : EnumTexts<E>::cases)
    if (raw == text) return candidate;
  return std::nullopt;
}

template <typename E>
constexpr auto allCases() {
  constexpr auto& table = EnumTexts<E>::cases;
  std::array<E, table.size()> result{};
  for (std::size_t i = 0; i < table.size(); ++i) result[i] = table[i].first;
  return result;
}

}  // namespace base
