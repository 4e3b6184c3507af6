/*
 * Takes a person off the open record's attendee list and keeps that step undoable. The store's
 * links supply the person's attendee ids, a check refuses anyone who speaks or has marked moments,
 * and the host then writes the changed details. Copies taken during that write travel inside the
 * undo and redo actions, so the remover itself keeps no state between calls. Each action registers
 * its opposite only after its own write succeeded.
 */
#include "core/People/RecordPeopleRemover.hpp"

#include "core/People/PeopleUsageEvents.hpp"

namespace tallowmere {

std::shared_ptr<RecordPeopleRemover> RecordPeopleRemover::make(RecordPeopleHost& host) {
  return std::shared_ptr<RecordPeopleRemover>(new RecordPeopleRemover(host));
}

RecordPeopleRemoval RecordPeopleRemover::removal(const base::UUID& person) {
  const auto open = host_.openRecord();
  if (!open || !host_.hasRecordStore()) return RecordPeopleRemoval::speaks;
  // The snapshot is asked first, and the store only when the snapshot has no links for the record.
  auto links = host_.snapshotLinks(open->id);
  if (links.empty()) links = host_.storeLinks(open->id);
  return removal(person, links);
}

RecordPeopleRemoval RecordPeopleRemover::removal(const base::UUID& person,
                                                 const std::vector<RecordPersonLink>& links) const {
  if (!host_.openRecord()) return RecordPeopleRemoval::speaks;
  const auto details = host_.details();
  if (!details) return RecordPeopleRemoval::speaks;
  std::set<base::UUID> voices, attendees;
  for (const auto& link : links) {
    if (link.personID != person) continue;
    // One link in another role refuses at once, even if the person is also on the list. A voice
    // collected below therefore comes from an attendee link, and its turns are still looked for in
    // the transcript.
    if (link.role != RecordPersonLink::Role::attendee) return RecordPeopleRemoval::speaks;
    if (link.voiceID) voices.insert(*link.voiceID);
    if (link.attendeeID) attendees.insert(*link.attendeeID);
  }
  return RecordPeopleRemovals::canRemove(voices, attendees, host_.transcript(), *details);
}

bool RecordPeopleRemover::removeAttendee(const base::UUID& person) {
  const auto open = host_.openRecord();
  if (!open || !open->reachable || !host_.hasRecordStore()) return false;
  // The check and the ids to remove use this one read of the store, so what was approved is what
  // gets removed.
  const auto links = host_.storeLinks(open->id);
  if (removal(person, links) != RecordPeopleRemoval::allowed) return false;
  std::vector<base::UUID> attendeeIDs;
  for (const auto& link : links)
    if (link.personID == person && link.role == RecordPersonLink::Role::attendee && link.attendeeID)
      attendeeIDs.push_back(*link.attendeeID);
  // A person without links here passes the check, as nothing speaks against it. Stopping now
  // avoids a write and an undo step that change nothing.
  if (attendeeIDs.empty()) return false;

  const auto moment = host_.now();
  RemovedAttendees removed;
  const bool written = host_.changeDetails(open->id, [&](RecordingDetails& details) {
    // The copies must come before remove, in the same change, or undo would restore entries
    // already withdrawn.
    removed = RecordPeopleRemovals::saved(open->id, details, attendeeIDs);
    RecordPeopleRemovals::remove(details, attendeeIDs, moment);
  });
  if (!written) return false;
  host_.record(PeopleUsageEvents::recordPeopleEdited());
  registerUndo(std::move(removed));
  return true;
}

void RecordPeopleRemover::showRecord(const base::UUID& recordID) {
  // Selecting also opens the record, so one already selected is left as it is.
  if (host_.selection() != recordID) host_.select(recordID);
}

void RecordPeopleRemover::registerUndo(RemovedAttendees removed) {
  host_.registerUndo(
      host_.undoActionName(LibraryUndoAction::removePerson), [weak = weak_from_this(), removed = std::move(removed)] {
        // The action holds the remover weakly, so a step that outlives it does nothing.
        auto self = weak.lock();
        if (!self) return;
        self->showRecord(removed.recordID);
        if (self->host_.changeDetails(
                removed.recordID, [&](RecordingDetails& details) { RecordPeopleRemovals::putBack(details, removed); }))
          self->registerRedo(removed);
      });
}

void RecordPeopleRemover::registerRedo(RemovedAttendees removed) {
  host_.registerUndo(host_.undoActionName(LibraryUndoAction::removePerson),
                     [weak = weak_from_this(), removed = std::move(removed)] {
                       auto self = weak.lock();
                       if (!self) return;
                       self->showRecord(removed.recordID);
                       // A redo withdraws at its own time, not at that of the first removal.
                       const auto moment = self->host_.now();
                       std::vector<base::UUID> ids;
                       for (const auto& attendee : removed.attendees) ids.push_back(attendee.id);
                       if (self->host_.changeDetails(removed.recordID, [&](RecordingDetails& details) {
                             RecordPeopleRemovals::remove(details, ids, moment);
                           }))
                         self->registerUndo(removed);
                     });
}

}  // namespace tallowmere
