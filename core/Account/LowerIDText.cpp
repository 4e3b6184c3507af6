/*
 * Lower-cases the identifier's own text, whichever letter case that has.
 */
#include "core/Account/LowerIDText.hpp"

#include "base/Text.hpp"

namespace tallowmere {

std::string lowerIDText(const base::UUID& id) { return base::lowerCased(id.text()); }

}  // namespace tallowmere
