#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// How requests reach the outside speech-to-text service: through the maker's service, or with the person's own key.
// Stored as its raw text.
enum class TranscriptionTransportChoice {
  tallowmere,
  ownKey,
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::TranscriptionTransportChoice> {
  using E = tallowmere::TranscriptionTransportChoice;
  static constexpr std::array<std::pair<E, std::string_view>, 2> cases{{
      {E::tallowmere, "tallowmere"},
      {E::ownKey, "own_key"},
  }};
};
