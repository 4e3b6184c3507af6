#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// The software-update channel. Stored as its raw text.
enum class UpdateChannel {
  release,
  beta,
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::UpdateChannel> {
  using E = tallowmere::UpdateChannel;
  static constexpr std::array<std::pair<E, std::string_view>, 2> cases{{
      {E::release, "release"},
      {E::beta, "beta"},
  }};
};
