/*
 * Works out what still has to be named in a record and carries that into the display lines, the
 * counts and the strip's places. The state of a single voice is decided in one place, from its
 * choice and its landed marks, and both the line pass and the counting ask for it voice by voice.
 * The strip works from the states already held in the lines, so it shows what the line pass wrote
 * there.
 */
#include "core/Naming/VoiceStates.hpp"

#include <algorithm>
#include <map>

#include "core/Naming/ProposalMerge.hpp"

namespace tallowmere::VoiceStates {

// The checks go from settled to open, and the first that applies decides. An id the transcript
// does not list counts as confirmed, so nothing asks for its name.
VoiceState of(const NamingContext* context, const base::UUID& voiceID) {
  if (!context) return {VoiceState::Confirmed{}};
  const auto& voices = context->transcript.voices;
  auto voice = std::find_if(voices.begin(), voices.end(), [&](const Transcript::Voice& v) { return v.id == voiceID; });
  if (voice == voices.end() || voice->isUser) return {VoiceState::Confirmed{}};
  if (!std::holds_alternative<Transcript::Choice::None>(context->transcript.choice(voiceID).value))
    return {VoiceState::Confirmed{}};
  if (!context->landing) return {VoiceState::Unnamed{}};
  auto proposals = context->landing->byVoice.find(voiceID);
  if (proposals == context->landing->byVoice.end()) return {VoiceState::Unnamed{}};
  const auto people = ProposalMerge::merged(proposals->second);
  if (people.empty()) return {VoiceState::Unnamed{}};
  // With two or more people proposed the suggestion names nobody, so withStates leaves the turn's
  // speaker label alone.
  if (people.size() > 1) return {VoiceState::Suggested{}};
  const auto& person = people.front();
  return {VoiceState::Suggested{person.name, person.times.empty() ? 0.0 : person.times.front()}};
}

std::vector<DisplayLine> withStates(const NamingContext* context, std::vector<DisplayLine> lines) {
  if (!context) return lines;
  std::map<base::UUID, VoiceState> states;
  bool anyOpen = false;
  for (const auto& voice : context->transcript.voices) {
    auto state = of(context, voice.id);
    anyOpen = anyOpen || !std::holds_alternative<VoiceState::Confirmed>(state.value);
    states.emplace(voice.id, std::move(state));
  }
  if (!anyOpen) return lines;
  for (auto& line : lines) {
    auto* turn = std::get_if<DisplayLine::Turn>(&line.content);
    if (!turn || turn->voiceIDs.empty()) continue;
    // Only the first voice of a turn decides, even when several share it; a voice missing from the
    // transcript leaves the turn unchanged.
    auto state = states.find(turn->voiceIDs.front());
    if (state == states.end() || std::holds_alternative<VoiceState::Confirmed>(state->second.value)) continue;
    // Copied rather than moved, since later turns of the same voice need the entry again.
    turn->state = state->second;
    if (auto* suggested = std::get_if<VoiceState::Suggested>(&state->second.value); suggested && suggested->name)
      turn->speaker = SpeakerLabel{SpeakerLabel::Named{*suggested->name}};
  }
  return lines;
}

NamingCounts counts(const NamingContext* context) {
  NamingCounts counts;
  if (!context) return counts;
  for (const auto& voice : context->transcript.voicesNeedingNames()) {
    const auto state = of(context, voice.id);
    if (std::holds_alternative<VoiceState::Unnamed>(state.value)) ++counts.toName;
    if (std::holds_alternative<VoiceState::Suggested>(state.value)) ++counts.toKeep;
  }
  return counts;
}

std::vector<StripPlace> stripPlaces(const std::vector<DisplayLine>& lines) {
  std::vector<StripPlace> places;
  for (const auto& line : lines) {
    const auto* turn = std::get_if<DisplayLine::Turn>(&line.content);
    if (!turn || turn->voiceIDs.empty() || std::holds_alternative<VoiceState::Confirmed>(turn->state.value)) continue;
    places.push_back({line.index, turn->start, turn->voiceIDs.front(), turn->speaker, turn->state});
  }
  return places;
}

}  // namespace tallowmere::VoiceStates
