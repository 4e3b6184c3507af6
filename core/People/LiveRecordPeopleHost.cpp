/*
 * Supplies the removal of a person with the open record's state and carries its changes back to
 * the library window. Details and transcript come from the naming context when it belongs to the
 * open record, and otherwise from the record's folder. Links can be had from the snapshot or by
 * asking the application for the record's links.
 */
#include "core/People/LiveRecordPeopleHost.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"

#include "core/Capture/SessionClock.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"

namespace tallowmere {

// Empty when no record is open. A missing or unreachable record is still returned with its id and
// folder, but with the last field false, so callers must check that before relying on the files.
std::optional<RecordPeopleHost::OpenRecord> LiveRecordPeopleHost::openRecord() const {
  const auto& open = library_.open();
  if (!open) return std::nullopt;
  const bool away = open->body.as<LibraryRowState::Missing>() || open->body.as<LibraryRowState::Unreachable>();
  return OpenRecord{open->id, open->folder, !away};
}

bool LiveRecordPeopleHost::hasRecordStore() const { return library_.app().hasRecordStore(); }

std::vector<RecordPersonLink> LiveRecordPeopleHost::snapshotLinks(const base::UUID& recordID) const {
  std::vector<RecordPersonLink> links;
  // Goes through the links of all records and keeps this record's, in snapshot order; a record
  // without links gives an empty list.
  for (const auto& link : library_.app().storeSnapshot().links)
    if (link.recordID == recordID) links.push_back(link);
  return links;
}

std::vector<RecordPersonLink> LiveRecordPeopleHost::storeLinks(const base::UUID& recordID) {
  return library_.app().links(recordID);
}

// The context can belong to a record other than the open one. With a context for record A while B
// is open, this gives null and the callers read B's folder instead of showing A's people. The
// pointer leads into the window's model, so use it at once and don't keep it.
const NamingContext* LiveRecordPeopleHost::naming() const {
  const auto& naming = library_.naming().context();
  const auto& open = library_.open();
  return naming && open && naming->recordID == open->id ? &*naming : nullptr;
}

// A matching context settles the answer, and the file is not consulted. With neither a context nor
// an open record the result is empty.
std::optional<RecordingDetails> LiveRecordPeopleHost::details() const {
  if (const auto* context = naming()) return context->details;
  const auto& open = library_.open();
  return open ? DetailsStore::read(open->folder) : std::nullopt;
}

// Same order of sources as `details()`, so both describe the same record.
std::optional<Transcript> LiveRecordPeopleHost::transcript() const {
  if (const auto* context = naming()) return context->transcript;
  const auto& open = library_.open();
  return open ? library_.app().readTranscript(open->folder) : std::nullopt;
}

bool LiveRecordPeopleHost::changeDetails(const base::UUID& recordID,
                                         const std::function<void(RecordingDetails&)>& change) {
  return library_.openRecord().changeDetails(recordID, change);
}

void LiveRecordPeopleHost::registerUndo(const std::string& name, std::function<void()> action) {
  // The undo history passes the library model to its actions, while the caller's action takes
  // nothing, so the wrapper drops it. The action is moved into the wrapper because it runs long
  // after this call has returned.
  library_.registerUndo(name, [action = std::move(action)](LibraryModel&) { action(); });
}

std::string LiveRecordPeopleHost::undoActionName(LibraryUndoAction action) const {
  return library_.undoActionName(action);
}

// Asked separately from `openRecord()`: this is the window's selected id, empty when nothing is
// selected.
std::optional<base::UUID> LiveRecordPeopleHost::selection() const { return *library_.openRecord().selection; }

void LiveRecordPeopleHost::select(const base::UUID& recordID) { library_.openRecord().select(recordID); }

Timestamp LiveRecordPeopleHost::now() const {
  return Timestamp::inLocalZone(library_.app().environment().clock->wallTime());
}

void LiveRecordPeopleHost::record(const TallowmereEvent& event) { library_.app().environment().record(event); }

}  // namespace tallowmere
