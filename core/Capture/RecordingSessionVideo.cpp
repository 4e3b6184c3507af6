// The screen and camera lanes of a recording session: starting their sources, pacing their
// images onto a fixed grid of recording seconds, their off-stretches and stops, and their
// records in the details.

#include <chrono>
#include <cmath>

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
using namespace sessionwords;
using Kind = VideoKind;
using ScreenStop = RecordingUsageEvents::ScreenStop;
using CameraStop = RecordingUsageEvents::CameraStop;

namespace {

// A hair of slack so that a slot and an image taken at the same recording second meet.
constexpr double slotSlack = 0.0001;
// The most slots one pump feeds, in seconds of video; the rest follows on the next beat.
constexpr double mostSecondsPerPump = 120;
// A picture's time is taken before it is grabbed and scaled, and it reaches the session's queue
// that much later: a beat that came between lost it to the next slot, where the next picture took
// its place, and a moving screen was written at 11 to 14 pictures a second of 15. A slot of a screen
// that hands over only its changes, with no picture yet, waits this long for one on the beats.
constexpr double latePictureSeconds = 0.15;

}  // namespace

bool RecordingSession::permitted(const VideoLane& lane) const {
  return lane.kind == Kind::screen ? dependencies_.engine->screenPermission() == ScreenPermission::allowed
                                   : dependencies_.engine->cameraPermission() == CameraPermission::allowed;
}

bool RecordingSession::waitingForPermission(const VideoLane& lane) const {
  return lane.isOn && !lane.hasSource() && !lane.stopped && !lane.offSince && !permitted(lane);
}

void RecordingSession::checkPermission(VideoLane& lane, double host, bool force) {
  if (!lane.isOn || lane.hasSource() || lane.stopped || openCut_ || hasEnded()) return;
  if (!force && host - lane.lastPermissionCheck < ScreenRecording::permissionPollSeconds) return;
  lane.lastPermissionCheck = host;
  if (permitted(lane)) startVideo(lane, recordingTime());
}

// Stops a source on the lane's queue, where it was started; counted until it has stopped.
void RecordingSession::stopOnVideoQueue(VideoLane& lane, std::function<void()> stop) {
  ++*videoWork_;
  lane.sources.async([stop = std::move(stop), work = videoWork_] {
    stop();
    --*work;
  });
}

// The source's start may take seconds: it runs on the lane's queue, and its outcome comes back
// to the session's queue, where `videoStarted` takes it. `at` stays the recording time at which
// the start was asked for, as when the start ran on the session's queue.
void RecordingSession::startVideo(VideoLane& lane, double at) {
  const std::uint64_t ticket = lane.ticket + 1;
  auto launch = makeVideoSource(lane, ticket, at);
  if (!launch) return;
  lane.ticket = ticket;
  lane.starting = true;
  const bool screen = lane.kind == Kind::screen;
  ++*videoWork_;  // until the outcome is taken
  lane.sources.async([weakSelf = weak_from_this(), launch = std::move(*launch), screen, ticket, at] {
    const auto outcome = launch.start();
    auto self = weakSelf.lock();
    if (!self) return launch.stop();
    self->queue_->async([weakSelf, launch, outcome, screen, ticket, at, queued = queuedTicket(self->queuedWork_)] {
      auto session = weakSelf.lock();
      if (!session) return launch.stop();
      std::lock_guard held(session->state_);
      session->videoStarted(session->videoLane(screen), ticket, at, outcome, launch.stop);
      --*session->videoWork_;
    });
  });
}

// Work for the lane's source numbered `ticket`, on the session's queue: nothing once that source
// is stale; while its start is still under way, sent round by the lane's queue so that it comes
// after the start's outcome.
void RecordingSession::forSource(VideoLane& lane, std::uint64_t ticket, SourceWork work) {
  if (ticket != lane.ticket) return;
  if (!lane.starting) return work(*this, lane);
  const bool screen = lane.kind == Kind::screen;
  lane.sources.async([weakSelf = weak_from_this(), screen, ticket, work = std::move(work)] {
    if (auto self = weakSelf.lock())
      self->queue_->async([weakSelf, screen, ticket, work, queued = queuedTicket(self->queuedWork_)] {
        if (auto session = weakSelf.lock()) {
          std::lock_guard held(session->state_);
          session->forSource(session->videoLane(screen), ticket, work);
        }
      });
  });
}

// Makes the lane's source and the handlers that bring its pictures and events to the session's
// queue; nothing when the engine has no such source.
std::optional<RecordingSession::VideoLaunch> RecordingSession::makeVideoSource(VideoLane& lane, std::uint64_t ticket,
                                                                               double at) {
  const bool screen = lane.kind == Kind::screen;
  std::weak_ptr<RecordingSession> weakSelf = weak_from_this();
  auto deliver = [weakSelf, screen, ticket](SourceWork work) {
    auto self = weakSelf.lock();
    if (!self) return;
    self->queue_->async([weakSelf, screen, ticket, work = std::move(work), queued = queuedTicket(self->queuedWork_)] {
      if (auto session = weakSelf.lock()) {
        std::lock_guard held(session->state_);
        session->forSource(session->videoLane(screen), ticket, work);
      }
    });
  };
  auto onImage = [deliver](const ScreenImage& image) {
    deliver([image](RecordingSession& session, VideoLane& lane) { session.received(image, lane); });
  };
  const auto quality = dependencies_.screenQuality;
  if (screen) {
    auto source = dependencies_.engine->makeScreenSource();
    if (!source) return std::nullopt;
    auto onEvent = [deliver](const ScreenEvent& event) {
      deliver([event](RecordingSession& session, VideoLane&) { session.handleScreen(event); });
    };
    // No cut is open while a source starts: recording time is host time less the start and the cuts.
    const double slotHost = startHost_ + cutSeconds_ + gridBase(lane, at);
    return VideoLaunch{[source, quality, onImage, onEvent, slotHost] {
                         source->alignTo(slotHost);
                         auto started = source->start(quality, onImage, onEvent);
                         if (!started) return VideoStart{started.error().status, {}, std::nullopt};
                         return VideoStart{std::nullopt, *started, std::nullopt, source->handsOverChangesOnly()};
                       },
                       [source] { source->stop(); }};
  }
  auto source = dependencies_.engine->makeCameraSource();
  if (!source) return std::nullopt;
  auto onEvent = [deliver](const CameraEvent& event) {
    deliver([event](RecordingSession& session, VideoLane&) { session.handleCamera(event); });
  };
  return VideoLaunch{[source, device = dependencies_.cameraDevice, quality, onImage, onEvent] {
                       auto started = source->start(device, quality, onImage, onEvent);
                       if (!started) return VideoStart{started.error().status, {}, std::nullopt};
                       const ScreenFormat format{started->width, started->height, started->width, started->height};
                       return VideoStart{std::nullopt, format, *started};
                     },
                     [source] { source->stop(); }};
}

// The outcome of a start, on the session's queue.
void RecordingSession::videoStarted(VideoLane& lane, std::uint64_t ticket, double at, const VideoStart& outcome,
                                    const std::function<void()>& stop) {
  // The lane was stopped while its source started: that source goes at once.
  if (ticket != lane.ticket || !lane.starting) return stopOnVideoQueue(lane, stop);
  lane.starting = false;
  lane.running = [this, &lane, stop] { stopOnVideoQueue(lane, stop); };
  const bool opened = !outcome.failure && openMovie(lane, outcome, at);
  if (!opened) {
    stopVideoSource(lane);
    const auto code = lane.kind == Kind::screen ? ErrorCode::captureScreenFailed : ErrorCode::captureCameraFailed;
    if (!lane.lost)
      dependencies_.log->error(category, code, {{"status", LogValue::status(outcome.failure.value_or(-1))}});
    return;
  }
  if (outcome.camera)
    dependencies_.log->event(category, LogEvent::captureCameraStarted,
                             {{"kind", LogValue::token(token(outcome.camera->device.kind))},
                              {"width", LogValue::count(outcome.camera->width)},
                              {"height", LogValue::count(outcome.camera->height)}});
  closeOffStretch(lane, at);
  lane.changesOnly = outcome.changesOnly;
  lane.lost = false;
  // A source that has just started holds the camera: another program's hold was reported to
  // the source before it, which no longer reports its end.
  lane.inUse = false;
  regrid(lane, at);
  // The start may come back after the last details write: the file shows the video now.
  writeDetails();
}

// The movie writer and the details record, made at the lane's first start and kept for later
// ones, so that each lane writes one file and one record per recording. False when the writer
// cannot be made.
bool RecordingSession::openMovie(VideoLane& lane, const VideoStart& outcome, double at) {
  if (lane.writer) return true;
  const auto& quality = dependencies_.screenQuality;
  const auto& format = outcome.format;
  const auto name = lane.kind == Kind::screen ? ScreenRecording::fileName : CameraRecording::fileName;
  auto writer = ScreenWriter::create(folder_ / std::string(name), format, quality, videoFinishBound);
  if (!writer) return false;
  lane.writer = std::move(*writer);
  if (const auto& camera = outcome.camera) {
    RecordingDetails::Camera record;
    record.device = {camera->device.kind, camera->device.name};
    record.width = camera->width;
    record.height = camera->height;
    record.imagesPerSecond = quality.imagesPerSecond;
    record.codec = "h264";
    record.startedAt = Seconds(at);
    record.onAtStart = lane.onAtStart;
    details_.camera = record;
  } else {
    RecordingDetails::Screen record;
    record.displayWidth = format.displayWidth;
    record.displayHeight = format.displayHeight;
    record.width = format.width;
    record.height = format.height;
    record.imagesPerSecond = quality.imagesPerSecond;
    record.codec = "h264";
    record.startedAt = Seconds(at);
    record.onAtStart = lane.onAtStart;
    details_.screen = record;
  }
  return true;
}

void RecordingSession::stopVideoSource(VideoLane& lane) {
  if (lane.running) lane.running();
  lane.running = nullptr;
  lane.starting = false;
  ++lane.ticket;
  lane.delivered.clear();
}

void RecordingSession::stopVideo(VideoLane& lane, OffCause cause) {
  const double t = recordingTime();
  stopVideoSource(lane);
  if (!lane.offSince && lane.writer) lane.offSince = VideoLane::Off{t, cause};
  lane.stopped = cause;
  if (lane.writer) {
    if (!lane.writer->finish(t)) dependencies_.log->error(category, ErrorCode::captureScreenFinishTimedOut);
    lane.bytes = lane.writer->bytes();
  }
  const bool screen = lane.kind == Kind::screen;
  const ErrorCode code =
      cause == OffCause::diskFull ? (screen ? ErrorCode::captureScreenDiskFull : ErrorCode::captureCameraDiskFull)
      : cause == OffCause::permissionRevoked
          ? (screen ? ErrorCode::captureScreenPermissionRevoked : ErrorCode::captureCameraPermissionRevoked)
          : (screen ? ErrorCode::captureScreenFailed : ErrorCode::captureCameraFailed);
  dependencies_.log->error(category, code);
  raise(code);
  if (screen) {
    dependencies_.record(RecordingUsageEvents::screenRecordingStopped(cause == OffCause::diskFull ? ScreenStop::diskFull
                                                                      : cause == OffCause::permissionRevoked
                                                                          ? ScreenStop::permissionRevoked
                                                                          : ScreenStop::failed));
  } else {
    const auto reason = cause == OffCause::diskFull            ? CameraStop::diskFull
                        : cause == OffCause::permissionRevoked ? CameraStop::permissionRevoked
                                                               : CameraStop::cameraLost;
    dependencies_.record(RecordingUsageEvents::cameraRecordingStopped(reason));
    using marlowgate::LogToken;
    const LogToken word = reason == CameraStop::diskFull            ? LogToken("disk_full")
                          : reason == CameraStop::permissionRevoked ? LogToken("permission_revoked")
                                                                    : LogToken("camera_lost");
    dependencies_.log->event(category, LogEvent::captureCameraStopped, {{"reason", LogValue::token(word)}});
  }
  writeDetails();
}

void RecordingSession::setVideo(VideoLane& lane, bool on) {
  if (!isStarted_ || hasEnded() || lane.isOn == on) return;
  pump(lane);
  const double t = recordingTime();
  lane.isOn = on;
  const bool screen = lane.kind == Kind::screen;
  if (!on) {
    // Off is off: also a camera another program holds (its stretch is open already) stops, or
    // it would film again the moment that program lets go. A start under way comes to nothing.
    if (lane.hasSource()) stopVideoSource(lane);
    if (!lane.offSince && lane.writer) lane.offSince = VideoLane::Off{t, OffCause::switchedOff};
    if (screen) {
      dependencies_.record(RecordingUsageEvents::screenRecordingStopped(ScreenStop::switchedOff));
    } else {
      dependencies_.record(RecordingUsageEvents::cameraRecordingStopped(CameraStop::switchedOff));
      dependencies_.log->event(category, LogEvent::captureCameraStopped, {{"reason", LogValue::token("switched_off")}});
    }
  } else if (!lane.stopped && !openCut_) {
    checkPermission(lane, dependencies_.clock->hostSeconds(), true);
  }
  dependencies_.log->event(
      category, LogEvent::captureSourceSwitched,
      {{"source", LogValue::token(screen ? marlowgate::LogToken("screen") : marlowgate::LogToken("camera"))},
       {"on", LogValue::flag(on)},
       {"at", LogValue::seconds(t)}});
  writeDetails();
}

void RecordingSession::setScreen(bool on) {
  hop([&] { setVideo(*screen_, on); });
}

void RecordingSession::setCamera(bool on) {
  hop([&] { setVideo(*camera_, on); });
}

void RecordingSession::received(const ScreenImage& image, VideoLane& lane) {
  if (hasEnded() || openCut_ || !lane.running || (lane.kind == Kind::camera && lane.inUse)) return;
  lane.delivered.push_back(image);
  while (lane.delivered.size() > std::size_t(waitingImagesLimit)) lane.delivered.pop_front();
}

double RecordingSession::gridBase(const VideoLane& lane, double at) const {
  if (lane.kind == Kind::screen && details_.screen) return details_.screen->startedAt.value;
  if (lane.kind == Kind::camera && details_.camera) return details_.camera->startedAt.value;
  return at;
}

void RecordingSession::regrid(VideoLane& lane, double at) {
  // The grid starts at the video's first start, whatever stretches it was off since.
  const double base = gridBase(lane, at);
  const double step = 1.0 / dependencies_.screenQuality.imagesPerSecond;
  // The slack keeps a time that lies on the grid from being pushed to the next slot.
  const double k = std::max(0.0, std::ceil((at - base) / step - 1e-9));
  lane.nextSlot = std::max(base + step * k, lane.nextSlot.value_or(base));
  lane.delivered.clear();
}

void RecordingSession::pump(VideoLane& lane, bool waitForLate) {
  if (openCut_ || hasEnded() || !lane.running || (lane.kind == Kind::camera && lane.inUse) || !lane.writer ||
      !lane.nextSlot)
    return;
  const int ips = dependencies_.screenQuality.imagesPerSecond;
  const double step = 1.0 / ips;
  const double now = recordingTime() + slotSlack;
  // An encoder slower than the grid costs pictures, never audio: however many slots are due, the
  // queue waits for it one hand-over wait in all, then the slots it cannot take go by.
  const auto waitUntil = std::chrono::steady_clock::now() + ScreenWriter::handOverWait;
  double slot = *lane.nextSlot;
  for (int fed = 0; slot <= now && fed < int(ips * mostSecondsPerPump); ++fed) {
    bool fresh = false;
    while (!lane.delivered.empty() && recordingTime(lane.delivered.front().hostSeconds) <= slot + slotSlack) {
      lane.last = lane.delivered.front().pixelBuffer;
      lane.delivered.pop_front();
      fresh = true;
    }
    if (!fresh && waitForLate && lane.changesOnly && slot > now - latePictureSeconds) break;
    const bool due = fresh || !lane.changesOnly || !lane.lastFed ||
                     slot - *lane.lastFed >= ScreenWriter::fragmentSeconds - slotSlack;
    if (lane.last && due && lane.writer->append(lane.last, slot, waitUntil - std::chrono::steady_clock::now()))
      lane.lastFed = slot;
    slot += step;
  }
  lane.nextSlot = slot;
  if (lane.writer->hasFailed() && !lane.stopped) stopVideo(lane, OffCause::failed);
}

void RecordingSession::closeOffStretch(VideoLane& lane, double at) {
  if (!lane.offSince) return;
  const RecordingDetails::OffStretch stretch{Seconds(lane.offSince->time),
                                             Seconds(std::max(0.0, at - lane.offSince->time)), lane.offSince->cause};
  if (lane.kind == Kind::screen && details_.screen) details_.screen->offStretches.push_back(stretch);
  if (lane.kind == Kind::camera && details_.camera) details_.camera->offStretches.push_back(stretch);
  lane.offSince.reset();
}

void RecordingSession::noteLength(VideoLane& lane, double to) {
  auto note = [&](auto& record) {
    record.length = Seconds(std::max(0.0, to - record.startedAt.value));
    record.bytes = lane.bytes;
  };
  if (lane.kind == Kind::screen && details_.screen) note(*details_.screen);
  if (lane.kind == Kind::camera && details_.camera) note(*details_.camera);
}

void RecordingSession::closeVideo(VideoLane& lane, double at) {
  if (!lane.writer) return;
  closeOffStretch(lane, at);
  if (!lane.writer->finish(at)) dependencies_.log->error(category, ErrorCode::captureScreenFinishTimedOut);
  lane.bytes = lane.writer->bytes();
  noteLength(lane, at);
  if (lane.kind == Kind::camera && lane.isOn && !lane.stopped) {
    dependencies_.record(RecordingUsageEvents::cameraRecordingStopped(CameraStop::finished));
    dependencies_.log->event(category, LogEvent::captureCameraStopped, {{"reason", LogValue::token("finished")}});
  }
}

void RecordingSession::cancelVideo(VideoLane& lane) {
  stopVideoSource(lane);
  if (lane.writer) lane.writer->cancel();
}

void RecordingSession::checkVideoSpace(std::int64_t free) {
  if (free < CameraRecording::minimumFreeBytes && camera_->writer && !camera_->stopped) {
    pump(*camera_);
    stopVideo(*camera_, OffCause::diskFull);
  }
  if (free < ScreenRecording::minimumFreeBytes && screen_->writer && !screen_->stopped) {
    pump(*screen_);
    stopVideo(*screen_, OffCause::diskFull);
  }
}

void RecordingSession::handleScreen(const ScreenEvent& event) {
  auto& lane = *screen_;
  if (hasEnded() || lane.stopped || !lane.running) return;
  pump(lane);
  if (const auto* failed = std::get_if<ScreenEvent::Failed>(&event.value)) {
    dependencies_.log->error(category, ErrorCode::captureScreenFailed, {{"status", LogValue::status(failed->status)}});
    stopVideo(lane, OffCause::failed);
  } else {
    stopVideo(lane, OffCause::permissionRevoked);
  }
}

void RecordingSession::handleCamera(const CameraEvent& event) {
  auto& lane = *camera_;
  if (hasEnded() || lane.stopped || !lane.running) return;
  pump(lane);
  const double t = recordingTime();
  if (const auto* use = std::get_if<CameraEvent::InUse>(&event.value)) {
    if (use->inUse && !lane.inUse) {
      lane.inUse = true;
      lane.delivered.clear();
      if (!lane.offSince && lane.writer) lane.offSince = VideoLane::Off{t, OffCause::failed};
      dependencies_.log->error(category, ErrorCode::captureCameraInUse);
      dependencies_.record(RecordingUsageEvents::errorShown(ErrorCode::captureCameraInUse));
      dependencies_.log->event(category, LogEvent::captureCameraStopped, {{"reason", LogValue::token("in_use")}});
      writeDetails();
    } else if (!use->inUse && lane.inUse) {
      lane.inUse = false;
      closeOffStretch(lane, t);
      regrid(lane, t);
      writeDetails();
    }
  } else if (const auto* failed = std::get_if<CameraEvent::Failed>(&event.value)) {
    dependencies_.log->error(category, ErrorCode::captureCameraFailed, {{"status", LogValue::status(failed->status)}});
    stopVideo(lane, OffCause::failed);
  } else if (std::holds_alternative<CameraEvent::PermissionRevoked>(event.value)) {
    stopVideo(lane, OffCause::permissionRevoked);
  } else {
    // Lost: not stopped for good; the beat's permission check starts the camera again once it
    // is back, without logging the failures while it is away.
    stopVideoSource(lane);
    if (!lane.offSince && lane.writer) lane.offSince = VideoLane::Off{t, OffCause::failed};
    lane.inUse = false;
    lane.lost = true;
    dependencies_.record(RecordingUsageEvents::cameraRecordingStopped(CameraStop::cameraLost));
    dependencies_.log->event(category, LogEvent::captureCameraStopped, {{"reason", LogValue::token("camera_lost")}});
    writeDetails();
  }
}

void RecordingSession::displayDidSleep() {
  hop([&] {
    auto& lane = *screen_;
    if (!isStarted_ || hasEnded() || !lane.hasSource()) return;
    pump(lane);
    const double t = recordingTime();
    stopVideoSource(lane);
    if (!lane.offSince && lane.writer) lane.offSince = VideoLane::Off{t, OffCause::displayAsleep};
  });
}

void RecordingSession::displayDidWake() {
  hop([&] {
    auto& lane = *screen_;
    if (!isStarted_ || hasEnded() || !lane.isOn || lane.stopped || openCut_) return;
    if (!lane.offSince || lane.offSince->cause != OffCause::displayAsleep) return;
    checkPermission(lane, dependencies_.clock->hostSeconds(), true);
  });
}

std::optional<RecordingSession::ScreenState> RecordingSession::screenState() const {
  const auto& lane = *screen_;
  if (!lane.isOn && !lane.writer) return std::nullopt;
  return ScreenState{lane.isOn, waitingForPermission(lane), lane.stopped, lane.writer ? lane.writer->bytes() : 0};
}

std::optional<RecordingSession::CameraState> RecordingSession::cameraState() const {
  const auto& lane = *camera_;
  if (!lane.isOn && !lane.writer) return std::nullopt;
  return CameraState{lane.isOn, waitingForPermission(lane), lane.isOn && lane.inUse, lane.stopped,
                     lane.writer ? lane.writer->bytes() : 0};
}

}  // namespace tallowmere
