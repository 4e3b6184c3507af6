#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/EnumText.hpp"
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

template <>
struct base::EnumTexts<tallowmere::RecordingMark::DeletedReason> {
  using E = tallowmere::RecordingMark::DeletedReason;
  static constexpr auto cases = std::to_array<std::pair<E, std::string_view>>({{E::undone, "undone"},
                                                                               {E::removed, "removed"},
                                                                               {E::reassigned, "reassigned"},
                                                                               {E::attendeeRemoved, "attendee_removed"},
                                                                               {E::cleared, "cleared"}});
};
