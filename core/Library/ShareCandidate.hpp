#pragma once

#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Store/PersonRow.hpp"
#include "core/Store/RecordPersonLink.hpp"

namespace tallowmere {

// What the person chose in the share sheet: this record only, or this record with the ask to
// share every meeting from now on.
enum class ShareChoice { justThis, everyMeeting };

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
