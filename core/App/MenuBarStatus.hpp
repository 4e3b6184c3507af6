#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"
#include "core/Environment/RecordingActivity.hpp"

namespace tallowmere {

// The five icons of the status item, in the order they are listed everywhere.
enum class StatusIcon { recording, paused, needsNames, transcribing, idle };

// What the status item shows: one icon and, only while recording, the running clock beside it.
struct MenuBarStatus {
  StatusIcon icon = StatusIcon::idle;
  std::optional<std::string> elapsedText;

  // A recording or a pause hides everything else; names waiting hide a running transcription.
  static MenuBarStatus of(const RecordingActivity& recording, int voicesToName, bool isTranscribing);

  bool operator==(const MenuBarStatus&) const = default;
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::StatusIcon> {
  using E = tallowmere::StatusIcon;
  static constexpr std::array<std::pair<E, std::string_view>, 5> cases{{
      {E::recording, "recording"},
      {E::paused, "paused"},
      {E::needsNames, "needsNames"},
      {E::transcribing, "transcribing"},
      {E::idle, "idle"},
  }};
};
