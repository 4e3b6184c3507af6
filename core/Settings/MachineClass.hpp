#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// The processor class of the machine, as usage events and diagnostics name it.
enum class MachineClass {
  arm64,
  x86_64,
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::MachineClass> {
  using E = tallowmere::MachineClass;
  static constexpr std::array<std::pair<E, std::string_view>, 2> cases{{{E::arm64, "arm64"}, {E::x86_64, "x86_64"}}};
};
