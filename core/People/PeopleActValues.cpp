/*
 * Copies the ids as given and appends a link's record when it is not there yet: ids {A, B} with
 * links to B, C and C give {A, B, C}.
 */
#include "core/People/PeopleActValues.hpp"

#include <algorithm>

namespace tallowmere {

std::vector<base::UUID> stepRecords(const PeopleMemento& memento, const std::vector<base::UUID>& ids) {
  std::vector<base::UUID> records = ids;
  for (const auto& link : memento.links)
    if (std::find(records.begin(), records.end(), link.recordID) == records.end()) records.push_back(link.recordID);
  return records;
}

}  // namespace tallowmere
