#pragma once

#include <cstdint>

#include "core/Events/LibraryEvents.hpp"
#include "core/Events/TallowmereEvent.hpp"

namespace tallowmere {

// Where in the people screen a merge was asked for: the events' own list.
using PersonMergeSource = usage::PersonMergeSource;

struct PeopleUsageEvents {
  static TallowmereEvent peopleScreenOpened() { return events::peopleScreenOpened(); }
  static TallowmereEvent seriesScreenOpened() { return events::seriesScreenOpened(); }
  static TallowmereEvent personDeleted(std::int64_t records, bool hadVoice) {
    return events::personDeleted(records, hadVoice);
  }
  static TallowmereEvent personMerged(std::int64_t records, PersonMergeSource from) {
    return events::personMerged(records, from);
  }
  // "record_edited" for the people of one record.
  static TallowmereEvent recordPeopleEdited() { return events::recordEdited(usage::EditedField::people); }
};

}  // namespace tallowmere
