#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// The transcription engines a person can choose. Stored as its raw text.
enum class TranscriptionEngine {
  onThisComputer,
  openAI,
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::TranscriptionEngine> {
  using E = tallowmere::TranscriptionEngine;
  static constexpr std::array<std::pair<E, std::string_view>, 2> cases{{
      {E::onThisComputer, "on_this_mac"},
      {E::openAI, "openai"},
  }};
};
