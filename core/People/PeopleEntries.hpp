#pragma once

#include <vector>

#include "core/People/PeopleSort.hpp"
#include "core/People/PersonEntry.hpp"
#include "core/People/SeriesEntry.hpp"
#include "core/Store/RecordStoreSnapshot.hpp"

namespace tallowmere {

class StandardCollation;

// Builds the entries of the people and series screens from a store snapshot. A record being
// recorded takes part in no entry. Pure functions.
namespace PeopleEntries {

// One entry per person row, in the snapshot's order.
std::vector<PersonEntry> people(const RecordStoreSnapshot& snapshot);
// One entry per given series row, in the given order; the people of a series with the same
// count go by name in the collation's order.
std::vector<SeriesEntry> series(const RecordStoreSnapshot& snapshot, const std::vector<SeriesRow>& rows,
                                const StandardCollation& collation);

std::vector<PersonEntry> sorted(std::vector<PersonEntry> entries, PeopleSort sort, const StandardCollation& collation);
// Series sort by their newest record, as people do.
std::vector<SeriesEntry> sorted(std::vector<SeriesEntry> entries, PeopleSort sort, const StandardCollation& collation);

}  // namespace PeopleEntries

}  // namespace tallowmere
