#pragma once

#include <optional>
#include <vector>

#include "core/Formats/RecordingDetails.hpp"
#include "core/Transcript/VoiceName.hpp"

namespace tallowmere {

// How an undo puts a record's people lists back: entry by entry, by id. An entry that still is
// exactly what the act wrote gets its copy from before the act (or goes, when the act added it);
// an entry changed or added since the act stays as it is, so a later edit is never undone with
// the act. Where the act wrote no list, the list stays as it is.
namespace PeopleListRestore {

std::vector<RecordingDetails::Attendee> attendees(const std::vector<RecordingDetails::Attendee>& current,
                                                  const std::vector<RecordingDetails::Attendee>& before,
                                                  const std::optional<std::vector<RecordingDetails::Attendee>>& made);

// A voice that was named anew since the act keeps that name: its old choice is not made live
// again beside it.
std::vector<VoiceName> names(const std::vector<VoiceName>& current, const std::vector<VoiceName>& before,
                             const std::optional<std::vector<VoiceName>>& made);

}  // namespace PeopleListRestore

}  // namespace tallowmere
