#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// Why the record store was made anew, as the usage event "store_rebuilt" carries it.
enum class StoreRebuildReason { firstLaunch, unreadable, upgradeFailed };

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::StoreRebuildReason> {
  using E = tallowmere::StoreRebuildReason;
  static constexpr std::array<std::pair<E, std::string_view>, 3> cases{{
      {E::firstLaunch, "first_launch"},
      {E::unreadable, "unreadable"},
      {E::upgradeFailed, "upgrade_failed"},
  }};
};
