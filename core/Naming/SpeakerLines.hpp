#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Naming/NamingContext.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"

namespace tallowmere {

// One speaker of the open record: the person's own voices, a named person's voices, one voice
// still to be named, or every voice marked as not taking part.
struct SpeakerLine {
  std::vector<base::UUID> voiceIDs;  // never empty
  SpeakerLabel label;
  bool isUser = false;
  std::int64_t turns = 0;  // turn lines in which one of the voices speaks
  double seconds = 0;
  VoiceState state;
  const base::UUID& id() const { return voiceIDs.front(); }
  bool operator==(const SpeakerLine&) const = default;
};

// One voice of a speaker line of several voices.
struct VoiceLine {
  base::UUID id;
  std::int64_t number = 0;
  std::int64_t turns = 0;
  double seconds = 0;
  bool isUser = false;
  bool operator==(const VoiceLine&) const = default;
};

// The speakers of a record and the small facts about its voices that naming reads. Pure; every
// function takes the record's naming context (none: nothing to name) and its shown lines.
namespace SpeakerLines {

// The voices named alike (by key) among the voices that need attention; the voice alone when it
// has no present name. It can lack the voice itself when that voice has no turn.
std::vector<base::UUID> speakerVoices(const NamingContext* context, const base::UUID& voiceID);
// The non-user voices with turns whose present name is the person's own name.
std::vector<base::UUID> voicesNamedAsTheUser(const Transcript& transcript, const std::string& userName);
// Turn lines in which at least one of the voices speaks, each counted once.
std::int64_t turnCount(const std::vector<DisplayLine>& lines, const std::vector<base::UUID>& voices);
std::int64_t number(const NamingContext* context, const base::UUID& voiceID);

// Distinct speakers among the voices with turns: the person's voices as one, named voices once
// per name (by key), every other voice by itself.
std::int64_t speakerCount(const Transcript& transcript);

// Unnamed speakers, then suggested ones, the person's own, named people by speaking time, and
// last the voices not taking part.
std::vector<SpeakerLine> make(const NamingContext* context, const std::vector<DisplayLine>& lines,
                              const std::string& userName);
// The colour slot of each voice of a named or user line: most speaking time first, then who
// spoke first.
std::map<base::UUID, std::int64_t> placesBySpeakingTime(const std::vector<SpeakerLine>& lines,
                                                        const std::function<double(const SpeakerLine&)>& firstSpoke);
// `placesBySpeakingTime` with the start of each line's first turn in the transcript.
std::map<base::UUID, std::int64_t> places(const std::vector<SpeakerLine>& lines, const NamingContext* context);
// The voices of a line of two or more voices, most speaking time first.
std::vector<VoiceLine> voiceLines(const NamingContext* context, const SpeakerLine& line,
                                  const std::vector<DisplayLine>& lines);

}  // namespace SpeakerLines
}  // namespace tallowmere
