#pragma once

#include <optional>
#include <set>
#include <vector>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Transcript/Transcript.hpp"

namespace tallowmere {

// Whether a person may be taken off one record's attendee list, and why not.
enum class RecordPeopleRemoval {
  allowed,
  speaks,      // the person speaks in the record (or there is nothing to decide on)
  hasMoments,  // a moment is marked for one of the person's attendee entries
};

// What a removal keeps for its undo and redo: the person's attendee entries of the record and
// their marks, each as it was just before the removal, in file order.
struct RemovedAttendees {
  base::UUID recordID;
  std::vector<RecordingDetails::Attendee> attendees;
  std::vector<RecordingDetails::Mark> marks;
  bool operator==(const RemovedAttendees&) const = default;
};

namespace RecordPeopleRemovals {

// `voices` and `attendees` are the ids the store links to the person in this record.
RecordPeopleRemoval canRemove(const std::set<base::UUID>& voices, const std::set<base::UUID>& attendees,
                              const std::optional<Transcript>& transcript, const RecordingDetails& details);

RemovedAttendees saved(const base::UUID& recordID, const RecordingDetails& details,
                       const std::vector<base::UUID>& attendeeIDs);
// Withdraws each attendee entry and its live marks; nothing is taken out of the file.
void remove(RecordingDetails& details, const std::vector<base::UUID>& attendeeIDs, const Timestamp& moment);
// Writes the saved copies back over the entries with their ids; an entry gone since stays gone.
void putBack(RecordingDetails& details, const RemovedAttendees& removed);

}  // namespace RecordPeopleRemovals

}  // namespace tallowmere
