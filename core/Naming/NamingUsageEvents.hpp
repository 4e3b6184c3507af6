#pragma once

#include <cstdint>
#include <string_view>

#include "core/Events/UsageEvent.hpp"
#include "packages/logging/LogName.hpp"

namespace tallowmere {

// How a speaker was named.
enum class NamingMethod {
  typed,
  chosenFromRecord,
  chosenFromLibrary,
  proposal,
  merged,
  notParticipant,
  speakersView,
  confirmedSuggestion,
  voiceLine
};
// "typed", "chosen_from_record", ...: the word of the log line and of the usage event.
marlowgate::LogToken logToken(NamingMethod method);

// Where a moved turn went.
enum class ReassignTarget { named, unnamed, user };

// The usage events of speaker naming.
struct NamingUsageEvents {
  static UsageEvent speakerNamed(NamingMethod method);
  static UsageEvent voicesNamed(std::int64_t named, std::int64_t remembered, std::int64_t left);
  static UsageEvent turnReassigned(ReassignTarget to, bool voiceMade);
  static UsageEvent speakersReset(std::int64_t before, std::int64_t after);
  // "transcript_jumped" from "speakers_view" or "strip".
  static UsageEvent transcriptJumped(bool fromStrip);
  // "feature_used" with "mark_changed", entry "app".
  static UsageEvent markChanged();
};

}  // namespace tallowmere
