#pragma once

#include <set>
#include <string>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Transcript/VoiceName.hpp"

namespace tallowmere {

// The people a people act is about, as the record files name them: a voice's name choice or an
// attendee entry is theirs by identity (the person id the choice carries, the attendee entries
// the store links to them) or else by name key. A name key alone never takes an entry that
// belongs to someone else: a choice carrying another person's id, an attendee the store links to
// another person, or any entry of a record received from another account, where the same name
// may well be somebody else.
struct NamedPeople {
  std::set<base::UUID> ids;
  std::set<std::string> keys;
  std::set<base::UUID> attendeeIDs;       // linked to these people
  std::set<base::UUID> otherAttendeeIDs;  // linked to anybody else

  // Live entries only; a not-a-participant choice names nobody.
  bool namedBy(const VoiceName& choice, bool received) const;
  bool listedAs(const RecordingDetails::Attendee& attendee, bool received) const;
};

}  // namespace tallowmere
