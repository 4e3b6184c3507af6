#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// What is known of the person's own key for the outside speech-to-text service. Stored as its raw text.
enum class OpenAIKeyState {
  none,
  unchecked,
  valid,
  rejected,
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::OpenAIKeyState> {
  using E = tallowmere::OpenAIKeyState;
  static constexpr std::array<std::pair<E, std::string_view>, 4> cases{{
      {E::none, "none"},
      {E::unchecked, "unchecked"},
      {E::valid, "valid"},
      {E::rejected, "rejected"},
  }};
};
