// A recording's cuts: a pause, a sleep of the computer, and the system's events beside them.
#include "core/Capture/RecordingSession.hpp"

#include <algorithm>
#include <cerrno>

#include "core/Capture/RecordingSessionLanes.hpp"
#include "core/Capture/RecordingUsageEvents.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Capture/SleepGuard.hpp"
#include "core/Capture/TrackWriter.hpp"
#include "core/Logging/LogEvent.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/LogValue.hpp"

namespace tallowmere {

using marlowgate::LogValue;
using Cause = RecordingDetails::Silence::Cause;
using CutCause = RecordingDetails::Cut::Cause;

using namespace sessionwords;

// Takes in what the video sources already handed over, then stops every source.
void RecordingSession::stopAllSources() {
  pump(*screen_);
  pump(*camera_);
  for (const auto& lane : lanes_) {
    if (lane->running) lane->running->stop();
    lane->running.reset();
  }
  stopVideoSource(*screen_);
  stopVideoSource(*camera_);
}

void RecordingSession::beginCut(CutCause cause) {
  drain();
  stopAllSources();
  // What the sources handed over while they stopped still belongs before the cut; the cut's
  // time is taken after it, so no track reaches past it.
  drain();
  const double at = recordingTime();
  for (const auto& lane : lanes_) {
    if (!lane->track || hasEnded()) continue;
    auto padded = lane->isOn ? lane->track->padGap(at) : lane->track->pad(at, Cause::sourceOff);
    if (!padded) failWriting(padded.error());
  }
  openCut_ = Cut{dependencies_.clock->hostSeconds(), dependencies_.clock->wallTime(), cause};
}

void RecordingSession::endCut(double wallLength) {
  if (!openCut_) return;
  const double hostNow = dependencies_.clock->hostSeconds();
  const double at = recordingTime();
  cutSeconds_ += std::max(0.0, hostNow - openCut_->host);
  audioFrom_ = hostNow;
  const auto cause = openCut_->cause;
  openCut_.reset();
  if (cause == CutCause::sleep && deadline_) deadline_ = at + dependencies_.countdownSeconds;
  details_.cuts.push_back({Seconds(at), Seconds(std::max(0.0, wallLength)), cause});
  for (const auto& lane : lanes_) {
    if (!lane->isOn) continue;
    if (lane->track) lane->track->pendingCause = Cause::sourceRestart;
    const auto reason = lane->reasonAtResume;
    lane->reasonAtResume.reset();
    startSource(*lane, at, reason);
    if (reason == RecordingDetails::Device::Reason::retried) lane->routeChangedAt = hostNow;
  }
  for (auto* lane : {screen_.get(), camera_.get()}) {
    // A lane in an off-stretch (switched off, display asleep, camera gone) waits for its own end.
    if (!lane->isOn || lane->offSince || lane->stopped || lane->hasSource() || openCut_ || hasEnded()) continue;
    lane->lastPermissionCheck = hostNow;
    if (permitted(*lane)) startVideo(*lane, recordingTime());
  }
  writeDetails();
}

void RecordingSession::woke(double seconds) {
  sleptSeconds_ += std::max(0.0, seconds);
  endCut(seconds);
  dependencies_.log->event(category, LogEvent::captureWoke,
                           {{"slept", LogValue::seconds(seconds)}, {"at", LogValue::seconds(recordingTime())}});
}

void RecordingSession::pause() {
  hop([&] {
    if (!isStarted_ || hasEnded() || openCut_) return;
    beginCut(CutCause::pause);
    stopWriter();
    if (hasEnded()) return;
    writeDetails(true);
    dependencies_.sleepGuard->release();
    dependencies_.log->event(category, LogEvent::capturePaused, {{"at", LogValue::seconds(recordingTime())}});
  });
}

void RecordingSession::resume() {
  hop([&] {
    if (hasEnded() || !openCut_ || openCut_->cause != CutCause::pause) return;
    endCut(secondsBetween(dependencies_.clock->wallTime(), openCut_->wall));
    // No beat ran in the pause: a sleep or a clock change in it lies inside the pause cut and
    // must not make the next beat cut the recording again.
    lastTick_ = {dependencies_.clock->hostSeconds(), dependencies_.clock->wallTime()};
    if (dependencies_.writesOnItsOwn) startWriter();
    dependencies_.sleepGuard->hold();
    dependencies_.log->event(category, LogEvent::captureResumed, {{"at", LogValue::seconds(recordingTime())}});
  });
}

void RecordingSession::systemWillSleep() {
  hop([&] {
    if (!isStarted_ || hasEnded()) return;
    details_.systemEvents.push_back({Seconds(recordingTime()), RecordingDetails::SystemEvent::Kind::sleep});
    if (openCut_) return;
    beginCut(CutCause::sleep);
    dependencies_.log->event(category, LogEvent::captureSlept, {{"at", LogValue::seconds(recordingTime())}});
  });
}

void RecordingSession::systemDidWake() {
  hop([&] {
    if (!isStarted_ || hasEnded()) return;
    details_.systemEvents.push_back({Seconds(recordingTime()), RecordingDetails::SystemEvent::Kind::wake});
    if (openCut_ && openCut_->cause == CutCause::sleep)
      woke(secondsBetween(dependencies_.clock->wallTime(), openCut_->wall));
    lastTick_ = {dependencies_.clock->hostSeconds(), dependencies_.clock->wallTime()};
  });
}

void RecordingSession::screenLocked() {
  hop([&] {
    if (!isStarted_ || hasEnded()) return;
    details_.systemEvents.push_back({Seconds(recordingTime()), RecordingDetails::SystemEvent::Kind::screenLocked});
    dependencies_.log->event(category, LogEvent::captureScreenLocked, {{"at", LogValue::seconds(recordingTime())}});
  });
}

void RecordingSession::screenUnlocked() {
  hop([&] {
    if (!isStarted_ || hasEnded()) return;
    details_.systemEvents.push_back({Seconds(recordingTime()), RecordingDetails::SystemEvent::Kind::screenUnlocked});
    dependencies_.log->event(category, LogEvent::captureScreenUnlocked, {{"at", LogValue::seconds(recordingTime())}});
  });
}

}  // namespace tallowmere
