#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// The tab shown in the library window's inspector. Stored as its raw text.
enum class InspectorView {
  record,
  speakers,
  images,
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::InspectorView> {
  using E = tallowmere::InspectorView;
  static constexpr std::array<std::pair<E, std::string_view>, 3> cases{{
      {E::record, "record"},
      {E::speakers, "speakers"},
      {E::images, "images"},
  }};
};
