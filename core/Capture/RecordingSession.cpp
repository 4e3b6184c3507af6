#include "core/Capture/RecordingSession.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <limits>

#include "core/Capture/TrackWriter.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"

namespace tallowmere {

using marlowgate::LogToken;
using marlowgate::LogValue;
using Cause = RecordingDetails::Silence::Cause;
using CutCause = RecordingDetails::Cut::Cause;

namespace {

constexpr auto category = LogCategories::capture;

LogToken token(RecordingDetails::Source source) {
  switch (source) {
    case RecordingDetails::Source::microphone:
      return "microphone";
    case RecordingDetails::Source::system:
      return "system";
    case RecordingDetails::Source::file:
      return "file";
  }
  return "file";
}

// The capture seam and the details document each keep their own copy of these two lists.
RecordingDetails::Device::Kind detailsKind(AudioDeviceKind kind) {
  using K = RecordingDetails::Device::Kind;
  switch (kind) {
    case AudioDeviceKind::builtIn:
      return K::builtIn;
    case AudioDeviceKind::wired:
      return K::wired;
    case AudioDeviceKind::bluetooth:
      return K::bluetooth;
    case AudioDeviceKind::usb:
      return K::usb;
    case AudioDeviceKind::virtualDevice:
      return K::virtualDevice;
    case AudioDeviceKind::other:
      return K::other;
    case AudioDeviceKind::none:
      return K::none;
  }
  return K::none;
}

RecordingSource captureSource(RecordingDetails::Source source) {
  switch (source) {
    case RecordingDetails::Source::microphone:
      return RecordingSource::microphone;
    case RecordingDetails::Source::system:
      return RecordingSource::system;
    case RecordingDetails::Source::file:
      return RecordingSource::file;
  }
  return RecordingSource::file;
}

double secondsBetween(base::Clock::WallTime later, base::Clock::WallTime earlier) {
  return std::chrono::duration<double>(later - earlier).count();
}

double chunkEnd(const AudioChunk& chunk) {
  return chunk.sampleRate > 0 ? chunk.hostSeconds + double(chunk.samples.size()) / chunk.sampleRate : chunk.hostSeconds;
}

}  // namespace

// One audio source and its track.
struct RecordingSession::Lane {
  Lane(Source source, bool isOn) : source(source), isOn(isOn) {}
  const Source source;
  const std::shared_ptr<ChunkRing> ring =
      std::make_shared<ChunkRing>(ChunkRing::sessionSlots, ChunkRing::sessionFramesPerSlot);
  bool isOn;
  std::shared_ptr<AudioSource> running;
  std::unique_ptr<TrackWriter> track;
  std::vector<RecordingDetails::Device> devices;
  std::optional<double> replacedAt;
  std::optional<double> failedSince;
  bool toldStopped = false;
  std::optional<double> firstSoundAt;
  std::optional<RecordingDetails::Track> finished;
  std::optional<double> writtenAt;
  std::optional<double> heardAt;

  bool lastDeviceIsVirtual() const {
    return !devices.empty() && devices.back().kind == RecordingDetails::Device::Kind::virtualDevice;
  }
};

std::shared_ptr<RecordingSession> RecordingSession::make(base::files::Path folder, Dependencies dependencies) {
  return std::shared_ptr<RecordingSession>(new RecordingSession(std::move(folder), std::move(dependencies)));
}

RecordingSession::RecordingSession(base::files::Path folder, Dependencies dependencies)
    : folder_(std::move(folder)),
      dependencies_(std::move(dependencies)),
      id_(base::UUID::random()),
      queue_(std::make_unique<base::SerialQueue>("app.tallowmere.recording-session")) {
  const Timestamp now = stamp(dependencies_.clock->wallTime());
  details_.id = id_;
  details_.createdAt = details_.updatedAt = details_.startedAt = now;
  details_.state = RecordingDetails::State::recording;
}

RecordingSession::~RecordingSession() {
  // The last reference may go in work running on the queue itself (a beat, the start); a queue
  // cannot wait for its own thread, so another thread shuts it down once that work is over.
  if (queue_->isCurrent()) {
    std::thread([queue = queue_.release()] { delete queue; }).detach();
    return;
  }
  queue_->shutdown();
}

Timestamp RecordingSession::stamp(base::Clock::WallTime wall) const {
  return dependencies_.utcOffset ? Timestamp::at(wall, dependencies_.utcOffset(wall)) : Timestamp::inLocalZone(wall);
}

double RecordingSession::recordingTime(double host) const {
  if (!isStarted_) return 0;
  const double until = openCut_ ? std::min(host, openCut_->host) : host;
  return std::max(0.0, until - startHost_ - cutSeconds_);
}

double RecordingSession::recordingTime() const { return recordingTime(dependencies_.clock->hostSeconds()); }

// ---- start ----

void RecordingSession::startAsync(bool microphone, bool systemAudio,
                                  std::function<void(std::expected<void, StartFailure>)> done) {
  queue_->async([self = shared_from_this(), microphone, systemAudio, done = std::move(done)] {
    auto outcome = self->begin(microphone, systemAudio);
    if (done) done(std::move(outcome));
  });
}

std::expected<void, RecordingSession::StartFailure> RecordingSession::start(bool microphone, bool systemAudio) {
  return queue_->sync([&] { return begin(microphone, systemAudio); });
}

std::expected<void, RecordingSession::StartFailure> RecordingSession::begin(bool microphone, bool systemAudio) {
  if (isStarted_ || hasEnded() || !lanes_.empty()) return {};
  if (auto made = base::files::makeFolders(folder_); !made) return std::unexpected(StartFailure{made.error(), {}});
  const auto& clock = *dependencies_.clock;
  startHost_ = clock.hostSeconds();
  lastTick_ = {startHost_, clock.wallTime()};
  lastHousekeeping_ = startHost_;
  details_.createdAt = details_.updatedAt = details_.startedAt = stamp(clock.wallTime());
  lanes_ = {std::make_shared<Lane>(Source::microphone, microphone),
            std::make_shared<Lane>(Source::system, systemAudio)};
  for (const auto& lane : lanes_)
    if (lane->isOn) details_.sourcesAtStart.push_back(lane->source);

  for (const auto& lane : lanes_) {
    double rate = defaultTrackRate;
    if (lane->isOn) {
      auto format = startSource(*lane, 0, std::nullopt);
      if (format && format->sampleRate > 0) rate = format->sampleRate;
    }
    const auto name = std::string(toText(captureSource(lane->source))) + ".caf";
    auto track = TrackWriter::create(lane->source, folder_ / name, rate);
    if (!track) {
      // Nothing must keep recording for a start that failed: the owner drops the session.
      stopEverythingStarted();
      return std::unexpected(StartFailure{track.error(), {}});
    }
    (*track)->pendingCause = lane->isOn ? Cause::lateFirstSound : Cause::sourceOff;
    lane->track = std::move(*track);
  }
  isStarted_ = true;
  dependencies_.sleepGuard->hold();
  if (auto written = writeDetails(); !written) {
    stopEverythingStarted();
    dependencies_.sleepGuard->release();
    return std::unexpected(StartFailure{{}, written.error()});
  }
  if (dependencies_.writesOnItsOwn) startWriter();
  dependencies_.log->event(category, LogEvent::captureStarted,
                           {{"microphone", LogValue::flag(microphone)},
                            {"system", LogValue::flag(systemAudio)},
                            {"screen", LogValue::flag(false)},
                            {"camera", LogValue::flag(false)}});
  return {};
}

void RecordingSession::stopEverythingStarted() {
  for (const auto& lane : lanes_) {
    if (lane->running) lane->running->stop();
    lane->running.reset();
    if (lane->track) (void)lane->track->finish();
  }
}

std::optional<SourceFormat> RecordingSession::startSource(Lane& lane, double at,
                                                          std::optional<RecordingDetails::Device::Reason> reason) {
  auto source = dependencies_.engine->makeSource(captureSource(lane.source));
  const double now = dependencies_.clock->hostSeconds();
  lane.heardAt = lane.writtenAt = now;
  if (lane.source == Source::system) systemStartedAt_ = now;
  std::weak_ptr<RecordingSession> weakSelf = weak_from_this();
  std::weak_ptr<Lane> weakLane;
  for (const auto& l : lanes_)
    if (l.get() == &lane) weakLane = l;
  auto onEvent = [weakSelf, weakLane](const SourceEvent& event) {
    auto self = weakSelf.lock();
    if (!self) return;
    self->queue_->async([weakSelf, weakLane, event] {
      auto session = weakSelf.lock();
      auto lane = weakLane.lock();
      if (session && lane) session->handle(lane, event);
    });
  };
  std::expected<SourceFormat, SourceFailure> started =
      source ? source->start(lane.ring, onEvent) : std::unexpected(SourceFailure{-1});
  if (!started) {
    dependencies_.log->error(
        category, ErrorCode::captureSourceError,
        {{"source", LogValue::token(token(lane.source))}, {"status", LogValue::status(started.error().status)}});
    lane.running.reset();
    if (!lane.failedSince) lane.failedSince = now;
    return std::nullopt;
  }
  lane.running = source;
  lane.failedSince.reset();
  const auto kind = detailsKind(started->deviceKind);
  if (reason || lane.devices.empty() || lane.devices.back().kind != kind)
    lane.devices.push_back({Seconds(at), kind, reason});
  return *started;
}

void RecordingSession::handle(const std::shared_ptr<Lane>& lane, const SourceEvent& event) {
  if (hasEnded() || !isStarted_) return;
  if (const auto* changed = std::get_if<SourceEvent::DeviceChanged>(&event.value)) {
    lane->devices.push_back({Seconds(recordingTime()), detailsKind(changed->kind), std::nullopt});
    if (lane->track && !lane->track->pendingCause) lane->track->pendingCause = Cause::deviceChange;
    dependencies_.log->event(category, LogEvent::captureDeviceChanged,
                             {{"source", LogValue::token(token(lane->source))}});
  } else if (const auto* failed = std::get_if<SourceEvent::Failed>(&event.value)) {
    dependencies_.log->error(
        category, ErrorCode::captureSourceError,
        {{"source", LogValue::token(token(lane->source))}, {"status", LogValue::status(failed->status)}});
    if (lane->running) lane->running->stop();
    lane->running.reset();
    if (!lane->failedSince) lane->failedSince = dependencies_.clock->hostSeconds();
  }
}

// ---- the beat ----

void RecordingSession::startWriter() {
  if (writerRunning_) return;
  writerRunning_ = true;
  const std::uint64_t generation = ++writerGeneration_;
  // Each beat schedules the next; a new generation (pause, end) lets the old chain die out.
  auto beat = std::make_shared<std::function<void()>>();
  std::weak_ptr<RecordingSession> weakSelf = weak_from_this();
  *beat = [weakSelf, generation, weakBeat = std::weak_ptr<std::function<void()>>(beat)] {
    auto self = weakSelf.lock();
    if (!self || self->writerGeneration_ != generation) return;
    self->work();
    if (auto next = weakBeat.lock(); next && self->writerGeneration_ == generation)
      self->queue_->asyncAfter(std::chrono::milliseconds(50), [next] { (*next)(); });
  };
  queue_->asyncAfter(std::chrono::milliseconds(50), [beat] { (*beat)(); });
}

void RecordingSession::stopWriter() {
  writerRunning_ = false;
  ++writerGeneration_;
}

void RecordingSession::tick() {
  queue_->sync([&] { work(); });
}

void RecordingSession::work() {
  if (!isStarted_ || hasEnded()) return;
  const double host = dependencies_.clock->hostSeconds();
  const auto wall = dependencies_.clock->wallTime();
  if (lastTick_) {
    const double gap = secondsBetween(wall, lastTick_->second) - (host - lastTick_->first);
    if (gap > unseenSleepSeconds) {
      if (openCut_ && openCut_->cause == CutCause::sleep) {
        woke(secondsBetween(wall, openCut_->wall));
      } else if (!openCut_) {
        details_.systemEvents.push_back({Seconds(recordingTime()), RecordingDetails::SystemEvent::Kind::sleep});
        beginCut(CutCause::sleep);
        if (!hasEnded()) woke(gap);
      }
    }
  }
  lastTick_ = {host, wall};
  drain();
  if (hasEnded()) return;
  if (!openCut_) {
    watch(host);
    watchSystemAudio(host);
    checkMaximum();
    if (hasEnded()) return;
  }
  if (host - lastHousekeeping_ >= housekeepingSeconds) {
    lastHousekeeping_ = host;
    dependencies_.makeRoom();
    if (auto free = dependencies_.disk->freeBytes(folder_); free && *free < diskFullBytes) {
      dependencies_.log->error(category, ErrorCode::captureDiskFull, {{"free", LogValue::bytes(*free)}});
      end({Ending::Kind::stopped, false, StopReason::diskFull}, RecordingDetails::EndReason::diskFull);
      return;
    }
    if (!(openCut_ && openCut_->cause == CutCause::pause))
      if (auto written = writeDetails(); !written) failDetails(written.error());
  }
}

void RecordingSession::drain() {
  for (const auto& lane : lanes_) {
    if (const auto dropped = lane->ring->takeDropped(); dropped > 0) {
      if (lane->track) lane->track->lostAudio = true;
      dependencies_.log->error(
          category, ErrorCode::captureOverrun,
          {{"source", LogValue::token(token(lane->source))}, {"chunks", LogValue::count(std::int64_t(dropped))}});
    }
    while (auto chunk = lane->ring->pop()) {
      const double end = chunkEnd(*chunk);
      if (!lane->isOn || openCut_ || hasEnded() || end <= startHost_ || !lane->track) continue;
      const double t = recordingTime(chunk->hostSeconds);
      if (!lane->firstSoundAt) {
        lane->firstSoundAt = t;
        if (lanes_.front()->firstSoundAt && lanes_.back()->firstSoundAt)
          details_.firstSoundOffset = Seconds(*lanes_.back()->firstSoundAt - *lanes_.front()->firstSoundAt);
      }
      const bool anySound = std::any_of(chunk->samples.begin(), chunk->samples.end(), [](float s) { return s != 0; });
      if ((lane->source == Source::system || lane->lastDeviceIsVirtual() || anySound) && lane->toldStopped)
        lane->track->pendingCause = Cause::sourceStopped;
      auto outcome = lane->track->write(*chunk, t);
      if (!outcome) {
        failWriting(outcome.error());
        return;
      }
      if (outcome->kind != TrackWriter::Written::Kind::wrote) {
        dependencies_.log->error(
            category, ErrorCode::captureChunkDropped,
            {{"source", LogValue::token(token(lane->source))},
             {"reason", LogValue::token(outcome->kind == TrackWriter::Written::Kind::behind ? LogToken("behind")
                                                                                            : LogToken("conversion"))},
             {"seconds", LogValue::seconds(end - chunk->hostSeconds)}});
        continue;
      }
      lane->writtenAt = end;
      if (lane->source == Source::system || outcome->heard || lane->lastDeviceIsVirtual()) {
        lane->heardAt = end;
        lane->replacedAt.reset();
        lane->toldStopped = false;
      }
      if (lane->source == Source::system && lane->track->hasHeardSound()) {
        toldSystemSilent_ = false;
        if (!dependencies_.hasReceivedSystemAudio()) dependencies_.noteSystemAudioReceived();
      }
    }
  }
}

void RecordingSession::watch(double now) {
  for (const auto& lane : lanes_) {
    if (!lane->isOn) continue;
    double since = 0;
    if (lane->source == Source::microphone && lane->running) {
      if (!lane->heardAt) continue;
      since = *lane->heardAt;
      // Chunks that keep coming hold off a restart; only a source that went quiet is restarted.
      const bool due = lane->writtenAt && now - *lane->writtenAt >= restartAfterSeconds;
      if (due && now - lane->replacedAt.value_or(-std::numeric_limits<double>::infinity()) >= restartSpacingSeconds) {
        lane->replacedAt = now;
        lane->running->stop();
        lane->running.reset();
        const auto kept = std::make_tuple(lane->failedSince, lane->heardAt, lane->writtenAt);
        if (startSource(*lane, recordingTime(), std::nullopt))
          dependencies_.log->event(category, LogEvent::captureSourceRestarted,
                                   {{"source", LogValue::token(token(lane->source))}});
        lane->heardAt = std::get<1>(kept);
        lane->writtenAt = std::get<2>(kept);
        if (!lane->running) lane->failedSince = std::get<0>(kept).value_or(since);
        if (lane->track && !lane->track->pendingCause) lane->track->pendingCause = Cause::sourceRestart;
      }
    } else {
      if (!lane->failedSince) continue;
      since = *lane->failedSince;
      if (now - since >= restartAfterSeconds &&
          now - lane->replacedAt.value_or(-std::numeric_limits<double>::infinity()) >= restartSpacingSeconds) {
        lane->replacedAt = now;
        if (lane->running) lane->running->stop();
        lane->running.reset();
        const auto keptFailed = lane->failedSince;
        if (startSource(*lane, recordingTime(), std::nullopt))
          dependencies_.log->event(category, LogEvent::captureSourceRestarted,
                                   {{"source", LogValue::token(token(lane->source))}});
        if (!lane->running) lane->failedSince = keptFailed.value_or(since);
        if (lane->track && !lane->track->pendingCause) lane->track->pendingCause = Cause::sourceRestart;
      }
    }
    const double silence = now - since;
    if (silence >= lostAfterSeconds && !lane->toldStopped) {
      lane->toldStopped = true;
      dependencies_.log->error(
          category, ErrorCode::captureDeviceLost,
          {{"source", LogValue::token(token(lane->source))}, {"quiet", LogValue::seconds(silence)}});
      raise(ErrorCode::captureDeviceLost);
    }
  }
  const auto& last = lanes_.back();
  if (last->running && !last->failedSince && last->toldStopped) {
    last->toldStopped = false;
    if (last->track) last->track->pendingCause = Cause::sourceStopped;
  }
}

void RecordingSession::watchSystemAudio(double now) {
  const auto& lane = lanes_.back();
  if (lane->source != Source::system || !lane->isOn || toldSystemSilent_) return;
  if (dependencies_.hasReceivedSystemAudio() || (lane->track && lane->track->hasHeardSound())) return;
  if (!systemStartedAt_ || now - *systemStartedAt_ < lostAfterSeconds) return;
  toldSystemSilent_ = true;
  dependencies_.log->error(category, ErrorCode::captureSystemAudioSilent);
  raise(ErrorCode::captureSystemAudioSilent);
}

void RecordingSession::raise(ErrorCode code) {
  details_.errors.push_back({Seconds(recordingTime()), std::string(logCode(code).text())});
}

// ---- details and the maximum ----

std::expected<void, marlowgate::FormatFailure> RecordingSession::writeDetails() {
  details_.tracks.clear();
  for (const auto& lane : lanes_) {
    std::optional<RecordingDetails::Track> track = lane->finished;
    if (!track && lane->track) track = lane->track->summary();
    if (!track) continue;
    track->devices = lane->devices;
    details_.tracks.push_back(std::move(*track));
  }
  if (!hasEnded()) details_.length = Seconds(recordingTime());
  details_.updatedAt = stamp(dependencies_.clock->wallTime());
  auto written = DetailsStore::write(details_, folder_, dependencies_.userID);
  if (!written) return written;
  dependencies_.detailsWritten(details_, folder_);
  return {};
}

void RecordingSession::checkMaximum() {
  const double t = recordingTime();
  if (!deadline_ && maximumSetting_ && t >= *maximumSetting_ + extendedBy_) {
    deadline_ = t + dependencies_.countdownSeconds;
    details_.maximumSeconds = Seconds(t);
    details_.maximumReachedAt = stamp(dependencies_.clock->wallTime());
    (void)writeDetails();
  }
  if (deadline_ && t >= *deadline_)
    end({Ending::Kind::finishedAtMaximum, true, std::nullopt}, RecordingDetails::EndReason::maximum);
}

void RecordingSession::setMaximum(double seconds) {
  queue_->sync([&] {
    maximumSetting_ = seconds;
    if (isStarted_ && !hasEnded() && deadline_ && recordingTime() < seconds + extendedBy_) {
      deadline_.reset();
      details_.maximumReachedAt.reset();
      details_.maximumSeconds.reset();
      (void)writeDetails();
    }
  });
}

void RecordingSession::extend(double seconds) {
  queue_->sync([&] {
    if (!isStarted_ || hasEnded() || !(seconds > 0)) return;
    extendedBy_ += seconds;
    deadline_.reset();
    details_.maximumReachedAt.reset();
    details_.maximumSeconds.reset();
    details_.extensions.push_back({Seconds(recordingTime()), Seconds(seconds)});
    (void)writeDetails();
  });
}

RecordingDetails RecordingSession::currentDetails() {
  return queue_->sync([&] { return details_; });
}

void RecordingSession::edit(const std::function<void(RecordingDetails&)>& change) {
  queue_->sync([&] {
    if (!isStarted_) return;
    change(details_);
    (void)writeDetails();
  });
}

double RecordingSession::elapsed() {
  return queue_->sync([&] { return recordingTime(); });
}

std::map<RecordingSession::Source, double> RecordingSession::trackLengths() {
  return queue_->sync([&] {
    std::map<Source, double> lengths;
    for (const auto& lane : lanes_) lengths[lane->source] = lane->track ? lane->track->writtenSeconds() : 0;
    return lengths;
  });
}

RecordingSession::Snapshot RecordingSession::snapshot() {
  return queue_->sync([&] {
    Snapshot shot;
    if (isStarted_ && !hasEnded())
      shot.activity =
          openCut_ && openCut_->cause == CutCause::pause ? Snapshot::Activity::paused : Snapshot::Activity::recording;
    shot.elapsed = recordingTime();
    for (const auto& lane : lanes_) {
      shot.levels[lane->source] = lane->track && lane->isOn && !openCut_ ? lane->track->level() : 0;
      if (lane->isOn && lane->toldStopped) shot.stoppedSources.insert(lane->source);
    }
    shot.sleptSeconds = sleptSeconds_;
    shot.systemAudioSeemsRefused = toldSystemSilent_;
    if (deadline_ && !hasEnded())
      shot.limit = LimitPrompt{details_.maximumSeconds.value_or(Seconds()).value,
                               std::max<std::int64_t>(0, std::int64_t(std::ceil(*deadline_ - recordingTime())))};
    shot.ending = ending_;
    return shot;
  });
}

// ---- cuts ----

void RecordingSession::beginCut(CutCause cause) {
  drain();
  const double at = recordingTime();
  for (const auto& lane : lanes_) {
    if (lane->running) lane->running->stop();
    lane->running.reset();
  }
  for (const auto& lane : lanes_) {
    if (!lane->track || hasEnded()) continue;
    const Cause padCause = lane->isOn ? lane->track->pendingCause.value_or(Cause::nothingReceived) : Cause::sourceOff;
    if (auto padded = lane->track->pad(at, padCause); !padded) failWriting(padded.error());
  }
  openCut_ = Cut{dependencies_.clock->hostSeconds(), dependencies_.clock->wallTime(), cause};
}

void RecordingSession::endCut(double wallLength) {
  if (!openCut_) return;
  const double hostNow = dependencies_.clock->hostSeconds();
  const double at = recordingTime();
  cutSeconds_ += std::max(0.0, hostNow - openCut_->host);
  const auto cause = openCut_->cause;
  openCut_.reset();
  if (cause == CutCause::sleep && deadline_) deadline_ = at + dependencies_.countdownSeconds;
  details_.cuts.push_back({Seconds(at), Seconds(std::max(0.0, wallLength)), cause});
  for (const auto& lane : lanes_) {
    if (!lane->isOn) continue;
    if (lane->track) lane->track->pendingCause = Cause::sourceRestart;
    startSource(*lane, at, std::nullopt);
  }
  (void)writeDetails();
}

void RecordingSession::woke(double seconds) {
  sleptSeconds_ += std::max(0.0, seconds);
  endCut(seconds);
  dependencies_.log->event(category, LogEvent::captureWoke,
                           {{"slept", LogValue::seconds(seconds)}, {"at", LogValue::seconds(recordingTime())}});
}

void RecordingSession::pause() {
  queue_->sync([&] {
    if (!isStarted_ || hasEnded() || openCut_) return;
    beginCut(CutCause::pause);
    stopWriter();
    if (hasEnded()) return;
    if (auto written = writeDetails(); !written) failDetails(written.error());
    dependencies_.sleepGuard->release();
    dependencies_.log->event(category, LogEvent::capturePaused, {{"at", LogValue::seconds(recordingTime())}});
  });
}

void RecordingSession::resume() {
  queue_->sync([&] {
    if (hasEnded() || !openCut_ || openCut_->cause != CutCause::pause) return;
    endCut(secondsBetween(dependencies_.clock->wallTime(), openCut_->wall));
    if (dependencies_.writesOnItsOwn) startWriter();
    dependencies_.sleepGuard->hold();
    dependencies_.log->event(category, LogEvent::captureResumed, {{"at", LogValue::seconds(recordingTime())}});
  });
}

void RecordingSession::systemWillSleep() {
  queue_->sync([&] {
    if (!isStarted_ || hasEnded()) return;
    details_.systemEvents.push_back({Seconds(recordingTime()), RecordingDetails::SystemEvent::Kind::sleep});
    if (openCut_) return;
    beginCut(CutCause::sleep);
    dependencies_.log->event(category, LogEvent::captureSlept, {{"at", LogValue::seconds(recordingTime())}});
  });
}

void RecordingSession::systemDidWake() {
  queue_->sync([&] {
    if (!isStarted_ || hasEnded()) return;
    details_.systemEvents.push_back({Seconds(recordingTime()), RecordingDetails::SystemEvent::Kind::wake});
    if (openCut_ && openCut_->cause == CutCause::sleep)
      woke(secondsBetween(dependencies_.clock->wallTime(), openCut_->wall));
    lastTick_ = {dependencies_.clock->hostSeconds(), dependencies_.clock->wallTime()};
  });
}

void RecordingSession::screenLocked() {
  queue_->sync([&] {
    if (!isStarted_ || hasEnded()) return;
    details_.systemEvents.push_back({Seconds(recordingTime()), RecordingDetails::SystemEvent::Kind::screenLocked});
    dependencies_.log->event(category, LogEvent::captureScreenLocked, {{"at", LogValue::seconds(recordingTime())}});
  });
}

void RecordingSession::screenUnlocked() {
  queue_->sync([&] {
    if (!isStarted_ || hasEnded()) return;
    details_.systemEvents.push_back({Seconds(recordingTime()), RecordingDetails::SystemEvent::Kind::screenUnlocked});
    dependencies_.log->event(category, LogEvent::captureScreenUnlocked, {{"at", LogValue::seconds(recordingTime())}});
  });
}

// ---- failures and the end ----

void RecordingSession::failWriting(const base::files::FileError& error) {
  if (hasEnded()) return;
  const bool full = error.code == ENOSPC;
  dependencies_.log->error(category, full ? ErrorCode::captureDiskFull : ErrorCode::captureWriteFailed,
                           {{"status", LogValue::status(error.code)}});
  if (full)
    end({Ending::Kind::stopped, false, StopReason::diskFull}, RecordingDetails::EndReason::diskFull);
  else
    end({Ending::Kind::stopped, false, StopReason::writeFailed}, RecordingDetails::EndReason::writeFailed);
}

void RecordingSession::failDetails(marlowgate::FormatFailure) {
  if (hasEnded()) return;
  dependencies_.log->error(category, ErrorCode::captureWriteFailed, {{"status", LogValue::status(-1)}});
  end({Ending::Kind::stopped, false, StopReason::writeFailed}, RecordingDetails::EndReason::writeFailed);
}

void RecordingSession::end(Ending ending, RecordingDetails::EndReason reason) {
  stopWriter();
  if (!isStarted_) {
    ending_ = ending;
    return;
  }
  drain();
  if (openCut_) {
    const double at = recordingTime(openCut_->host);
    details_.cuts.push_back(
        {Seconds(at), Seconds(secondsBetween(dependencies_.clock->wallTime(), openCut_->wall)), openCut_->cause});
    cutSeconds_ += std::max(0.0, dependencies_.clock->hostSeconds() - openCut_->host);
    openCut_.reset();
  }
  for (const auto& lane : lanes_) {
    if (lane->running) lane->running->stop();
    lane->running.reset();
  }
  ending_ = ending;
  double endAt = recordingTime();
  for (const auto& lane : lanes_)
    if (lane->track) endAt = std::max(endAt, lane->track->writtenSeconds());
  for (const auto& lane : lanes_) {
    if (!lane->track) continue;
    const Cause cause = lane->isOn ? lane->track->pendingCause.value_or(Cause::nothingReceived) : Cause::sourceOff;
    (void)lane->track->pad(endAt, cause);
    lane->track->endZeroRun();
    (void)lane->track->finish();
    lane->finished = lane->track->summary();
  }
  details_.length = Seconds(endAt);
  details_.state = RecordingDetails::State::finished;
  details_.endReason = reason;
  if (ending.kind == Ending::Kind::stopped && ending.stopReason) {
    const auto code =
        *ending.stopReason == StopReason::diskFull ? ErrorCode::captureDiskFull : ErrorCode::captureWriteFailed;
    details_.errors.push_back({Seconds(endAt), std::string(logCode(code).text())});
  }
  (void)writeDetails();
  dependencies_.sleepGuard->release();
  dependencies_.log->event(
      category, LogEvent::captureFinished,
      {{"length", LogValue::seconds(endAt)}, {"cuts", LogValue::count(std::int64_t(details_.cuts.size()))}});
}

RecordingDetails RecordingSession::finish(RecordingDetails::EndReason reason) {
  return queue_->sync([&] {
    if (!hasEnded()) {
      if (reason == RecordingDetails::EndReason::maximum)
        end({Ending::Kind::finishedAtMaximum, false, std::nullopt}, reason);
      else
        end({Ending::Kind::finished, false, std::nullopt}, RecordingDetails::EndReason::finished);
    }
    return details_;
  });
}

void RecordingSession::discard() {
  queue_->sync([&] {
    if (hasEnded()) return;
    stopWriter();
    for (const auto& lane : lanes_) {
      if (lane->running) lane->running->stop();
      lane->running.reset();
      if (lane->track) {
        lane->track->endZeroRun();
        (void)lane->track->finish();
      }
    }
    if (isStarted_) dependencies_.sleepGuard->release();
    ending_ = Ending{Ending::Kind::discarded, false, std::nullopt};
    // Without "details.json" the folder is no longer a recording: should the owner fail to
    // remove it, the next scan does not bring the discarded recording back.
    (void)base::files::removeItem(folder_ / DetailsStore::fileName);
    dependencies_.log->event(category, LogEvent::captureDiscarded, {{"length", LogValue::seconds(recordingTime())}});
  });
}

}  // namespace tallowmere
