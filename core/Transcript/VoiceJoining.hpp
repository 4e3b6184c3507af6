#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "core/Transcript/TranscriptionResult.hpp"

namespace tallowmere {

// What one speaker label of an answered part is: a voice the result already has, or a new one.
struct VoiceDecision {
  struct Existing {
    base::UUID voiceID;
    bool operator==(const Existing&) const = default;
  };
  struct New {
    bool operator==(const New&) const = default;
  };
  std::variant<Existing, New> value = New{};

  static VoiceDecision existing(const base::UUID& id) { return {Existing{id}}; }
  static VoiceDecision makeNew() { return {New{}}; }
  bool operator==(const VoiceDecision&) const = default;
};

// Carries voices across the parts of a long recording: the service labels each part on its own,
// so a person may be "A" in one part and "B" in the next.
class VoiceJoining {
 public:
  virtual ~VoiceJoining() = default;
  // One decision for each distinct label of the part answered on the track of `source`.
  virtual std::map<std::string, VoiceDecision> join(RecordingSource source, std::int64_t partIndex,
                                                    const std::vector<std::string>& rawLabels,
                                                    const std::vector<TranscriptionResult::Reference>& references,
                                                    const std::vector<TranscriptionResult::Voice>& voices) const = 0;
};

// Joins by the reference clips sent with the part: a label that names a clip is that clip's voice.
// Only clips and voices of the part's own track count: a label joined to a voice of another track
// would have its words left out, since a voice only claims segments of its own track.
class ReferenceJoining final : public VoiceJoining {
 public:
  std::map<std::string, VoiceDecision> join(RecordingSource source, std::int64_t partIndex,
                                            const std::vector<std::string>& rawLabels,
                                            const std::vector<TranscriptionResult::Reference>& references,
                                            const std::vector<TranscriptionResult::Voice>& voices) const override;
};

}  // namespace tallowmere
