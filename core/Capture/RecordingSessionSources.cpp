// The audio sources of a recording session: starting them, their events, the person's switches
// and the fall-back to the computer's own microphone.

#include <cmath>
#include <limits>

#include "core/Capture/CaptureEngine.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Capture/RecordingSessionLanes.hpp"
#include "core/Capture/RecordingUsageEvents.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Logging/LogEvent.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/LogValue.hpp"

namespace tallowmere {

using marlowgate::LogValue;
using Cause = RecordingDetails::Silence::Cause;
using Reason = RecordingDetails::Device::Reason;
using namespace sessionwords;

// The pointer is borrowed from `lanes_`; null means the session has no microphone lane, which
// callers must check.
RecordingSession::Lane* RecordingSession::microphoneLane() const {
  for (const auto& lane : lanes_)
    if (lane->source == Source::microphone) return lane.get();
  return nullptr;
}

// Makes a new source for the lane, wires its events back to the session's queue and starts it. It
// does not stop an earlier source, so callers do that first. On failure it logs, leaves the lane
// without a running source and returns nullopt; the lane's `isOn` and `device` stay as they were,
// for the caller to settle.
std::optional<SourceFormat> RecordingSession::startSource(Lane& lane, double at, std::optional<Reason> reason) {
  auto source = lane.device ? dependencies_.engine->makeSource(lane.source, lane.device)
                            : dependencies_.engine->makeSource(lane.source);
  const double now = dependencies_.clock->hostSeconds();
  // Reset before the start is tried, so even a failed attempt begins a new quiet period instead of
  // inheriting the old source's.
  lane.quietSince = lane.heardAt = lane.writtenAt = now;
  if (lane.source == Source::system) systemStartedAt_ = now;
  std::weak_ptr<RecordingSession> weakSelf = weak_from_this();
  // The caller passes a plain reference, so the owning pointer is looked up by address. A lane
  // that is not in `lanes_` would leave this empty, and its events would be dropped.
  std::weak_ptr<Lane> weakLane;
  for (const auto& l : lanes_)
    if (l.get() == &lane) weakLane = l;
  // An event reaches the queue later than it was sent: one from a source this lane has since
  // replaced (a restart, a cut, a switch) must not stop or change its successor.
  const std::uint64_t generation = ++lane.sourceGeneration;
  // May be called on whatever thread the source uses, so it touches no lane state itself and only
  // queues the work. The references are weak because session, lane and source own each other in
  // that order: a source that kept a strong one would close a cycle.
  auto onEvent = [weakSelf, weakLane, generation](const SourceEvent& event) {
    auto self = weakSelf.lock();
    if (!self) return;
    self->queue_->async([weakSelf, weakLane, generation, event, ticket = queuedTicket(self->queuedWork_)] {
      auto session = weakSelf.lock();
      auto lane = weakLane.lock();
      if (!session || !lane) return;
      std::lock_guard held(session->state_);
      // With a source started as number 3 and its replacement as 4, a late failure carrying 3 is
      // ignored here. Both the comparison and the handling happen under `state_`.
      if (lane->sourceGeneration == generation) session->handle(lane, event);
    });
  };
  // An engine that gives no source takes the same path as a failed start, with status -1.
  std::expected<SourceFormat, SourceFailure> started =
      source ? source->start(lane.ring, onEvent) : std::unexpected(SourceFailure{-1});
  if (!started) {
    dependencies_.log->error(
        category, ErrorCode::captureSourceError,
        {{"source", LogValue::token(token(lane.source))}, {"status", LogValue::status(started.error().status)}});
    lane.running.reset();
    // Repeated failed starts keep the time of the first failure; a successful start clears it.
    if (!lane.failedSince) lane.failedSince = now;
    return std::nullopt;
  }
  lane.running = source;
  lane.failedSince.reset();
  const auto kind = started->deviceKind;
  // A restart without a reason on the same kind of device adds no entry. If the last entry is
  // `usb`, a plain restart on `usb` adds nothing, while one with `Reason::retried` adds a second
  // `usb` entry.
  if (reason || lane.devices.empty() || lane.devices.back().kind != kind)
    lane.devices.push_back({Seconds(at), kind, reason});
  return *started;
}

// Runs on the session's queue with `state_` held. Events still queued when the recording ended or
// the lane was switched off are dropped.
void RecordingSession::handle(const std::shared_ptr<Lane>& lane, const SourceEvent& event) {
  if (hasEnded() || !isStarted_ || !lane->isOn) return;
  const double t = recordingTime();
  const auto at = LogValue::seconds(t);
  if (const auto* changed = std::get_if<SourceEvent::DeviceChanged>(&event.value)) {
    const auto kind = changed->kind;
    lane->devices.push_back({Seconds(t), kind, std::nullopt});
    lane->routeChangedAt = dependencies_.clock->hostSeconds();
    // A cause already waiting is kept: after a switch-on has set `sourceOff`, a device change does
    // not overwrite it.
    if (lane->track && !lane->track->pendingCause) lane->track->pendingCause = Cause::deviceChange;
    dependencies_.log->event(
        category, LogEvent::captureDeviceChanged,
        {{"source", LogValue::token(token(lane->source))}, {"kind", LogValue::token(token(kind))}, {"at", at}});
  } else if (const auto* failed = std::get_if<SourceEvent::Failed>(&event.value)) {
    dependencies_.log->error(
        category, ErrorCode::captureSourceError,
        {{"source", LogValue::token(token(lane->source))}, {"status", LogValue::status(failed->status)}});
    // The lane stays on without a source. The generation moves only at the next start, so a second
    // failure from this source still arrives here; the null check and the kept `failedSince` make
    // that harmless.
    if (lane->running) lane->running->stop();
    lane->running.reset();
    if (!lane->failedSince) lane->failedSince = dependencies_.clock->hostSeconds();
    // On disk at once: a crash before the next write must not lose what is known of the loss.
    writeDetails();
  } else if (const auto* route = std::get_if<SourceEvent::InputRouteChanged>(&event.value)) {
    // Adds no device entry; the time noted here is what `fallBack` later compares with the start
    // of the quiet.
    lane->routeChangedAt = dependencies_.clock->hostSeconds();
    const auto& change = route->change.value;
    if (const auto* device = std::get_if<InputRouteChange::Device>(&change)) {
      dependencies_.log->event(category, LogEvent::captureInputDeviceChanged,
                               {{"kind", LogValue::token(token(device->kind))}, {"at", at}});
    } else if (const auto* format = std::get_if<InputRouteChange::Format>(&change)) {
      // A rate that no whole count can carry is logged as 0.
      const double rate = std::trunc(format->sampleRate);
      // Converting a double outside the range of `int64_t` is undefined, and the limit lies just
      // under its maximum of about 9.22e18. A rate of 44100.7 is logged as 44100; NaN and
      // infinities become 0.
      const bool representable = std::isfinite(rate) && std::fabs(rate) < 9.2e18;
      dependencies_.log->event(category, LogEvent::captureInputFormatChanged,
                               {{"rate", LogValue::count(representable ? std::int64_t(rate) : 0)},
                                {"channels", LogValue::count(format->channels)},
                                {"at", at}});
    } else {
      dependencies_.log->event(category, LogEvent::captureInputDeviceDead, {{"at", at}});
    }
  } else if (const auto* muted = std::get_if<SourceEvent::InputMuted>(&event.value)) {
    dependencies_.log->event(category, LogEvent::captureInputMuted,
                             {{"muted", LogValue::flag(muted->muted)}, {"at", at}});
  } else {
    dependencies_.log->event(category, LogEvent::captureEngineConfigurationChanged, {{"at", at}});
  }
}

// Does nothing for a source without a lane or one already in the wanted state. Audio waiting in
// the rings is drained before `isOn` changes, so it is handled under the old state.
void RecordingSession::setSource(Source source, bool on) {
  hop([&] {
    if (!isStarted_ || hasEnded()) return;
    Lane* lane = nullptr;
    for (const auto& l : lanes_)
      if (l->source == source) lane = l.get();
    if (!lane || lane->isOn == on) return;
    drain();
    // A drain that cannot write may end the recording through `failWriting`; going on would change
    // details that are already final.
    if (hasEnded()) return;
    if (!on && lane->running) {
      // What the source hands over while it stops was recorded before the switch.
      lane->running->stop();
      lane->running.reset();
      drain();
      if (hasEnded()) return;
    }
    const double t = recordingTime();
    lane->isOn = on;
    details_.sourceSwitches.push_back({Seconds(t), source, on});
    if (on) {
      if (lane->track && !lane->track->pendingCause) lane->track->pendingCause = Cause::sourceOff;
      // In an open cut the lane is only marked as on, and no source starts here. A failed start
      // does not undo the switch: the lane stays on with `failedSince` set.
      if (!openCut_) startSource(*lane, t, std::nullopt);
    } else {
      if (lane->running) lane->running->stop();
      lane->running.reset();
      // Unlike the switch-on above, this replaces a cause already waiting: from here on the
      // person's switch is the reason for the missing audio.
      if (lane->track) lane->track->pendingCause = Cause::sourceOff;
      lane->failedSince.reset();
      lane->toldStopped = false;
      // Forgets the fall-back, so a later switch-on asks the engine for the default device again.
      lane->device.reset();
      lane->fellBackAt.reset();
      lane->reasonAtResume.reset();
    }
    dependencies_.log->event(
        category, LogEvent::captureSourceSwitched,
        {{"source", LogValue::token(token(source))}, {"on", LogValue::flag(on)}, {"at", LogValue::seconds(t)}});
    writeDetails();
  });
}

// Swaps a quiet microphone for the built-in one and returns true only when that one has started.
// `since` and `at` are host times, not recording seconds. A route change counts from
// `routeChangeWindow` before `since` onwards: with a window of 5 and `since` at 100, a change at
// 96 qualifies and one at 94 does not.
bool RecordingSession::fallBack(Lane& lane, double since, double quiet, double at) {
  const auto prior = lane.devices.empty() ? RecordingDetails::Device::Kind::none : lane.devices.back().kind;
  // Only a microphone that went quiet right after its route changed (earphones that dropped
  // out) is replaced; a quiet room is not.
  const bool routeJustChanged = lane.routeChangedAt && *lane.routeChangedAt >= since - routeChangeWindow;
  // A lane with `device` set has already fallen back, so it cannot do so twice in a row.
  if (lane.device || prior == RecordingDetails::Device::Kind::builtIn || !routeJustChanged ||
      !dependencies_.engine->hasBuiltInInput())
    return false;
  if (lane.running) lane.running->stop();
  lane.running.reset();
  lane.device = InputDevice::builtIn;
  const double t = recordingTime();
  if (!startSource(lane, t, Reason::fallback)) {
    // The old source is already stopped, so the lane now has none. Clearing the choice lets the
    // next start use the default device.
    lane.device.reset();
    return false;
  }
  // Two clocks side by side: `fellBackAt` is in recording seconds, `replacedAt` in host seconds.
  lane.fellBackAt = t;
  lane.replacedAt = at;
  if (lane.track && !lane.track->pendingCause) lane.track->pendingCause = Cause::deviceChange;
  dependencies_.log->error(category, ErrorCode::captureMicrophoneFellBack,
                           {{"from", LogValue::token(token(prior))}, {"quiet", LogValue::seconds(quiet)}});
  dependencies_.record(RecordingUsageEvents::errorShown(ErrorCode::captureMicrophoneFellBack));
  writeDetails();
  return true;
}

// Leaves the fall-back for the default microphone; without a fall-back in place it does nothing.
void RecordingSession::tryDefaultMicrophoneAgain() {
  hop([&] {
    if (!isStarted_ || hasEnded()) return;
    Lane* lane = microphoneLane();
    if (!lane || !lane->isOn || !lane->device) return;
    // No source runs during a cut, so only the choice of device is cleared, and the reason is kept
    // in `reasonAtResume` instead of being passed to a start here.
    if (openCut_) {
      lane->device.reset();
      lane->fellBackAt.reset();
      lane->reasonAtResume = Reason::retried;
      lane->toldStopped = false;
      return;
    }
    drain();
    if (hasEnded()) return;
    if (lane->running) lane->running->stop();
    lane->running.reset();
    lane->device.reset();
    lane->fellBackAt.reset();
    lane->toldStopped = false;
    if (lane->track && !lane->track->pendingCause) lane->track->pendingCause = Cause::deviceChange;
    const double t = recordingTime();
    // A failed start has already been logged by `startSource`, and the details are written in
    // either case.
    if (auto format = startSource(*lane, t, Reason::retried))
      dependencies_.log->event(category, LogEvent::captureDeviceChanged,
                               {{"source", LogValue::token(token(lane->source))},
                                {"kind", LogValue::token(token(format->deviceKind))},
                                {"at", LogValue::seconds(t)}});
    // A default microphone that stays quiet counts as a fresh route change: it may fall back again.
    lane->routeChangedAt = dependencies_.clock->hostSeconds();
    writeDetails();
  });
}

// Keeps two independent records: the peak over a stretch of time, if the setting asks for it, and
// runs of zeros. `at` is in host seconds and measures the durations; the logged times are mostly
// taken from `recordingTime()`.
void RecordingSession::logLevel(Lane& lane, bool nonZero, double peak, double at) {
  if (dependencies_.logsMicrophoneLevel) {
    lane.peak = std::max(lane.peak, peak);
    if (!lane.peakSince) lane.peakSince = at;
    // The chunk that completes the stretch still counts towards its peak, and the next stretch
    // starts at the same moment. A peak of 0.254 is logged as 25.
    if (at - *lane.peakSince >= levelLogSeconds) {
      dependencies_.log->event(category, LogEvent::captureMicrophoneLevel,
                               {{"peak_percent", LogValue::count(std::llround(lane.peak * 100))},
                                {"at", LogValue::seconds(recordingTime())}});
      lane.peak = 0;
      lane.peakSince = at;
    }
  }
  // Runs of exact zeros (a muted or broken input) are logged whatever the setting.
  if (nonZero) {
    if (!lane.zerosSince) return;
    const double start = *lane.zerosSince;
    lane.zerosSince.reset();
    // The end of a run is logged only if its start was. If `levelLogSeconds` were 10, zeros from
    // 100 to 104 would leave no line, while zeros from 100 to 130 would be logged once on reaching
    // 10 seconds and again at the end with length 30.
    if (lane.zerosLogged) {
      lane.zerosLogged = false;
      dependencies_.log->event(category, LogEvent::captureMicrophoneLevel,
                               {{"zeros", LogValue::flag(false)},
                                {"length", LogValue::seconds(at - start)},
                                {"at", LogValue::seconds(recordingTime())}});
    }
    return;
  }
  if (!lane.zerosSince) lane.zerosSince = at;
  if (!lane.zerosLogged && at - *lane.zerosSince >= levelLogSeconds) {
    lane.zerosLogged = true;
    // Logs when the run began, not when it grew long enough: at recording second 61 with 10
    // seconds of zeros, `at` is 51. The clamp keeps a run longer than the recording time from
    // giving a negative value.
    dependencies_.log->event(category, LogEvent::captureMicrophoneLevel,
                             {{"zeros", LogValue::flag(true)},
                              {"at", LogValue::seconds(std::max(0.0, recordingTime() - (at - *lane.zerosSince)))}});
  }
}

}  // namespace tallowmere
