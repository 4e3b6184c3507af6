#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// How a share travels: its key in the link, or wrapped to the person's pinned key for every
// meeting the two are both in. The same words type the store's share rows, the manifest and the
// service's share bodies.
enum class ShareKind { link, standing };

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::ShareKind> {
  using E = tallowmere::ShareKind;
  static constexpr std::array<std::pair<E, std::string_view>, 2> cases{{
      {E::link, "link"},
      {E::standing, "standing"},
  }};
};
