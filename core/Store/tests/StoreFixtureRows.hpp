#pragma once

#include "core/SQLite/SQLiteConnection.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {
class RecordStore;
}

namespace tallowmere::testing {

// One fixed set of sample rows reaching every table, in one transaction that publishes nothing;
// fails with status -1 (and leaves nothing) when any row cannot be written, as on a second run,
// whose fixed ids are taken.
[[nodiscard]] SQLResult<void> seedFixtureRows(RecordStore& store, const marlowgate::Timestamp& at);

}  // namespace tallowmere::testing
