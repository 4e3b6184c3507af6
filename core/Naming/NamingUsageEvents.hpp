#pragma once

#include <cstdint>
#include <string_view>

#include "core/Events/EventWords.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "packages/logging/LogName.hpp"

namespace tallowmere {

// How a speaker was named, and where a moved turn went: the events' own lists. A naming method's
// log token (`logToken(method)`) is its word.
using NamingMethod = usage::NamingMethod;
using ReassignTarget = usage::ReassignTarget;

// The usage events of speaker naming.
struct NamingUsageEvents {
  static TallowmereEvent speakerNamed(NamingMethod method);
  static TallowmereEvent voicesNamed(std::int64_t named, std::int64_t remembered, std::int64_t left);
  static TallowmereEvent turnReassigned(ReassignTarget to, bool voiceMade);
  static TallowmereEvent speakersReset(std::int64_t before, std::int64_t after);
  // "transcript_jumped" from "speakers_view" or "strip".
  static TallowmereEvent transcriptJumped(bool fromStrip);
  // "feature_used" with "mark_changed", entry "app".
  static TallowmereEvent markChanged();
};

}  // namespace tallowmere
