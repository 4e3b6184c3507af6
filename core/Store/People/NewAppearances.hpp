#pragma once

#include <set>

#include "base/UUID.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// The people who gained a link during one batch of store work (a reconciliation, one link). Each
// person's last appearance is worked out once, when the batch ends, instead of after every link: a
// person met in every record of a library would otherwise have all of their links joined and
// sorted again for each new one.
struct NewAppearances {
  std::set<base::UUID> people;

  // Inside the caller's transaction: every noted person's `lastAppearedAt` becomes the start of
  // the newest live record they have a live link to (none when there is no such record), stamped
  // with `at` and the device, even when the value is unchanged. The batch is then empty; after a
  // failure it is left as it was.
  [[nodiscard]] SQLResult<void> settle(SQLiteConnection& db, const base::UUID& deviceID,
                                       const marlowgate::Timestamp& at);
};

}  // namespace tallowmere
