#pragma once

#include <optional>
#include <string>

#include "base/UUID.hpp"
#include "core/Store/Shares/ShareRow.hpp"

namespace tallowmere {

// The line the record heading shows right after a record was shared by link: with whom, and how
// the link went out. The library model publishes one once records can be shared.
struct SentLine {
  base::UUID recordID;
  base::UUID shareID;
  std::string name;                 // the person the record was shared with
  std::optional<ShareSentVia> via;  // how the link was handed on; none until known
  bool offline = false;             // the sharing service was last found unreachable when the share was made
  bool operator==(const SentLine&) const = default;
};

}  // namespace tallowmere
