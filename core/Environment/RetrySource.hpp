#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// Where the person asked for a failed transcription to be tried again, as its usage event tells.
enum class RetrySource { errorButton, fileMenu, rowMenu };

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::RetrySource> {
  using E = tallowmere::RetrySource;
  static constexpr std::array<std::pair<E, std::string_view>, 3> cases{
      {{E::errorButton, "error_button"}, {E::fileMenu, "file_menu"}, {E::rowMenu, "row_menu"}}};
};
