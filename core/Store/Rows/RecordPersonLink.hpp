#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// Who is in which record, and as what.
struct RecordPersonLink {
  enum class Role { attendee, speaker, user };

  base::UUID id;
  marlowgate::Timestamp createdAt;
  marlowgate::Timestamp updatedAt;
  std::optional<marlowgate::Timestamp> deletedAt;
  base::UUID deviceID;
  base::UUID recordID;
  base::UUID personID;
  Role role = Role::attendee;
  std::optional<base::UUID> attendeeID;  // for an attendee: the id in the details file
  std::optional<base::UUID> voiceID;     // for a speaker: the voice in the transcript

  bool operator==(const RecordPersonLink&) const = default;
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::RecordPersonLink::Role> {
  using E = tallowmere::RecordPersonLink::Role;
  static constexpr std::array<std::pair<E, std::string_view>, 3> cases{
      {{E::attendee, "attendee"}, {E::speaker, "speaker"}, {E::user, "user"}}};
};
