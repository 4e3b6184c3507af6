/*
 * Answers questions about a recording's details and edits its title, attendees and marks in
 * memory, with times the caller passes in. Deleting sets `deletedAt` and leaves the item in its
 * array; the queries skip such tombstones, and a restore clears them again. Removing an attendee
 * and clearing its marks both go through `tombstoneMarksOf`, whose list of identifiers a caller
 * must keep if it wants to restore exactly those marks. Moving a mark is a tombstone plus a new
 * mark, so its undo needs both identifiers.
 */
#include "core/Formats/RecordingDetails.hpp"

#include <algorithm>

namespace tallowmere {

std::string trackFileName(RecordingDetails::Source source) { return std::string(base::toText(source)) + ".caf"; }

std::vector<RecordingDetails::Source> RecordingDetails::audioSources() const {
  // `source` is the document's `Origin`, while `Source` names a kind of track. A captured
  // recording answers both sources even when `tracks` is empty, so the answer does not prove that
  // a track exists.
  if (source == Origin::recorded) return {Source::microphone, Source::system};
  std::vector<Source> sources;
  for (const auto& track : tracks) sources.push_back(track.source);
  return sources;
}

// ---- queries ----

std::vector<RecordingDetails::Attendee> RecordingDetails::presentAttendees() const {
  std::vector<Attendee> present;
  std::copy_if(attendees.begin(), attendees.end(), std::back_inserter(present),
               [](const Attendee& a) { return a.isPresent(); });
  return present;
}

std::vector<RecordingDetails::Mark> RecordingDetails::presentMarks() const {
  std::vector<Mark> present;
  std::copy_if(marks.begin(), marks.end(), std::back_inserter(present), [](const Mark& m) { return m.isPresent(); });
  // Stable, so marks at the same second keep their array order: marks at 12, 5 and 12 come out as
  // 5, the first 12, the second 12.
  std::stable_sort(present.begin(), present.end(), [](const Mark& a, const Mark& b) { return a.at < b.at; });
  return present;
}

std::vector<RecordingDetails::Mark> RecordingDetails::marksOf(const base::UUID& attendeeID) const {
  auto present = presentMarks();
  std::erase_if(present, [&](const Mark& m) { return m.attendeeID != attendeeID; });
  return present;
}

bool RecordingDetails::isStoppedAtMaximumAwaitingTranscribe() const {
  // Once `transcribeRequestedAt` is set the answer turns false, although `endReason` stays
  // `maximum`.
  return state == State::finished && endReason == EndReason::maximum && !transcribeRequestedAt;
}

// ---- edits ----

void RecordingDetails::setTitle(const std::string& newTitle, const Timestamp& time) {
  // An unchanged title must not move `updatedAt`, or the document would look edited.
  if (newTitle == title) return;
  title = newTitle;
  updatedAt = time;
}

void RecordingDetails::renameAttendee(const base::UUID& attendeeID, const std::string& name, const Timestamp& time) {
  for (auto& attendee : attendees) {
    // Tombstones are passed over, so a removed attendee keeps the name it had.
    if (attendee.id != attendeeID || !attendee.isPresent()) continue;
    attendee.name = name;
    attendee.updatedAt = time;
    updatedAt = time;
    return;
  }
}

base::UUID RecordingDetails::addAttendee(const std::string& name, const base::UUID& attendeeID, const Timestamp& time) {
  attendees.push_back(Attendee{attendeeID, time, time, std::nullopt, name});
  updatedAt = time;
  return attendeeID;
}

std::vector<base::UUID> RecordingDetails::removeAttendee(const base::UUID& attendeeID, const Timestamp& time) {
  auto attendee = std::find_if(attendees.begin(), attendees.end(),
                               [&](const Attendee& a) { return a.id == attendeeID && a.isPresent(); });
  // An unknown or already removed attendee changes nothing, not even `updatedAt`. The empty answer
  // looks the same as that for an attendee without marks.
  if (attendee == attendees.end()) return {};
  attendee->deletedAt = time;
  attendee->updatedAt = time;
  // This call also stamps the document's `updatedAt`, even when the attendee has no marks.
  return tombstoneMarksOf(attendeeID, Mark::DeletedReason::attendeeRemoved, time);
}

// Only the marks in `markIDs` come back with the attendee; one deleted earlier stays a tombstone
// unless it is listed.
void RecordingDetails::restoreAttendee(const base::UUID& attendeeID, const std::vector<base::UUID>& markIDs,
                                       const Timestamp& time) {
  auto attendee = std::find_if(attendees.begin(), attendees.end(),
                               [&](const Attendee& a) { return a.id == attendeeID && !a.isPresent(); });
  if (attendee == attendees.end()) return;
  attendee->deletedAt.reset();
  attendee->updatedAt = time;
  restoreMarks(markIDs, time);
}

base::UUID RecordingDetails::addMark(const base::UUID& attendeeID, double second, const base::UUID& markID,
                                     const Timestamp& time) {
  marks.push_back(Mark{markID, time, time, std::nullopt, std::nullopt, attendeeID, Seconds(second)});
  updatedAt = time;
  return markID;
}

// Stamps the mark alone: the callers set the document's `updatedAt`, and must pass an index inside
// `marks`.
void RecordingDetails::tombstone(std::size_t markIndex, Mark::DeletedReason reason, const Timestamp& time) {
  auto& mark = marks[markIndex];
  mark.deletedAt = time;
  mark.updatedAt = time;
  mark.deletedReason = reason;
}

void RecordingDetails::deleteMark(const base::UUID& markID, Mark::DeletedReason reason, const Timestamp& time) {
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (marks[i].id != markID || !marks[i].isPresent()) continue;
    tombstone(i, reason, time);
    updatedAt = time;
    return;
  }
}

void RecordingDetails::restoreMarks(const std::vector<base::UUID>& markIDs, const Timestamp& time) {
  for (auto& mark : marks) {
    if (mark.isPresent() || std::find(markIDs.begin(), markIDs.end(), mark.id) == markIDs.end()) continue;
    mark.deletedAt.reset();
    mark.deletedReason.reset();
    mark.updatedAt = time;
  }
  updatedAt = time;
}

std::vector<base::UUID> RecordingDetails::clearMarks(const base::UUID& attendeeID, const Timestamp& time) {
  return tombstoneMarksOf(attendeeID, Mark::DeletedReason::cleared, time);
}

std::vector<base::UUID> RecordingDetails::tombstoneMarksOf(const base::UUID& attendeeID, Mark::DeletedReason reason,
                                                           const Timestamp& time) {
  std::vector<base::UUID> tombstoned;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (marks[i].attendeeID != attendeeID || !marks[i].isPresent()) continue;
    tombstone(i, reason, time);
    tombstoned.push_back(marks[i].id);
  }
  updatedAt = time;
  return tombstoned;
}

std::optional<base::UUID> RecordingDetails::moveMark(const base::UUID& markID, const base::UUID& targetAttendeeID,
                                                     const Timestamp& time) {
  auto mark = std::find_if(marks.begin(), marks.end(), [&](const Mark& m) { return m.id == markID && m.isPresent(); });
  if (mark == marks.end() || mark->attendeeID == targetAttendeeID) return std::nullopt;
  // Copied before the `push_back` below, which may reallocate `marks` and leave the iterator
  // dangling.
  Seconds at = mark->at;
  tombstone(static_cast<std::size_t>(mark - marks.begin()), Mark::DeletedReason::reassigned, time);
  base::UUID newID = base::UUID::random();
  // Moving a mark at 12.5 from one attendee to another leaves the old one at 12.5 as `reassigned`
  // and adds a present one at 12.5 with a new identifier.
  marks.push_back(Mark{newID, time, time, std::nullopt, std::nullopt, targetAttendeeID, at});
  updatedAt = time;
  return newID;
}

void RecordingDetails::undoMoveMark(const base::UUID& movedMarkID, const base::UUID& originalMarkID,
                                    const Timestamp& time) {
  deleteMark(movedMarkID, Mark::DeletedReason::undone, time);
  restoreMarks({originalMarkID}, time);
}

void RecordingDetails::noteScreenshotRead(std::int64_t attendeesAdded, const Timestamp& time) {
  screenshotsRead += 1;
  // A negative count adds nothing: reads that report 2, -1 and 4 raise `screenshotsRead` by 3 and
  // this total by 6.
  attendeesFromScreenshots += std::max<std::int64_t>(attendeesAdded, 0);
  updatedAt = time;
}

}  // namespace tallowmere
