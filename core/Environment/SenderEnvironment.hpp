#pragma once

namespace tallowmere {

// Whether the senders of usage events, problem reports and crash reports run by themselves; a test
// turns one off to drive it by hand.
struct SenderEnvironment {
  bool eventsSendOnItsOwn = true;
  bool reportsWatchOnItsOwn = true;
  bool crashReportsOnItsOwn = true;
};

}  // namespace tallowmere
