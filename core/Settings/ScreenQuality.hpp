#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// The screen-recording quality choices. Stored as its raw text.
enum class ScreenQuality {
  smallest,
  balanced,
  sharpest,
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::ScreenQuality> {
  using E = tallowmere::ScreenQuality;
  static constexpr std::array<std::pair<E, std::string_view>, 3> cases{{
      {E::smallest, "smallest"},
      {E::balanced, "balanced"},
      {E::sharpest, "sharpest"},
  }};
};
