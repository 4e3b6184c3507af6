/*
 * Decides what becomes of update checks and update requests that arrive while a session may be
 * running. The methods take the present state and answer with an action for the caller to carry
 * out; what has to wait is kept in the owed set or in one flag until the session or cycle ends.
 */
#include "core/Updates/PendingChecks.hpp"

namespace tallowmere {

marlowgate::LogToken PendingChecks::logToken(Owed kind) {
  switch (kind) {
    case Owed::launch:
      return marlowgate::LogToken("launch");
    case Owed::press:
      return marlowgate::LogToken("hand");
    case Owed::channel:
      break;
  }
  return marlowgate::LogToken("channel");
}

void PendingChecks::launch(bool automatic) {
  if (automatic) owed.insert(Owed::launch);
}

PendingChecks::Action PendingChecks::pressed(bool sessionInProgress, bool checkInFlight) {
  // A check already in flight is adopted instead, and nothing is owed for it.
  if (sessionInProgress && !checkInFlight) {
    owed.insert(Owed::press);
    return Action::wait;
  }
  return checkInFlight ? Action::adopt : Action::checkByHand;
}

PendingChecks::Action PendingChecks::channelChanged(bool sessionInProgress) {
  if (!sessionInProgress) return Action::checkInBackground;
  owed.insert(Owed::channel);
  return Action::wait;
}

// A waiting update comes before any check, and a check by hand before one in the background. The
// owed set is only read here, not emptied.
PendingChecks::Action PendingChecks::sessionEnded(bool updateNowWaiting) const {
  if (updateNowWaiting) return Action::nothing;
  if (isOwed(Owed::press)) return Action::checkByHand;
  if (isOwed(Owed::channel) || isOwed(Owed::launch)) return Action::checkInBackground;
  return Action::nothing;
}

UpdateNowRequest::Action UpdateNowRequest::pressed(bool downloaded, bool sessionInProgress) {
  // Set afresh on each press, so a press once the update is downloaded also ends an earlier wait.
  waitingForSession = !downloaded && sessionInProgress;
  if (downloaded) return Action::installDownloaded;
  return sessionInProgress ? Action::waitForSession : Action::checkAndInstall;
}

UpdateNowRequest::Action UpdateNowRequest::cycleEnded(bool downloaded) {
  if (!waitingForSession) return Action::nothing;
  waitingForSession = false;
  return downloaded ? Action::installDownloaded : Action::checkAndInstall;
}

// The request is used up even when the answer is false for not being idle.
bool UpdateNowRequest::honour(bool idle) {
  if (!waitingForSession) return false;
  waitingForSession = false;
  return idle;
}

UpdateNowRequest::Action UpdateNowRequest::gaveUp() {
  waitingForSession = false;
  return Action::nothing;
}

}  // namespace tallowmere
