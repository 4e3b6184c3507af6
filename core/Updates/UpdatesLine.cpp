/*
 * Picks the status line by a fixed precedence: checking, an offer, a failure, the last check, then
 * off. `nextChange` works from the same choice, so both must use the same time limits.
 */
#include "core/Updates/UpdatesLine.hpp"

namespace tallowmere {
namespace {

// Elapsed since `since`, at least zero and under `limit`: a moment in the future never counts.
bool updatesLineWithin(UpdatesLine::Moment since, UpdatesLine::Moment now, std::chrono::seconds limit) {
  const auto elapsed = now - since;
  return elapsed >= UpdatesLine::Moment::duration::zero() && elapsed < limit;
}

bool pressStillShows(const UpdatesLine::Input& input, UpdatesLine::Moment now) {
  return input.pressedAt && updatesLineWithin(*input.pressedAt, now, UpdatesLine::checkingShownFor);
}

}  // namespace

UpdatesLine UpdatesLine::line(const Input& input, Moment now) {
  if (input.checking || pressStillShows(input, now)) return {Checking{}};
  if (input.offered) return {Available{*input.offered, input.busy}};
  // After a shown failure the line gives only the time of the last check and does not claim the
  // program is up to date.
  if (input.failureShown) {
    if (input.lastCheck) return {LastChecked{*input.lastCheck}};
    return {VersionAlone{}};
  }
  if (input.on || input.checkEndedThisRun) {
    if (!input.lastCheck) return {VersionAlone{}};
    // A check at 10:00:00 counts as up to date until just before 11:00:00; at exactly 3600 s it
    // becomes none found.
    if (updatesLineWithin(*input.lastCheck, now, upToDateFor)) return {UpToDate{*input.lastCheck, input.beta}};
    return {NoneFound{*input.lastCheck, input.beta}};
  }
  return {Off{}};
}

std::optional<UpdatesLine::Moment> UpdatesLine::nextChange(const Input& input, Moment now) {
  if (!input.checking && pressStillShows(input, now)) return *input.pressedAt + checkingShownFor;
  const auto current = line(input, now);
  if (const auto* upToDate = std::get_if<UpToDate>(&current.state)) return upToDate->at + upToDateFor;
  // A last check ahead of the clock turns from none found to up to date when the clock reaches it.
  if (const auto* noneFound = std::get_if<NoneFound>(&current.state))
    if (noneFound->at > now) return noneFound->at;
  return std::nullopt;
}

}  // namespace tallowmere
