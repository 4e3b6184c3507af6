#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Store/Shares/ShareRow.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// An every-meeting share that reached its recipient, who is no longer among the record's
// speakers since the voices were named again: the share stays with them until the person says.
struct RenamedAway {
  base::UUID shareID;
  std::string name;  // the recipient now; empty once they are gone from the library
  std::optional<marlowgate::Timestamp> sharedAt;
  bool operator==(const RenamedAway&) const = default;

  // The sent or claimed standing shares among `shares` whose recipient is not a speaker, in
  // their order; names from `names`.
  static std::vector<RenamedAway> among(const std::vector<ShareRow>& shares, const std::set<base::UUID>& speakers,
                                        const std::map<base::UUID, std::string>& names);
};

}  // namespace tallowmere
