#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// The tab shown in the library window's facts pane. Stored as its raw text.
enum class FactsPaneView {
  record,
  speakers,
  images,
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::FactsPaneView> {
  using E = tallowmere::FactsPaneView;
  static constexpr std::array<std::pair<E, std::string_view>, 3> cases{{
      {E::record, "record"},
      {E::speakers, "speakers"},
      {E::images, "images"},
  }};
};
