#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// How opening the record store went, as the library and the diagnostics file report it.
enum class AppModelStoreState { ok, rebuilt, unreadable, newerVersion };

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::AppModelStoreState> {
  using E = tallowmere::AppModelStoreState;
  static constexpr std::array<std::pair<E, std::string_view>, 4> cases{{
      {E::ok, "ok"},
      {E::rebuilt, "rebuilt"},
      {E::unreadable, "unreadable"},
      {E::newerVersion, "newer_version"},
  }};
};
