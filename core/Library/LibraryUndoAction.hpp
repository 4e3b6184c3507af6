#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"

namespace tallowmere {

// The kinds of undo step of the library window; the window names each by the catalogue key
// "library.undo." followed by the case's text.
enum class LibraryUndoAction {
  renameRecord,
  renameSpeaker,
  notParticipant,
  moveMoment,
  removeMoment,
  moveTurn,
  addAttendees,
  resetSpeakers,
  moveToAddedLater,
  renamePerson,
  deletePerson,
  mergePeople,
  mergeRecords,
  removePerson,
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::LibraryUndoAction> {
  using E = tallowmere::LibraryUndoAction;
  static constexpr std::array<std::pair<E, std::string_view>, 14> cases{{
      {E::renameRecord, "renameRecord"},
      {E::renameSpeaker, "renameSpeaker"},
      {E::notParticipant, "notParticipant"},
      {E::moveMoment, "moveMoment"},
      {E::removeMoment, "removeMoment"},
      {E::moveTurn, "moveTurn"},
      {E::addAttendees, "addAttendees"},
      {E::resetSpeakers, "resetSpeakers"},
      {E::moveToAddedLater, "moveToAddedLater"},
      {E::renamePerson, "renamePerson"},
      {E::deletePerson, "deletePerson"},
      {E::mergePeople, "mergePeople"},
      {E::mergeRecords, "mergeRecords"},
      {E::removePerson, "removePerson"},
  }};
};
