#pragma once

#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Library/ShareChoice.hpp"
#include "core/Store/Rows/PersonRow.hpp"
#include "core/Store/Rows/RecordPersonLink.hpp"

namespace tallowmere {

// A person of the open record offered as the recipient of a link.
struct ShareCandidate {
  base::UUID personID;
  std::string name;  // as stored
  bool operator==(const ShareCandidate&) const = default;

  // The people a record's links name, in link order, each once, never the user.
  static std::vector<ShareCandidate> of(const std::vector<PersonRow>& people,
                                        const std::vector<RecordPersonLink>& links);
};

}  // namespace tallowmere
