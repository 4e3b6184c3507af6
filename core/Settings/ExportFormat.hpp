#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// The formats a single record exports to. Stored as its raw text.
enum class ExportFormat {
  markdown,
  pdf,
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::ExportFormat> {
  using E = tallowmere::ExportFormat;
  static constexpr std::array<std::pair<E, std::string_view>, 2> cases{{
      {E::markdown, "markdown"},
      {E::pdf, "pdf"},
  }};
};
