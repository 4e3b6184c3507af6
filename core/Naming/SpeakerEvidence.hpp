#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/UUID.hpp"
#include "core/Naming/NamingContext.hpp"
#include "core/Naming/SpeakerLines.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"

namespace tallowmere {

// What speaks for the name of one speaker: its voices, how much they spoke, the marks that landed
// on them and whom those marks propose.
struct SpeakerEvidence {
  struct Proposal {
    struct Said {  // the marks propose one person
      std::string name;
      std::vector<double> times;
      bool operator==(const Said&) const = default;
    };
    struct Conflict {  // several people, by their first mark
      std::vector<MarkLanding::PersonProposal> people;
      bool operator==(const Conflict&) const = default;
    };
    struct None {
      bool operator==(const None&) const = default;
    };
    std::variant<Said, Conflict, None> value = None{};
    bool operator==(const Proposal&) const = default;
  };
  // One mark that landed on the speaker's voices.
  struct Moment {
    base::UUID id;  // the mark's
    double time = 0;
    std::string name;  // empty when the attendee is no longer present
    base::UUID attendeeID;
    bool operator==(const Moment&) const = default;
  };

  std::vector<base::UUID> voiceIDs;
  std::vector<std::int64_t> numbers;  // ascending; 0 for a voice the transcript lacks
  std::optional<std::string> name;    // the asked voice's chosen name
  bool isNotParticipant = false;
  std::int64_t turns = 0;
  double seconds = 0;
  Proposal proposal;
  std::vector<Moment> moments;
  bool operator==(const SpeakerEvidence&) const = default;
};

// A person a turn can be moved to: an existing voice, or the person or an attendee who has none.
struct MovePerson {
  SpeakerLabel label;
  std::string name;  // the name a voice made for the turn carries; empty for an unnamed voice
  std::optional<base::UUID> voiceID;
  std::optional<base::UUID> personID;
  bool isAttendee = false;
  bool isUser = false;
  std::string id() const;
  bool operator==(const MovePerson&) const = default;
};

namespace SpeakerEvidenceOf {

// None without a context. `speakers` are the record's speaker lines, `lines` its shown lines.
std::optional<SpeakerEvidence> evidence(const NamingContext* context, const base::UUID& voiceID,
                                        const std::vector<SpeakerLine>& speakers,
                                        const std::vector<DisplayLine>& lines);
// The people a turn of that voice can be moved to: named entries in the collation order of the
// locale (ICU name; "" the default), then unnamed voices by number.
std::vector<MovePerson> people(const NamingContext* context, const base::UUID& voiceID, const std::string& userName,
                               const std::string& collationLocale);

}  // namespace SpeakerEvidenceOf
}  // namespace tallowmere
