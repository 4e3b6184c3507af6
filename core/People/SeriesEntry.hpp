#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// What the series screen shows of one meeting series: derived from the store's rows.
struct SeriesEntry {
  struct Person {
    std::string name;
    std::int64_t count = 0;  // records of the series the person is linked to
    bool isUser = false;
  };

  base::UUID id;
  std::string name;
  std::vector<base::UUID> recordIDs;  // newest start first
  double seconds = 0;
  std::optional<marlowgate::Timestamp> first;
  std::optional<marlowgate::Timestamp> last;
  std::vector<Person> people;  // others before the user, then most records, then by name

  std::int64_t records() const { return std::int64_t(recordIDs.size()); }
  // The dates and the user flags follow from the rest, so they take no part.
  bool operator==(const SeriesEntry& other) const {
    if (id != other.id || name != other.name || recordIDs != other.recordIDs || seconds != other.seconds ||
        people.size() != other.people.size())
      return false;
    for (std::size_t i = 0; i < people.size(); ++i)
      if (people[i].name != other.people[i].name || people[i].count != other.people[i].count) return false;
    return true;
  }
};

}  // namespace tallowmere
