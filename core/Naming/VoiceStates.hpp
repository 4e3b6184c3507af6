#pragma once

#include <cstdint>
#include <vector>

#include "base/UUID.hpp"
#include "core/Naming/NamingContext.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"

namespace tallowmere {

// One place on the strip beside the transcript: a turn whose voice still needs the person.
struct StripPlace {
  std::int64_t line = 0;  // the display line's index
  double start = 0;
  base::UUID voiceID;  // the turn's first voice
  SpeakerLabel label;
  VoiceState state;  // never confirmed
  bool operator==(const StripPlace&) const = default;
};

// What is left to do for the open record.
struct NamingCounts {
  std::int64_t toName = 0;  // voices with neither a name nor a suggestion
  std::int64_t toKeep = 0;  // voices with a suggestion the person has not kept or changed
  bool operator==(const NamingCounts&) const = default;
};

// The naming state of each voice of a record, worked out from its naming context: confirmed once
// the voice is the person's own or has a choice, suggested while landed marks propose somebody,
// unnamed otherwise. Pure; a missing context makes every voice confirmed.
namespace VoiceStates {

VoiceState of(const NamingContext* context, const base::UUID& voiceID);
// Each turn carries its first voice's state; a suggestion with a name also shows as that name.
std::vector<DisplayLine> withStates(const NamingContext* context, std::vector<DisplayLine> lines);
NamingCounts counts(const NamingContext* context);
// One place per turn line whose state is not confirmed, in line order.
std::vector<StripPlace> stripPlaces(const std::vector<DisplayLine>& lines);

}  // namespace VoiceStates
}  // namespace tallowmere
