// Moving and removing the speaker marks of the open record, with undo.
#include <algorithm>

#include "core/Environment/AppEnvironment.hpp"
#include "core/Export/RecordingFetch.hpp"
#include "core/Formats/Attendees.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Meeting/ClipCutter.hpp"
#include "core/Naming/NamingUsageEvents.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

using Reason = RecordingDetails::Mark::DeletedReason;

// Edits the speaker marks in the open record's details file and plays the audio around one mark.
// The four edits go through `writeDetails`, which changes the file, publishes a new context made
// from what was written and refreshes the view. An edit registers its undo after a successful
// write, and that undo is itself an edit that registers the opposite one, so undo and redo can
// alternate. They work on `context_`, so without an open context they do nothing.
marlowgate::LogToken kindOf(Reason reason) {
  switch (reason) {
    case Reason::reassigned:
      return "reassigned";
    case Reason::removed:
      return "removed";
    default:
      return "undone";
  }
}

// A mark that was deleted stays findable by id but counts as missing here. `removeMoment` asks
// this twice, of the context in memory and of the details being edited.
bool isPresentMark(const RecordingDetails& details, const base::UUID& markID) {
  return std::any_of(details.marks.begin(), details.marks.end(),
                     [&](const RecordingDetails::Mark& mark) { return mark.id == markID && mark.isPresent(); });
}

}  // namespace

// Returns false, with the shown context untouched, when there is no context or the edit did not go
// through. Callers return false from `change` when the mark they want is not there. `kind` reaches
// the log alone; the change itself has to carry its own reason.
bool LibraryNaming::writeDetails(Reason kind, const std::function<bool(RecordingDetails&)>& change) {
  if (!context_) return false;
  // Work goes on in a copy, so `context_` keeps its old state until the finished one is published.
  NamingContext context = *context_;
  // Read, changed and written in one block of the file-writer queue, so a details write queued
  // by another part of the program (a rename, a running edit) is never lost.
  const auto written = model_.openRecord().editDetailsFile(context.recordID, context.folder, change);
  if (!written) return false;
  if (model_.app().hasRecordStore()) model_.app().detailsWritten(*written, context.folder);
  context.details = *written;
  // The landing is worked out from the details and the result, so it has to be redone after the
  // details change; `unlandedMoments` would otherwise list moments by the old marks.
  context.landing = NamingContext::land(context.details, context.result);
  publishNaming(std::move(context));
  if (host_.isFresh()) {
    model_.app().environment().log->event(LogCategories::naming, LogEvent::namingMarkChanged,
                                          {{"kind", marlowgate::LogValue::token(kindOf(kind))}});
    model_.app().environment().record(NamingUsageEvents::markChanged());
  }
  showFromMemory();
  return true;
}

// Lists the present attendees a mark can move to, in list order, without the one it is on now. An
// unknown or deleted mark leaves `current` empty, which equals no id, so the whole list comes
// back.
std::vector<RecordingDetails::Attendee> LibraryNaming::moveTargets(const base::UUID& markID) const {
  if (!context_) return {};
  const auto& details = context_->details;
  std::optional<base::UUID> current;
  for (const auto& mark : details.marks)
    if (mark.id == markID && mark.isPresent()) {
      current = mark.attendeeID;
      break;
    }
  const auto present = details.presentAttendees();
  const auto marks = details.presentMarks();
  // `entries` is filled in the order of `present`, because `listOrder` answers with places that
  // are then used to index `present`. With attendees A, B, C, an order of 2, 0, 1 and the mark on
  // A, the targets are C, B.
  std::vector<Attendees::ListEntry> entries;
  for (const auto& attendee : present)
    entries.push_back({attendee.name, std::size_t(std::count_if(marks.begin(), marks.end(), [&](const auto& mark) {
                         return mark.attendeeID == attendee.id;
                       }))});
  std::vector<RecordingDetails::Attendee> targets;
  for (auto place : Attendees::listOrder(entries, model_.app().collationLocale()))
    if (present[place].id != current) targets.push_back(present[place]);
  return targets;
}

// `moveMark` gives back the id of the mark it made, or nothing when it could not move. Undo needs
// both ids: the made mark to take back and the old one to bring back.
void LibraryNaming::moveMoment(const base::UUID& markID, const base::UUID& attendeeID) {
  if (!context_) return;
  const base::UUID recordID = context_->recordID;
  std::optional<base::UUID> made;
  const Timestamp moment = host_.now();
  const bool written = writeDetails(Reason::reassigned, [&](RecordingDetails& details) {
    made = details.moveMark(markID, attendeeID, moment);
    return made.has_value();
  });
  if (!written || !made) return;
  registerUndoOf(recordID, LibraryUndoAction::moveMoment, [made = *made, markID, attendeeID](LibraryNaming& naming) {
    naming.undoMove(made, markID, attendeeID);
  });
}

// Redo runs `moveMoment` afresh instead of reviving `madeID`, so it makes another mark with an id
// of its own, and the undo registered then holds that new id.
void LibraryNaming::undoMove(const base::UUID& madeID, const base::UUID& markID, const base::UUID& attendeeID) {
  if (!context_) return;
  const base::UUID recordID = context_->recordID;
  const Timestamp moment = host_.now();
  const bool written = writeDetails(Reason::undone, [&](RecordingDetails& details) {
    details.undoMoveMark(madeID, markID, moment);
    return true;
  });
  if (!written) return;
  registerUndoOf(recordID, LibraryUndoAction::moveMoment,
                 [markID, attendeeID](LibraryNaming& naming) { naming.moveMoment(markID, attendeeID); });
}

void LibraryNaming::removeMoment(const base::UUID& markID) {
  if (!context_ || !isPresentMark(context_->details, markID)) return;
  // The clip is stopped first, or it would play on for a mark that is about to leave the list.
  if (*playingMoment == markID) model_.app().player().stopMoment();
  const base::UUID recordID = context_->recordID;
  const Timestamp moment = host_.now();
  bool found = false;
  const bool written = writeDetails(Reason::removed, [&](RecordingDetails& details) {
    // Looked up again inside the edit, since the file's details may differ from the context
    // checked above. When the mark has gone, the change returns false and no undo is registered.
    found = isPresentMark(details, markID);
    details.deleteMark(markID, Reason::removed, moment);
    return found;
  });
  if (!written) return;
  registerUndoOf(recordID, LibraryUndoAction::removeMoment,
                 [markID](LibraryNaming& naming) { naming.restoreMoment(markID); });
}

// The mark's id is enough to bring it back, as removal marks it deleted with a reason and leaves
// its data in the details.
void LibraryNaming::restoreMoment(const base::UUID& markID) {
  if (!context_) return;
  const base::UUID recordID = context_->recordID;
  const Timestamp moment = host_.now();
  const bool written = writeDetails(Reason::undone, [&](RecordingDetails& details) {
    details.restoreMarks({markID}, moment);
    return true;
  });
  if (!written) return;
  registerUndoOf(recordID, LibraryUndoAction::removeMoment,
                 [markID](LibraryNaming& naming) { naming.removeMoment(markID); });
}

// Works as a toggle: a second call for the mark being played stops it, while a call for another
// mark goes on to play that one.
void LibraryNaming::playMoment(const base::UUID& markID) {
  if (!context_) return;
  const auto& marks = context_->details.marks;
  auto mark = std::find_if(marks.begin(), marks.end(),
                           [&](const RecordingDetails::Mark& m) { return m.id == markID && m.isPresent(); });
  if (mark == marks.end()) return;
  LibraryPlayer& player = model_.app().player();
  // The first test says that a clip is running, the second that it belongs to this mark; neither
  // is enough alone.
  if (player.playsMoment() && *playingMoment == markID) {
    player.stopMoment();
    return;
  }
  const auto clip = ClipCutter::window(mark->at.value, context_->details.length.value, context_->details.cuts);
  // Audio still on the service is being fetched; nothing plays now.
  if (model_.openRecord().fetchAwayAudio(DownloadReason::clip)) return;
  player.playMoment(clip.start, clip.end);
  // Set from what the player reports after the call, so a clip that did not start leaves no mark
  // shown as playing.
  playingMoment.set(player.playsMoment() ? std::optional(markID) : std::nullopt);
}

}  // namespace tallowmere
