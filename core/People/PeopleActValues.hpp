#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Library/LibraryUndoAction.hpp"
#include "core/Store/People/PeopleMemento.hpp"
#include "core/Transcript/VoiceName.hpp"

namespace tallowmere {

// One record whose files a people act touches.
struct PeopleRecord {
  base::UUID id;
  std::filesystem::path folder;
  bool hasTranscript = false;  // the record has a named transcript, which must then be readable
  bool operator==(const PeopleRecord&) const = default;
};

// The two people lists of one record folder: the transcript's name choices and the details'
// attendees, each whole; absent where that list is not meant.
struct PeopleFiles {
  std::filesystem::path folder;
  std::optional<std::vector<VoiceName>> names;
  std::optional<std::vector<RecordingDetails::Attendee>> attendees;
  bool operator==(const PeopleFiles&) const = default;
};

// A rewrite that stopped: the lists as they were before, of every document it had written.
struct PeopleFailure {
  std::vector<PeopleFiles> written;
  bool operator==(const PeopleFailure&) const = default;
};

// One undoable people act.
struct PeopleStep {
  std::string name;  // the undo action's shown name
  LibraryUndoAction action = LibraryUndoAction::renamePerson;
  PeopleMemento memento;           // the store's rows before the act
  std::vector<PeopleFiles> files;  // every record's lists before the act, in record order
  std::vector<PeopleFiles> made;   // the lists the act wrote, so that an undo can tell later edits
  std::vector<base::UUID> records;
  bool operator==(const PeopleStep&) const = default;
};

// The records a step touches: the act's records, then those of the memento's links.
std::vector<base::UUID> stepRecords(const PeopleMemento& memento, const std::vector<base::UUID>& ids);

}  // namespace tallowmere
