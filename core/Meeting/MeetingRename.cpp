// Renaming an attendee from its row.
#include "core/Meeting/MeetingRename.hpp"

#include "core/Formats/Attendees.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingPartHost.hpp"
#include "core/Meeting/MeetingText.hpp"
#include "core/Meeting/MeetingUsageEvents.hpp"

namespace tallowmere {

MeetingRename::MeetingRename(MeetingModel& model, MeetingPartHost& host) : model_(model), host_(host) {}

// The duplicate notice belongs to the text that was refused, so each change of the text takes it
// down until `keepRename` checks again.
void MeetingRename::setRenameText(std::string text) {
  host_.set(renameText_, std::move(text));
  host_.set(renameIsDuplicate_, false);
}

void MeetingRename::closeRename() {
  host_.set(renaming_, std::optional<base::UUID>());
  host_.set(renameIsDuplicate_, false);
}

// An empty `renaming_` equals no ID, so this does nothing while no rename is open or another row
// is being renamed.
void MeetingRename::attendeeRemoved(const base::UUID& attendeeID) {
  if (renaming_ == attendeeID) closeRename();
}

void MeetingRename::beginRename(const base::UUID& attendeeID) {
  // Beginning again on the row already open keeps what was typed.
  if (renaming_ == attendeeID) return;
  if (!host_.presentAttendee(attendeeID)) return;
  // Runs while `renaming_` still names the previous row, before the new one takes its place.
  model_.acted(false);
  host_.resort();
  // The rename applied by `acted` may have changed the name.
  const auto attendee = host_.presentAttendee(attendeeID);
  if (!attendee) return;
  host_.set(renaming_, std::optional<base::UUID>(attendeeID));
  setRenameText(attendee->name);
}

MeetingRename::RenameOutcome MeetingRename::keepRename() {
  const auto attendee = renaming_ ? host_.presentAttendee(*renaming_) : std::nullopt;
  if (!attendee) {
    closeRename();
    return RenameOutcome::unchanged;
  }
  const std::string name = MeetingText::trimmed(renameText_);
  if (name.empty() || name == attendee->name) {
    closeRename();
    return RenameOutcome::unchanged;
  }
  // The attendee's own entry is left out, so only the other attendees and the person can make the
  // name taken.
  std::vector<std::string> taken;
  for (const auto& other : model_.details().presentAttendees())
    if (other.id != attendee->id) taken.push_back(other.name);
  taken.push_back(model_.userName());
  if (Attendees::isDuplicate(name, taken)) {
    // The field stays open with the typed text, ready to be corrected.
    host_.set(renameIsDuplicate_, true);
    return RenameOutcome::duplicate;
  }
  const Timestamp moment = host_.now();
  // The change captures locals by reference, so it has to run before this method returns.
  host_.editDetails([&](RecordingDetails& details) { details.renameAttendee(attendee->id, name, moment); });
  closeRename();
  host_.resort();
  host_.partEnvironment().record(MeetingUsageEvents::attendeeRename());
  return RenameOutcome::renamed;
}

void MeetingRename::cancelRename() { closeRename(); }

void MeetingRename::keepRenameBeforeLeaving() {
  if (!renaming_) return;
  // There is no one left to correct a refused name, so it is dropped and the attendee keeps the
  // old one.
  if (keepRename() == RenameOutcome::duplicate) closeRename();
}

}  // namespace tallowmere
