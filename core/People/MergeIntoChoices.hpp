#pragma once

#include <string_view>
#include <vector>

#include "base/UUID.hpp"
#include "core/People/PersonEntry.hpp"

namespace tallowmere {

class StandardCollation;

// The people a person can be merged into, as the merge-into list offers them: everyone but the
// person, whose name (or one of its words) begins with the typed text, letter case and accents
// aside; the user first, then the others by name as a file browser orders names ("Room 9" before
// "Room 10", case aside). Equal names keep the order of `all`.
std::vector<PersonEntry> mergeIntoChoices(const std::vector<PersonEntry>& all, const base::UUID& person,
                                          std::string_view find, const StandardCollation& collation);

}  // namespace tallowmere
