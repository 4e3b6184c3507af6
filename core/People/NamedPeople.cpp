#include "core/People/NamedPeople.hpp"

#include "core/Formats/Attendees.hpp"

namespace tallowmere {

bool NamedPeople::namedBy(const VoiceName& choice, bool received) const {
  if (!choice.isLive() || choice.notParticipant) return false;
  // A choice made for another person is that person's, whatever its name.
  if (choice.personID) return ids.contains(*choice.personID);
  return !received && keys.contains(Attendees::key(choice.name));
}

bool NamedPeople::listedAs(const RecordingDetails::Attendee& attendee, bool received) const {
  if (!attendee.isPresent()) return false;
  if (attendeeIDs.contains(attendee.id)) return true;
  if (received || otherAttendeeIDs.contains(attendee.id)) return false;
  return keys.contains(Attendees::key(attendee.name));
}

}  // namespace tallowmere
