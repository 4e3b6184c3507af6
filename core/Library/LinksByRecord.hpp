#pragma once

#include <vector>

#include "base/UUID.hpp"
#include "core/Store/Rows/RecordPersonLink.hpp"

namespace tallowmere {

// Who one link of a snapshot names: its record and its person.
struct LinkedIDs {
  base::UUID record;
  base::UUID person;
  bool operator==(const LinkedIDs&) const = default;
};

// The ids of a snapshot's links in record id order, each record's in the order they were stored:
// what `std::stable_sort` by record gives. The ids are copied out in the order stored, reading
// the links one after another, and a record's links are stored one after another, so that the
// runs of one record's links are sorted rather than every link: a library of ten thousand records
// has some seventy thousand links, and each snapshot of a first launch's listing reads them all.
std::vector<LinkedIDs> linksByRecord(const std::vector<RecordPersonLink>& links);

}  // namespace tallowmere
