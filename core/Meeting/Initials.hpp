#pragma once

#include <string>
#include <string_view>

namespace tallowmere::Initials {

// The first letter of each of the first two words of a name (words split at white space),
// upper-cased: "ann lee" gives "AL", "Ann" gives "A", an empty name nothing. A letter is a whole
// character, not one byte of it.
std::string of(std::string_view name);

}  // namespace tallowmere::Initials
