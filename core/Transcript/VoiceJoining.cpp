/*
 * Decides for each speaker label of a part whether it continues a known voice, by looking the
 * label up among the clip names and then checking that the clip's voice is still among the
 * result's voices.
 */
#include "core/Transcript/VoiceJoining.hpp"

#include <algorithm>

namespace tallowmere {

std::map<std::string, VoiceDecision> ReferenceJoining::join(
    RecordingSource source, std::int64_t /*partIndex*/, const std::vector<std::string>& rawLabels,
    const std::vector<TranscriptionResult::Reference>& references,
    const std::vector<TranscriptionResult::Voice>& voices) const {
  std::map<std::string, VoiceDecision> decisions;
  for (const auto& label : rawLabels) {
    // New stands unless both lookups succeed, so a label without a clip starts a voice.
    VoiceDecision decision = VoiceDecision::makeNew();
    // Only the first clip of this track with the label decides, even when its voice is gone.
    auto reference = std::find_if(references.begin(), references.end(),
                                  [&](const auto& r) { return r.source == source && r.name == label; });
    if (reference != references.end()) {
      const bool present = std::any_of(voices.begin(), voices.end(),
                                       [&](const auto& v) { return v.id == reference->voiceID && v.source == source; });
      if (present) decision = VoiceDecision::existing(reference->voiceID);
    }
    // A repeated label reaches the same decision again, so overwriting changes nothing.
    decisions.insert_or_assign(label, decision);
  }
  return decisions;
}

}  // namespace tallowmere
