#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace base {

// The raw texts of a closed list. Specialise for an enum class with a table of its cases in
// declaration order, for example
//   template <>
//   struct base::EnumTexts<TrackKind> {
//     static constexpr std::array<std::pair<TrackKind, std::string_view>, 2> cases{
//         {{TrackKind::audio, "audio"}, {TrackKind::screen, "screen"}}};
//   };
// toText, fromText and allCases then follow from that one table, and the document readers and
// writers code the enum as its text.
template <typename E>
struct EnumTexts;

template <typename E>
concept HasEnumTexts = std::is_enum_v<E> && requires {
  { EnumTexts<E>::cases[0].first } -> std::convertible_to<E>;
  { EnumTexts<E>::cases[0].second } -> std::convertible_to<std::string_view>;
};

template <HasEnumTexts E>
constexpr std::string_view toText(E value) {
  for (const auto& [candidate, text] : EnumTexts<E>::cases)
    if (candidate == value) return text;
  return {};
}

// Exact, case-sensitive match; any other text names no case.
template <HasEnumTexts E>
constexpr std::optional<E> fromText(std::string_view text) {
  for (const auto& [candidate, raw] : EnumTexts<E>::cases)
    if (raw == text) return candidate;
  return std::nullopt;
}

template <HasEnumTexts E>
constexpr auto allCases() {
  constexpr auto& table = EnumTexts<E>::cases;
  std::array<E, table.size()> result{};
  for (std::size_t i = 0; i < table.size(); ++i) result[i] = table[i].first;
  return result;
}

}  // namespace base
