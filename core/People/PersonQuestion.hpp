#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "base/UUID.hpp"

namespace tallowmere {

// What the people screen asks before an act.
struct PersonQuestion {
  // Delete this person, found in so many records.
  struct Delete {
    base::UUID person;
    std::string name;
    std::int64_t records = 0;
    bool hasVoice = false;
    bool operator==(const Delete&) const = default;
  };
  // The name typed for this person is another person's: merge the two?
  struct Merge {
    base::UUID person;
    std::string name;
    base::UUID into;
    std::string intoName;
    std::int64_t records = 0;
    bool operator==(const Merge&) const = default;
  };
  std::variant<Delete, Merge> value;
  bool operator==(const PersonQuestion&) const = default;
};

// Why the people screen refused an act or its undo.
enum class PeopleRefusal { unreachable, recording, undoUnreachable };

}  // namespace tallowmere
