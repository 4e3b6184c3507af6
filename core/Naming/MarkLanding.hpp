#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Transcript/TranscriptionResult.hpp"

namespace tallowmere {

// Joins the speaker marks made during a meeting to the anonymous voices the transcription
// found: on which voice each mark landed, which voice each attendee's marks point to, and whose
// marks found no voice at all. Pure: no state, no files; times are seconds on the recording's
// timeline.
namespace MarkLanding {

// The marks of one attendee that point to a voice.
struct PersonProposal {
  base::UUID attendeeID;
  std::string name;           // as the details held it when the marks were landed
  std::vector<double> times;  // the attendee's marks that landed on this voice, ascending

  std::size_t count() const { return times.size(); }
  double latestTime() const { return times.empty() ? 0 : times.back(); }
  bool operator==(const PersonProposal&) const = default;
};

// A mark that found no voice (an attendee none of whose marks landed).
struct Unlanded {
  std::string name;
  double time = 0;
  std::optional<base::UUID> markID;
  bool operator==(const Unlanded&) const = default;
};

struct Landing {
  // Every voice that some attendee's marks point to, with those attendees by their first mark.
  std::map<base::UUID, std::vector<PersonProposal>> byVoice;
  std::vector<Unlanded> unlanded;  // by time
  std::map<base::UUID, base::UUID> voiceOfMark;
  bool operator==(const Landing&) const = default;
};

// How far around a mark speech is looked for: from 6 s before it to 2 s after.
inline constexpr double lookBack = 6.0;
inline constexpr double lookAhead = 2.0;

// `marks` and `attendees` are the present ones; `length` the recording's length; `cuts` the
// points where it was paused or the computer slept (speech across a cut is not the mark's).
Landing compute(const std::vector<RecordingDetails::Mark>& marks,
                const std::vector<RecordingDetails::Attendee>& attendees, const TranscriptionResult& result,
                double length, const std::vector<RecordingDetails::Cut>& cuts);

// The voice most of the marks landed on (ties: the voice whose first mark is earlier); nothing
// when none landed.
std::optional<base::UUID> proposedVoice(const std::vector<RecordingDetails::Mark>& marks,
                                        const std::map<base::UUID, base::UUID>& landed);

}  // namespace MarkLanding
}  // namespace tallowmere
