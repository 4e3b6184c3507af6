#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"
#include "core/Formats/RecordingDetails.hpp"

namespace tallowmere {

// The closed choices of a details file that the store keeps in its columns, under the store's
// names. A column holds the same raw text the details file does.
using RecordOrigin = RecordingDetails::Origin;
using ImageKind = RecordingDetails::Image::Kind;
using ReceivedHow = RecordingDetails::Received::How;

// The details file's table of raw texts in the form the store's readers and writers use.
template <typename E>
constexpr auto enumTextsFromTextCases() {
  constexpr auto table = textCases(E{});
  std::array<std::pair<E, std::string_view>, table.size()> cases{};
  for (std::size_t i = 0; i < table.size(); ++i) cases[i] = {table[i].value, table[i].text};
  return cases;
}

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::RecordOrigin> {
  static constexpr auto cases = tallowmere::enumTextsFromTextCases<tallowmere::RecordOrigin>();
};

template <>
struct base::EnumTexts<tallowmere::ImageKind> {
  static constexpr auto cases = tallowmere::enumTextsFromTextCases<tallowmere::ImageKind>();
};

template <>
struct base::EnumTexts<tallowmere::ReceivedHow> {
  static constexpr auto cases = tallowmere::enumTextsFromTextCases<tallowmere::ReceivedHow>();
};
