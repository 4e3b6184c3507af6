#pragma once

#include <set>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Library/SharingPartner.hpp"

namespace tallowmere {

// Who would get a record held for naming once it is finished, and whether the person holds it
// back from every-meeting sharing.
struct KeptBackLine {
  std::vector<std::string> names;  // in partner order
  bool keptBack = false;
  bool operator==(const KeptBackLine&) const = default;

  // The names of the partners among the speakers with whom every-meeting sharing is on.
  static std::vector<std::string> recipients(const std::vector<SharingPartner>& partners,
                                             const std::set<base::UUID>& speakers);
};

}  // namespace tallowmere
