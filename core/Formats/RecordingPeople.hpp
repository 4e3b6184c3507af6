#pragma once

#include <optional>
#include <string>

#include "base/UUID.hpp"
#include "packages/formats/Seconds.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// The people of a recording and the marks that say who spoke when, as its details tell them
// (`RecordingDetails::Attendee`, `RecordingDetails::Mark`). A deleted one stays in its array as a
// tombstone, with the moment it went.

struct RecordingAttendee {
  base::UUID id;
  marlowgate::Timestamp createdAt;
  marlowgate::Timestamp updatedAt;
  std::optional<marlowgate::Timestamp> deletedAt;  // present: removed, kept as a tombstone
  std::string name;
  bool isPresent() const { return !deletedAt; }
  bool operator==(const RecordingAttendee&) const = default;
};

struct RecordingMark {
  enum class DeletedReason { undone, removed, reassigned, attendeeRemoved, cleared };
  base::UUID id;
  marlowgate::Timestamp createdAt;
  marlowgate::Timestamp updatedAt;
  std::optional<marlowgate::Timestamp> deletedAt;
  std::optional<DeletedReason> deletedReason;
  base::UUID attendeeID;
  marlowgate::Seconds at;
  bool isPresent() const { return !deletedAt; }
  bool operator==(const RecordingMark&) const = default;
};

}  // namespace tallowmere
