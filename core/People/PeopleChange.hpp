#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/Formats/RecordingDetails.hpp"
#include "core/People/NamedPeople.hpp"
#include "core/Transcript/Transcript.hpp"

namespace tallowmere {

// A record's two documents that name people: its transcript (the voices' name choices) and its
// details (the attendee list). Either may be absent.
struct PeopleDocuments {
  std::optional<Transcript> transcript;
  std::optional<RecordingDetails> details;
  bool operator==(const PeopleDocuments&) const = default;
};

// What a people act does to one record's documents, stamping what it changes with the act's
// moment. It only computes, so it can run on the file-writer queue; a document returned
// unchanged is not written.
using PeopleChange = std::function<PeopleDocuments(PeopleDocuments documents, const Timestamp& moment)>;

namespace PeopleChanges {

// Every choice and attendee of the person takes the new name.
PeopleChange rename(NamedPeople person, std::string newName);
// Every choice and attendee of the person is withdrawn, kept as a tombstone; marks stay.
PeopleChange remove(NamedPeople person);
// Every voice named for a source is named anew for the target; the sources' attendees become the
// target once (renamed when the target is not on the list yet, withdrawn otherwise).
PeopleChange merge(NamedPeople sources, base::UUID target, std::string targetName);

}  // namespace PeopleChanges

}  // namespace tallowmere
