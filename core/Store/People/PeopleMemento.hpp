#pragma once

#include <vector>

#include "core/Store/Rows/PersonRow.hpp"
#include "core/Store/Rows/RecordPersonLink.hpp"

namespace tallowmere {

// The person and link rows a people act is about to change, every column as it was, so that the
// act can be undone by writing them back whole (and redone from a memento of the later state).
struct PeopleMemento {
  std::vector<PersonRow> people;
  std::vector<RecordPersonLink> links;
  bool operator==(const PeopleMemento&) const = default;
};

}  // namespace tallowmere
