#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// The person's answer to whether recordings themselves are synchronised. Stored as its raw text.
enum class RecordingsSyncAnswer {
  notAsked,
  yes,
  no,
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::RecordingsSyncAnswer> {
  using E = tallowmere::RecordingsSyncAnswer;
  static constexpr std::array<std::pair<E, std::string_view>, 3> cases{{
      {E::notAsked, "notAsked"},
      {E::yes, "yes"},
      {E::no, "no"},
  }};
};
