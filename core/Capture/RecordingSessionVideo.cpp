// The screen and camera lanes of a recording session: starting their sources, pacing their
// images onto a fixed grid of recording seconds, their off-stretches and stops, and their
// records in the details.

#include <cmath>

#include "core/Capture/RecordingSession.hpp"
#include "core/Capture/RecordingSessionLanes.hpp"
#include "core/Capture/RecordingUsageEvents.hpp"
#include "core/Logging/LogEvent.hpp"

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

}  // namespace

bool RecordingSession::permitted(const VideoLane& lane) const {
  return lane.kind == Kind::screen ? dependencies_.engine->screenPermission() == ScreenPermission::allowed
                                   : dependencies_.engine->cameraPermission() == CameraPermission::allowed;
}

bool RecordingSession::waitingForPermission(const VideoLane& lane) const {
  return lane.isOn && !lane.running && !lane.stopped && !lane.offSince && !permitted(lane);
}

void RecordingSession::checkPermission(VideoLane& lane, double host, bool force) {
  if (!lane.isOn || lane.running || lane.stopped || openCut_ || hasEnded()) return;
  if (!force && host - lane.lastPermissionCheck < ScreenRecording::permissionPollSeconds) return;
  lane.lastPermissionCheck = host;
  if (permitted(lane)) startVideo(lane, recordingTime());
}

void RecordingSession::startVideo(VideoLane& lane, double at) {
  const auto& quality = dependencies_.screenQuality;
  std::weak_ptr<RecordingSession> weakSelf = weak_from_this();
  std::weak_ptr<VideoLane> weakLane = lane.kind == Kind::screen ? screen_ : camera_;
  auto onImage = [weakSelf, weakLane](const ScreenImage& image) {
    auto self = weakSelf.lock();
    if (!self) return;
    self->queue_->async([weakSelf, weakLane, image] {
      auto session = weakSelf.lock();
      auto lane = weakLane.lock();
      if (session && lane) session->received(image, *lane);
    });
  };
  const auto failedCode = lane.kind == Kind::screen ? ErrorCode::captureScreenFailed : ErrorCode::captureCameraFailed;
  auto failed = [&](std::int32_t status) {
    if (lane.running) lane.running();
    lane.running = nullptr;
    if (!lane.lost) dependencies_.log->error(category, failedCode, {{"status", LogValue::status(status)}});
  };

  ScreenFormat format;
  std::optional<CameraFormat> camera;
  if (lane.kind == Kind::camera) {
    auto source = dependencies_.engine->makeCameraSource();
    if (!source) return;
    auto onEvent = [weakSelf](const CameraEvent& event) {
      if (auto self = weakSelf.lock())
        self->queue_->async([weakSelf, event] {
          if (auto session = weakSelf.lock()) session->handleCamera(event);
        });
    };
    lane.running = [source] { source->stop(); };
    auto started = source->start(dependencies_.cameraDevice, quality, onImage, onEvent);
    if (!started) return failed(started.error().status);
    camera = *started;
    format = ScreenFormat{started->width, started->height, started->width, started->height};
  } else {
    auto source = dependencies_.engine->makeScreenSource();
    if (!source) return;
    auto onEvent = [weakSelf](const ScreenEvent& event) {
      if (auto self = weakSelf.lock())
        self->queue_->async([weakSelf, event] {
          if (auto session = weakSelf.lock()) session->handleScreen(event);
        });
    };
    lane.running = [source] { source->stop(); };
    auto started = source->start(quality, onImage, onEvent);
    if (!started) return failed(started.error().status);
    format = *started;
  }

  if (!lane.writer) {
    const auto name = lane.kind == Kind::screen ? ScreenRecording::fileName : CameraRecording::fileName;
    auto writer = ScreenWriter::create(folder_ / std::string(name), format, quality, videoFinishBound);
    if (!writer) return failed(-1);
    lane.writer = std::move(*writer);
    // One file and one record per lane and recording: a later start reuses both.
    if (camera) {
      RecordingDetails::Camera record;
      record.device = {detailsKind(camera->device.kind), camera->device.name};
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
  }
  if (camera)
    dependencies_.log->event(category, LogEvent::captureCameraStarted,
                             {{"kind", LogValue::token(token(detailsKind(camera->device.kind)))},
                              {"width", LogValue::count(camera->width)},
                              {"height", LogValue::count(camera->height)}});
  closeOffStretch(lane, at);
  lane.lost = false;
  regrid(lane, at);
}

void RecordingSession::stopVideoSource(VideoLane& lane) {
  if (lane.running) lane.running();
  lane.running = nullptr;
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
  (void)writeDetails();
}

void RecordingSession::setVideo(VideoLane& lane, bool on) {
  if (!isStarted_ || hasEnded() || lane.isOn == on) return;
  pump(lane);
  const double t = recordingTime();
  lane.isOn = on;
  const bool screen = lane.kind == Kind::screen;
  if (!on) {
    if (!lane.offSince && (lane.running || lane.writer)) {
      stopVideoSource(lane);
      if (lane.writer && !lane.offSince) lane.offSince = VideoLane::Off{t, OffCause::switchedOff};
    }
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
  (void)writeDetails();
}

void RecordingSession::setScreen(bool on) {
  queue_->sync([&] { setVideo(*screen_, on); });
}

void RecordingSession::setCamera(bool on) {
  queue_->sync([&] { setVideo(*camera_, on); });
}

void RecordingSession::received(const ScreenImage& image, VideoLane& lane) {
  if (hasEnded() || openCut_ || !lane.running || (lane.kind == Kind::camera && lane.inUse)) return;
  lane.delivered.push_back(image);
  while (lane.delivered.size() > std::size_t(waitingImagesLimit)) lane.delivered.pop_front();
}

void RecordingSession::regrid(VideoLane& lane, double at) {
  // The grid starts at the video's first start, whatever stretches it was off since.
  double base = at;
  if (lane.kind == Kind::screen && details_.screen) base = details_.screen->startedAt.value;
  if (lane.kind == Kind::camera && details_.camera) base = details_.camera->startedAt.value;
  const double step = 1.0 / dependencies_.screenQuality.imagesPerSecond;
  // The slack keeps a time that lies on the grid from being pushed to the next slot.
  const double k = std::max(0.0, std::ceil((at - base) / step - 1e-9));
  lane.nextSlot = std::max(base + step * k, lane.nextSlot.value_or(base));
  lane.delivered.clear();
}

void RecordingSession::pump(VideoLane& lane) {
  if (openCut_ || hasEnded() || !lane.running || (lane.kind == Kind::camera && lane.inUse) || !lane.writer ||
      !lane.nextSlot)
    return;
  const int ips = dependencies_.screenQuality.imagesPerSecond;
  const double step = 1.0 / ips;
  const double now = recordingTime() + slotSlack;
  double slot = *lane.nextSlot;
  for (int fed = 0; slot <= now && fed < int(ips * mostSecondsPerPump); ++fed) {
    while (!lane.delivered.empty() && recordingTime(lane.delivered.front().hostSeconds) <= slot + slotSlack) {
      lane.last = lane.delivered.front().pixelBuffer;
      lane.delivered.pop_front();
    }
    if (lane.last) (void)lane.writer->append(lane.last, slot);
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
      (void)writeDetails();
    } else if (!use->inUse && lane.inUse) {
      lane.inUse = false;
      closeOffStretch(lane, t);
      regrid(lane, t);
      (void)writeDetails();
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
    (void)writeDetails();
  }
}

void RecordingSession::displayDidSleep() {
  queue_->sync([&] {
    auto& lane = *screen_;
    if (!isStarted_ || hasEnded() || !lane.running) return;
    pump(lane);
    const double t = recordingTime();
    stopVideoSource(lane);
    if (!lane.offSince && lane.writer) lane.offSince = VideoLane::Off{t, OffCause::displayAsleep};
  });
}

void RecordingSession::displayDidWake() {
  queue_->sync([&] {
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
