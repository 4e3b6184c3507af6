#pragma once

#include <string>

#include "base/UUID.hpp"

namespace tallowmere {

// One person linked to a record.
struct RecordPerson {
  base::UUID id;
  std::string name;
  bool isUser = false;
  bool spoke = false;           // linked as a speaker or as the person's own voice
  bool onAttendeeList = false;  // linked as an attendee
  bool operator==(const RecordPerson&) const = default;
};

}  // namespace tallowmere
