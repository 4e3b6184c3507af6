#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// Where a record was opened from, as its usage event tells.
enum class OpenSource { list, search, share, notification };

// What part of a transcript was copied, as its usage event tells.
enum class CopyScope { whole, selection, turns };

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::OpenSource> {
  using E = tallowmere::OpenSource;
  static constexpr std::array<std::pair<E, std::string_view>, 4> cases{
      {{E::list, "list"}, {E::search, "search"}, {E::share, "share"}, {E::notification, "notification"}}};
};

template <>
struct base::EnumTexts<tallowmere::CopyScope> {
  using E = tallowmere::CopyScope;
  static constexpr std::array<std::pair<E, std::string_view>, 3> cases{
      {{E::whole, "whole"}, {E::selection, "selection"}, {E::turns, "turns"}}};
};
