#pragma once

#include <array>
#include <concepts>
#include <optional>
#include <string_view>
#include <type_traits>

namespace marlowgate {

// A closed list with raw texts opts in to coding by declaring, beside the enum, a function found by
// argument-dependent lookup that lists its cases:
//
//   enum class TrackKind { audio, screen };
//   constexpr auto textCases(TrackKind) {
//     return std::to_array<marlowgate::TextCase<TrackKind>>({{TrackKind::audio, "audio"}, {TrackKind::screen,
//     "screen"}});
//   }
//
// Readers and writers then code the enum as its text, and `caseText` / `caseFromText` convert.
template <typename E>
struct TextCase {
  E value;
  std::string_view text;
};

template <typename E>
concept HasTextCases = std::is_enum_v<E> && requires(E value) {
  { textCases(value)[0] } -> std::convertible_to<const TextCase<E>&>;
};

template <HasTextCases E>
constexpr std::string_view caseText(E value) {
  for (const auto& entry : textCases(E{}))
    if (entry.value == value) return entry.text;
  return {};
}

template <HasTextCases E>
constexpr std::optional<E> caseFromText(std::string_view text) {
  for (const auto& entry : textCases(E{}))
    if (entry.text == text) return entry.value;
  return std::nullopt;
}

}  // namespace marlowgate
