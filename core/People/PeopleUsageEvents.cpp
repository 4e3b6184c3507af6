/*
 * Builds the usage event for a merge from its record count and its source.
 */
#include "core/People/PeopleUsageEvents.hpp"

#include <string>

namespace tallowmere {

UsageEvent PeopleUsageEvents::personMerged(std::int64_t records, PersonMergeSource from) {
  return {"person_merged", {{"records", records}, {"from", std::string(base::toText(from))}}};
}

}  // namespace tallowmere
