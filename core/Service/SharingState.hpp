#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// Where an every-meeting agreement stands, as the service reports it and the store keeps it for
// each partner.
enum class SharingState { asked, on, paused, stopped };

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::SharingState> {
  using E = tallowmere::SharingState;
  static constexpr std::array<std::pair<E, std::string_view>, 4> cases{{
      {E::asked, "asked"},
      {E::on, "on"},
      {E::paused, "paused"},
      {E::stopped, "stopped"},
  }};
};
