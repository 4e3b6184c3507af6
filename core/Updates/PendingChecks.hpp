#pragma once

#include <set>
#include <string_view>

#include "packages/logging/LogName.hpp"

namespace tallowmere {

// The checks owed while the updater's own session runs: asked for, not yet begun. One check the
// updater begins serves every owed kind at once.
struct PendingChecks {
  enum class Owed { launch, press, channel };
  enum class Action { checkByHand, checkInBackground, adopt, wait, nothing };

  std::set<Owed> owed;

  // The word of a kind in log lines: "launch", "hand", "channel".
  static marlowgate::LogToken logToken(Owed kind);

  // With automatic updates on, the check after start-up is owed.
  void launch(bool automatic);
  // A press during a session with no check in flight waits (owed); a check in flight is adopted.
  Action pressed(bool sessionInProgress, bool checkInFlight);
  Action channelChanged(bool sessionInProgress);
  // What to ask for when the session ended: an owed press first, then a channel change, then the
  // launch check; nothing while an update-now press waits. The owed set is left as it is.
  Action sessionEnded(bool updateNowWaiting) const;
  void checkBegan() { owed.clear(); }
  // The updater did not start the check asked for: it is owed again.
  void notTaken(Owed kind) { owed.insert(kind); }
  // Its deadline passed: true when it was still owed.
  bool gaveUp(Owed kind) { return owed.erase(kind) > 0; }
  bool isOwed(Owed kind) const { return owed.contains(kind); }

  bool operator==(const PendingChecks&) const = default;
};

// A press of update-now that waits for the updater's session to end.
struct UpdateNowRequest {
  enum class Action { installDownloaded, checkAndInstall, waitForSession, nothing };
  // The longest a press waits for the session before it is given up.
  static constexpr double longestWaitSeconds = 120;

  bool waitingForSession = false;

  Action pressed(bool downloaded, bool sessionInProgress);
  Action cycleEnded(bool downloaded);
  // A waiting press comes due: it is honoured when idle. False when none waited.
  bool honour(bool idle);
  Action gaveUp();

  bool operator==(const UpdateNowRequest&) const = default;
};

}  // namespace tallowmere
