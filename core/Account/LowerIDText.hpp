#pragma once

#include <string>

#include "base/UUID.hpp"

namespace tallowmere {

// An identifier as every sealed form and stored mark writes it: 36 characters, lower-case
// hexadecimal in groups 8-4-4-4-12. Other computers of the account rebuild these texts byte for
// byte, so the case never follows whatever text the identifier was read from.
std::string lowerIDText(const base::UUID& id);

}  // namespace tallowmere
