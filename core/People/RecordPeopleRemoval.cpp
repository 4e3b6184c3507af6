/*
 * Decides whether a person can come off a record's attendee list, and edits the details for the
 * removal and its reversal. The functions hold no state: the caller takes copies with saved before
 * it calls remove, and later hands them to putBack. Entries and marks are matched by id, not by
 * position.
 */
#include "core/People/RecordPeopleRemoval.hpp"

#include <algorithm>

namespace tallowmere::RecordPeopleRemovals {

RecordPeopleRemoval canRemove(const std::set<base::UUID>& voices, const std::set<base::UUID>& attendees,
                              const std::optional<Transcript>& transcript, const RecordingDetails& details) {
  // Speaking is tested before marks, so a person with both gets speaks. Without a transcript the
  // marks alone decide.
  if (transcript)
    for (const auto& turn : transcript->turns)
      if (voices.contains(turn.voiceID)) return RecordPeopleRemoval::speaks;
  for (const auto& mark : details.marks)
    if (mark.isPresent() && attendees.contains(mark.attendeeID)) return RecordPeopleRemoval::hasMoments;
  return RecordPeopleRemoval::allowed;
}

RemovedAttendees saved(const base::UUID& recordID, const RecordingDetails& details,
                       const std::vector<base::UUID>& attendeeIDs) {
  auto among = [&](const base::UUID& id) {
    return std::find(attendeeIDs.begin(), attendeeIDs.end(), id) != attendeeIDs.end();
  };
  RemovedAttendees out{recordID, {}, {}};
  for (const auto& attendee : details.attendees)
    if (among(attendee.id)) out.attendees.push_back(attendee);
  // Marks are copied whether present or not, so one withdrawn earlier comes back withdrawn.
  for (const auto& mark : details.marks)
    if (among(mark.attendeeID)) out.marks.push_back(mark);
  return out;
}

void remove(RecordingDetails& details, const std::vector<base::UUID>& attendeeIDs, const Timestamp& moment) {
  for (const auto& id : attendeeIDs) details.removeAttendee(id, moment);
}

void putBack(RecordingDetails& details, const RemovedAttendees& removed) {
  for (const auto& copy : removed.attendees) {
    auto at = std::find_if(details.attendees.begin(), details.attendees.end(),
                           [&](const auto& a) { return a.id == copy.id; });
    // Overwriting in place keeps the entry's position in the list.
    if (at != details.attendees.end()) *at = copy;
  }
  for (const auto& copy : removed.marks) {
    auto at = std::find_if(details.marks.begin(), details.marks.end(), [&](const auto& m) { return m.id == copy.id; });
    if (at != details.marks.end()) *at = copy;
  }
}

}  // namespace tallowmere::RecordPeopleRemovals
