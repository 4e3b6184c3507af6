#pragma once

#include <optional>

namespace tallowmere::platform {

// How often an idle computer of a debug build asks the service for changes, when
// TALLOWMERE_SYNC_POLL_SECONDS says (whole seconds, 1 to 300): two computers tried on one machine,
// and the tests of the whole program, need not wait five minutes for the other's change. Every
// other value, and every release build, keeps the usual pacing.
namespace DebugSyncPace {

std::optional<double> pollSecondsOf(const char* setting);
std::optional<double> pollSeconds();

}  // namespace DebugSyncPace
}  // namespace tallowmere::platform
