#pragma once

#include <functional>
#include <vector>

#include "base/UUID.hpp"
#include "core/People/PersonQuestion.hpp"

namespace tallowmere::app {

// What the people and series screens ask of the library window: its questions before a people
// act. The window asks and, on a yes, carries the act out through the people model. An action not
// given is an act the window cannot ask about: its buttons stay disabled.
struct PeopleActions {
  // A delete or merge question from a row, the facts or a rename that met another person's name.
  std::function<void(const PersonQuestion&)> askPerson;
  // A merge question from the merge-into list.
  std::function<void(const PersonQuestion&)> askMergeInto;
  // Which of these people stays when they become one (in the people screen's selection order).
  std::function<void(const std::vector<base::UUID>&)> askToMergePeople;
};

}  // namespace tallowmere::app
