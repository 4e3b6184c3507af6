#include "core/Capture/RecordingSession.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>

#include "core/Capture/DiskSpace.hpp"
#include "core/Capture/RecordingSessionLanes.hpp"
#include "core/Capture/RecordingUsageEvents.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Capture/SleepGuard.hpp"
#include "core/Capture/TrackWriter.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Logging/LogEvent.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/LogValue.hpp"

namespace tallowmere {

using marlowgate::LogToken;
using marlowgate::LogValue;
using Cause = RecordingDetails::Silence::Cause;
using CutCause = RecordingDetails::Cut::Cause;

using namespace sessionwords;
using Kind = VideoKind;

namespace {

double chunkEnd(const AudioChunk& chunk) {
  return chunk.sampleRate > 0 ? chunk.hostSeconds + double(chunk.samples.size()) / chunk.sampleRate : chunk.hostSeconds;
}

// Takes out the frames of a chunk recorded before `host`. A sound server hands a new stream audio
// its device recorded a little before the stream opened, in one large chunk: written whole at the
// recording's start (or at the end of a cut), that chunk would push every later one out of place,
// and the track would drop what overlaps (or stretch itself back into step for a minute).
void cutBefore(AudioChunk& chunk, double host) {
  if (!(chunk.sampleRate > 0) || chunk.hostSeconds >= host) return;
  const auto early = std::min<std::size_t>(chunk.samples.size(),
                                           std::size_t(std::llround((host - chunk.hostSeconds) * chunk.sampleRate)));
  chunk.samples.erase(chunk.samples.begin(), chunk.samples.begin() + std::ptrdiff_t(early));
  chunk.hostSeconds += double(early) / chunk.sampleRate;
}

}  // namespace

std::shared_ptr<RecordingSession> RecordingSession::make(base::files::Path folder, Dependencies dependencies) {
  return std::shared_ptr<RecordingSession>(new RecordingSession(std::move(folder), std::move(dependencies)));
}

RecordingSession::RecordingSession(base::files::Path folder, Dependencies dependencies)
    : folder_(std::move(folder)),
      dependencies_(std::move(dependencies)),
      id_(base::UUID::random()),
      queue_(std::make_unique<base::SerialQueue>("app.tallowmere.recording-session")),
      screenSources_(std::make_unique<base::SerialQueue>("app.tallowmere.session-screen")),
      cameraSources_(std::make_unique<base::SerialQueue>("app.tallowmere.session-camera")),
      detailsQueue_(std::make_unique<base::SerialQueue>("app.tallowmere.session-details")),
      detailsFlushes_(std::make_unique<base::SerialQueue>("app.tallowmere.session-details-flush")),
      detailsWrites_(std::make_shared<DetailsWrites>()),
      screen_(std::make_shared<VideoLane>(Kind::screen, false, *screenSources_)),
      camera_(std::make_shared<VideoLane>(Kind::camera, false, *cameraSources_)) {
  const Timestamp now = stamp(dependencies_.clock->wallTime());
  details_.id = id_;
  details_.createdAt = details_.updatedAt = details_.startedAt = now;
  details_.state = RecordingDetails::State::recording;
}

// Posts one drain onto the session's queue for each arrival a ring tells of, from the capture
// thread; it holds the session only weakly, so its last reference never goes on a capture thread
// (which the session's end would then wait for).
struct RecordingSession::ArrivalDoor {
  std::mutex lock;
  base::SerialQueue* queue = nullptr;
  std::weak_ptr<RecordingSession> session;
  std::shared_ptr<std::atomic<int>> queuedWork;

  // Both rings may knock for one drain: a knock while a drain waits to run adds none, since that
  // drain takes what either ring holds. The two streams' threads often knock at the same moment,
  // so the one that comes second leaves without taking the lock (where it would sleep and wake
  // again for nothing).
  std::atomic<bool> posted{false};

  void knock() {
    if (posted.exchange(true, std::memory_order_acq_rel)) return;
    std::lock_guard guard(lock);
    if (!queue) return;
    queue->async([session = session, ticket = queuedTicket(queuedWork)] {
      if (auto self = session.lock()) {
        std::lock_guard held(self->state_);
        self->arrivals_->opened();
        self->drainArrived();
      }
    });
  }
  // On the session's queue, as a drain begins: what arrives from now on knocks again. An exchange,
  // so that the drain sees every chunk pushed before a knock that found it posted.
  void opened() { posted.exchange(false, std::memory_order_acq_rel); }
  void close() {
    std::lock_guard guard(lock);
    queue = nullptr;
  }
};

RecordingSession::~RecordingSession() {
  if (arrivals_) arrivals_->close();
  // The video queues go first: what they still run may hand over to the session's queue.
  std::vector<std::unique_ptr<base::SerialQueue>> queues;
  queues.push_back(std::move(screenSources_));
  queues.push_back(std::move(cameraSources_));
  queues.push_back(std::move(queue_));
  // Last: the session's queue may still hand over details, which are written before it closes.
  queues.push_back(std::move(detailsQueue_));
  queues.push_back(std::move(detailsFlushes_));
  // The last reference may go in work running on one of them (a beat, the start, a video
  // source's start); a queue cannot wait for its own thread, so another thread shuts them down
  // once that work is over.
  const bool onOne = std::any_of(queues.begin(), queues.end(), [](const auto& queue) { return queue->isCurrent(); });
  auto shutDown = [](std::vector<std::unique_ptr<base::SerialQueue>> all) {
    for (auto& queue : all) queue.reset();
  };
  if (onOne) {
    std::thread(shutDown, std::move(queues)).detach();
    return;
  }
  shutDown(std::move(queues));
}

std::shared_ptr<void> RecordingSession::queuedTicket(const std::shared_ptr<std::atomic<int>>& queued) {
  ++*queued;
  return std::shared_ptr<void>(nullptr, [queued](void*) { --*queued; });
}

void RecordingSession::settleVideo() {
  // A start's outcome may ask for a stop, hence the rounds.
  while (videoWork_->load() > 0) {
    screenSources_->sync([] {});
    cameraSources_->sync([] {});
    queue_->sync([] {});
  }
}

Timestamp RecordingSession::stamp(base::Clock::WallTime wall) const {
  if (dependencies_.utcOffset)
    if (auto stamped = Timestamp::at(wall, dependencies_.utcOffset(wall))) return *stamped;
  return Timestamp::inLocalZone(wall);
}

double RecordingSession::recordingTime(double host) const {
  if (!isStarted_) return 0;
  const double until = openCut_ ? std::min(host, openCut_->host) : host;
  return std::max(0.0, until - startHost_ - cutSeconds_);
}

double RecordingSession::recordingTime() const { return recordingTime(dependencies_.clock->hostSeconds()); }

// ---- start ----

void RecordingSession::startAsync(bool microphone, bool systemAudio, bool screen, bool camera,
                                  std::function<void(std::expected<void, StartFailure>)> done) {
  queue_->async([self = shared_from_this(), microphone, systemAudio, screen, camera, done = std::move(done),
                 ticket = queuedTicket(queuedWork_)] {
    auto outcome = [&] {
      std::lock_guard held(self->state_);
      return self->begin(microphone, systemAudio, screen, camera);
    }();
    if (done) done(std::move(outcome));
  });
}

std::expected<void, RecordingSession::StartFailure> RecordingSession::start(bool microphone, bool systemAudio,
                                                                            bool screen, bool camera) {
  return hop([&] { return begin(microphone, systemAudio, screen, camera); });
}

std::expected<void, RecordingSession::StartFailure> RecordingSession::begin(bool microphone, bool systemAudio,
                                                                            bool screen, bool camera) {
  if (isStarted_ || hasEnded() || !lanes_.empty()) return {};
  if (auto made = base::files::makeFolders(folder_); !made) return std::unexpected(StartFailure{made.error(), {}});
  const auto& clock = *dependencies_.clock;
  details_.createdAt = details_.updatedAt = details_.startedAt = stamp(clock.wallTime());
  lanes_ = {std::make_shared<Lane>(Source::microphone, microphone),
            std::make_shared<Lane>(Source::system, systemAudio)};
  // A session that beats on its own writes each chunk as it arrives: a beat's wait would be
  // audio that a crash loses.
  if (dependencies_.writesOnItsOwn) {
    arrivals_ = std::make_shared<ArrivalDoor>();
    arrivals_->queue = queue_.get();
    arrivals_->session = weak_from_this();
    arrivals_->queuedWork = queuedWork_;
    for (const auto& lane : lanes_) lane->ring->onArrival([door = arrivals_] { door->knock(); });
  }
  for (const auto& lane : lanes_)
    if (lane->isOn) details_.sourcesAtStart.push_back(lane->source);
  // The details come first, before any track: a crash at any later moment leaves a recording
  // that the next scan finishes, and one before leaves no recording at all. Nothing records yet,
  // so this one write may take its time here.
  if (auto written = writeDetailsNow(details_); !written) return std::unexpected(StartFailure{{}, written.error()});
  startHost_ = audioFrom_ = clock.hostSeconds();
  lastTick_ = {startHost_, clock.wallTime()};
  lastHousekeeping_ = startHost_;

  for (const auto& lane : lanes_) {
    double rate = defaultTrackRate;
    if (lane->isOn) {
      auto format = startSource(*lane, 0, std::nullopt);
      if (format && format->sampleRate > 0) rate = format->sampleRate;
    }
    const auto name = std::string(toText(lane->source)) + ".caf";
    auto track = TrackWriter::create(lane->source, folder_ / name, rate);
    if (!track) {
      // Nothing must keep recording for a start that failed: the owner drops the session, and
      // what the start made goes, so that no scan finds a recording in the folder.
      stopEverythingStarted();
      for (const auto& made : lanes_)
        if (made->track) (void)base::files::removeItem(folder_ / (std::string(toText(made->source)) + ".caf"));
      (void)base::files::removeItem(folder_ / DetailsStore::fileName);
      return std::unexpected(StartFailure{track.error(), {}});
    }
    (*track)->pendingCause = lane->isOn ? Cause::lateFirstSound : Cause::sourceOff;
    lane->track = std::move(*track);
  }
  isStarted_ = true;
  screen_ = std::make_shared<VideoLane>(Kind::screen, screen, *screenSources_);
  camera_ = std::make_shared<VideoLane>(Kind::camera, camera, *cameraSources_);
  // A granted permission starts the video now, so the first details already hold its record.
  if (screen) checkPermission(*screen_, startHost_, true);
  if (camera) checkPermission(*camera_, startHost_, true);
  dependencies_.sleepGuard->hold();
  writeDetails(true);
  if (dependencies_.writesOnItsOwn) startWriter();
  dependencies_.log->event(category, LogEvent::captureStarted,
                           {{"microphone", LogValue::flag(microphone)},
                            {"system", LogValue::flag(systemAudio)},
                            {"screen", LogValue::flag(screen)},
                            {"camera", LogValue::flag(camera)}});
  dependencies_.record(RecordingUsageEvents::recordingStarted(microphone, systemAudio, screen, camera, id_));
  return {};
}

void RecordingSession::stopEverythingStarted() {
  for (const auto& lane : lanes_) {
    if (lane->running) lane->running->stop();
    lane->running.reset();
    if (lane->track) (void)lane->track->finish();
  }
  cancelVideo(*screen_);
  cancelVideo(*camera_);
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
    if (!self) return;
    std::lock_guard held(self->state_);
    if (self->writerGeneration_ != generation) return;
    self->work();
    if (auto next = weakBeat.lock(); next && self->writerGeneration_ == generation)
      self->queue_->asyncAfter(self->beatInterval(), [next] { (*next)(); });
  };
  queue_->asyncAfter(beatInterval(), [beat] { (*beat)(); });
}

std::chrono::milliseconds RecordingSession::beatInterval() const {
  const bool video = (screen_ && screen_->isOn) || (camera_ && camera_->isOn);
  return std::chrono::milliseconds(std::llround((video ? beatSeconds : audioBeatSeconds) * 1000));
}

void RecordingSession::stopWriter() {
  writerRunning_ = false;
  ++writerGeneration_;
}

void RecordingSession::tick() {
  peek([&] { work(); });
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
  if (lastTick_ && host - lastTick_->first > heldUpSeconds) heldUpUntil_ = host + restartAfterSeconds;
  lastTick_ = {host, wall};
  drain();
  if (hasEnded()) return;
  if (!openCut_) {
    for (auto* lane : {screen_.get(), camera_.get()}) {
      pump(*lane, true);
      checkPermission(*lane, host, false);
    }
    if (hasEnded()) return;
    if (host >= heldUpUntil_) {
      watch(host);
      watchSystemAudio(host);
    }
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
    } else if (free) {
      checkVideoSpace(*free);
    }
    for (auto* lane : {screen_.get(), camera_.get()}) lane->bytes = lane->writer ? lane->writer->bytes() : 0;
    if (!(openCut_ && openCut_->cause == CutCause::pause)) writeDetails(true);
  }
}

void RecordingSession::drainArrived() {
  if (!isStarted_ || hasEnded() || !writerRunning_ || !lastTick_) return;
  // A sleep the system did not report is the beat's to cut before anything after it is written.
  const double host = dependencies_.clock->hostSeconds();
  const double gap = secondsBetween(dependencies_.clock->wallTime(), lastTick_->second) - (host - lastTick_->first);
  if (gap > unseenSleepSeconds) return;
  drain();
}

void RecordingSession::drain() {
  for (const auto& lane : lanes_) {
    lane->ring->awaitArrival();
    if (const auto dropped = lane->ring->takeDropped(); dropped > 0) {
      if (lane->track) lane->track->lostAudio = true;
      dependencies_.log->error(
          category, ErrorCode::captureOverrun,
          {{"source", LogValue::token(token(lane->source))}, {"chunks", LogValue::count(std::int64_t(dropped))}});
    }
    // Audio the sound server itself dropped (its queue ran over while this process stood still,
    // or a hole in its stream): the log says how long it was, and the track pads it as an overrun
    // at the chunk it came before.
    if (const double lost = lane->ring->takeLostSeconds(); lost > 0) {
      dependencies_.log->event(
          category, LogEvent::captureServerDropped,
          {{"source", LogValue::token(token(lane->source))}, {"seconds", LogValue::seconds(lost)}});
    }
    AudioChunk& chunk = lane->popped;
    while (lane->ring->pop(chunk)) {
      // Not sooner: the audio before the loss may come in the same drain, and a gap among it is no
      // overrun.
      if (chunk.lostSecondsBefore > 0 && lane->track) lane->track->lostAudio = true;
      const double end = chunkEnd(chunk);
      if (!lane->isOn || openCut_ || hasEnded() || end <= audioFrom_ || !lane->track) continue;
      cutBefore(chunk, audioFrom_);
      if (chunk.samples.empty()) continue;
      const double t = recordingTime(chunk.hostSeconds);
      if (!lane->firstSoundAt) {
        lane->firstSoundAt = t;
        if (lanes_.front()->firstSoundAt && lanes_.back()->firstSoundAt)
          details_.firstSoundOffset = Seconds(*lanes_.back()->firstSoundAt - *lanes_.front()->firstSoundAt);
      }
      const bool anySound = std::any_of(chunk.samples.begin(), chunk.samples.end(), [](float s) { return s != 0; });
      if ((lane->source == Source::system || lane->lastDeviceIsVirtual() || anySound) && lane->toldStopped)
        lane->track->pendingCause = Cause::sourceStopped;
      auto outcome = lane->track->write(chunk, t);
      if (!outcome) {
        failWriting(outcome.error());
        // During the end's last drain the other lane still gives up what it holds.
        if (hasEnded()) return;
        break;
      }
      if (outcome->kind != TrackWriter::Written::Kind::wrote) {
        dependencies_.log->error(
            category, ErrorCode::captureChunkDropped,
            {{"source", LogValue::token(token(lane->source))},
             {"reason", LogValue::token(outcome->kind == TrackWriter::Written::Kind::behind ? LogToken("behind")
                                                                                            : LogToken("conversion"))},
             {"seconds", LogValue::seconds(end - chunk.hostSeconds)}});
        continue;
      }
      // Late audio partly placed: the part that lay over audio already written is lost.
      if (outcome->droppedSeconds > 0)
        dependencies_.log->error(category, ErrorCode::captureChunkDropped,
                                 {{"source", LogValue::token(token(lane->source))},
                                  {"reason", LogValue::token("behind")},
                                  {"seconds", LogValue::seconds(outcome->droppedSeconds)}});
      lane->quietSince = lane->lastChunkAt = lane->writtenAt = end;
      if (lane->source == Source::system || outcome->heard || lane->lastDeviceIsVirtual()) {
        lane->heardAt = end;
        lane->replacedAt.reset();
        lane->toldStopped = false;
      }
      if (lane->source == Source::microphone) logLevel(*lane, outcome->heard, outcome->peak, end);
      if (lane->source == Source::system && lane->track->hasHeardSound()) {
        toldSystemSilent_ = false;
        if (!dependencies_.hasReceivedSystemAudio()) dependencies_.noteSystemAudioReceived();
      }
    }
  }
  // A silence goes to disk when it is found, not at the next housekeeping: zeros a crash leaves
  // in a track must not pass for heard audio in the recovered record. One write per drain at
  // most, and only when a track's silences changed.
  if (!hasEnded() && silencesUnwritten()) writeDetails();
}

void RecordingSession::watch(double now) {
  for (const auto& lane : lanes_) {
    if (!lane->isOn) continue;
    const bool microphone = lane->source == Source::microphone;
    double since = 0;
    bool due = false;
    if (microphone && lane->running) {
      if (!lane->heardAt) continue;
      since = *lane->heardAt;
      if (lane->routeChangedAt && *lane->routeChangedAt >= since - routeChangeWindow) {
        // Right after a route change, chunks of nothing do not count: it waits for heard sound.
        due = now - since >= restartAfterSeconds;
      } else {
        // Chunks that keep coming hold off a restart; only a source that went quiet is restarted.
        due = lane->writtenAt && now - *lane->writtenAt >= restartAfterSeconds;
      }
    } else {
      if (!lane->failedSince) continue;
      since = *lane->failedSince;
      due = now - since >= restartAfterSeconds;
    }
    const double silence = now - since;
    if (due && now - lane->replacedAt.value_or(-std::numeric_limits<double>::infinity()) >= restartSpacingSeconds) {
      lane->replacedAt = now;
      if (lane->running) lane->running->stop();
      lane->running.reset();
      const auto keptFailed = lane->failedSince;
      const auto keptQuiet = lane->quietSince;
      const auto keptHeard = lane->heardAt;
      const auto keptWritten = lane->writtenAt;
      if (startSource(*lane, recordingTime(), std::nullopt))
        dependencies_.log->event(category, LogEvent::captureSourceRestarted,
                                 {{"source", LogValue::token(token(lane->source))}});
      if (microphone) {
        // A restart is no sound.
        lane->quietSince = keptQuiet;
        lane->heardAt = keptHeard;
        lane->writtenAt = keptWritten;
        dependencies_.log->event(category, LogEvent::captureEngineConfigurationChanged,
                                 {{"replaced", LogValue::flag(true)}, {"at", LogValue::seconds(recordingTime())}});
      }
      // A failure keeps its first time, so the silence counts from it.
      if (!lane->running) lane->failedSince = keptFailed.value_or(since);
      if (lane->track && !lane->track->pendingCause) lane->track->pendingCause = Cause::sourceRestart;
    }
    if (silence >= lostAfterSeconds && !lane->toldStopped) {
      if (microphone && fallBack(*lane, since, silence, now)) continue;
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
  dependencies_.record(RecordingUsageEvents::errorShown(code));
}

// ---- details and the maximum ----

void RecordingSession::checkMaximum() {
  const double t = recordingTime();
  if (!deadline_ && maximumSetting_ && t >= *maximumSetting_ + extendedBy_) {
    deadline_ = t + dependencies_.countdownSeconds;
    details_.maximumSeconds = Seconds(t);
    details_.maximumReachedAt = stamp(dependencies_.clock->wallTime());
    writeDetails();
  }
  if (deadline_ && t >= *deadline_)
    end({Ending::Kind::finishedAtMaximum, true, std::nullopt}, RecordingDetails::EndReason::maximum);
}

void RecordingSession::setMaximum(double seconds) {
  hop([&] {
    maximumSetting_ = seconds;
    if (isStarted_ && !hasEnded() && deadline_ && recordingTime() < seconds + extendedBy_) {
      deadline_.reset();
      details_.maximumReachedAt.reset();
      details_.maximumSeconds.reset();
      writeDetails();
    }
  });
}

void RecordingSession::extend(double seconds) {
  hop([&] {
    if (!isStarted_ || hasEnded() || !(seconds > 0)) return;
    extendedBy_ += seconds;
    deadline_.reset();
    details_.maximumReachedAt.reset();
    details_.maximumSeconds.reset();
    details_.extensions.push_back({Seconds(recordingTime()), Seconds(seconds)});
    writeDetails();
  });
}

RecordingDetails RecordingSession::currentDetails() {
  return peek([&] { return details_; });
}

void RecordingSession::edit(const std::function<void(RecordingDetails&)>& change) {
  hop([&] {
    // A discarded recording has no details file any more, and must not get one back.
    if (!isStarted_ || (ending_ && ending_->kind == Ending::Kind::discarded)) return;
    change(details_);
    writeDetails();
  });
}

double RecordingSession::elapsed() {
  return peekHere([&] { return recordingTime(); });
}

std::map<RecordingSession::Source, double> RecordingSession::trackLengths() {
  return peek([&] {
    std::map<Source, double> lengths;
    for (const auto& lane : lanes_) lengths[lane->source] = lane->track ? lane->track->writtenSeconds() : 0;
    return lengths;
  });
}

RecordingSession::Snapshot RecordingSession::snapshot() {
  auto shot = peekHere([&] {
    Snapshot shot;
    shot.sleptSeconds = sleptSeconds_;
    shot.ending = ending_;
    // The elapsed time stays readable after the end: the owner reports where a recording stopped.
    if (isStarted_) shot.elapsed = recordingTime();
    if (!isStarted_ || hasEnded()) return shot;
    const double t = recordingTime();
    if (deadline_) {
      const double reached = details_.maximumSeconds ? details_.maximumSeconds->value
                             : maximumSetting_       ? *maximumSetting_ + extendedBy_
                                                     : t;
      shot.limit = LimitPrompt{reached, std::max<std::int64_t>(0, std::int64_t(std::ceil(*deadline_ - t)))};
    }
    for (const auto& lane : lanes_)
      if (lane->isOn && lane->fellBackAt) shot.fallbackSources[lane->source] = *lane->fellBackAt;
    if (const Lane* microphone = microphoneLane(); microphone && !microphone->devices.empty())
      shot.microphoneDevice = microphone->devices.back();
    shot.screen = screenState();
    shot.camera = cameraState();
    if (openCut_ && openCut_->cause == CutCause::pause) {
      shot.activity = Snapshot::Activity::paused;
      return shot;
    }
    shot.activity = Snapshot::Activity::recording;
    const double hostNow = dependencies_.clock->hostSeconds();
    for (const auto& lane : lanes_) {
      if (!lane->isOn) continue;
      // A level that no chunk has refreshed lately shows as 0, not as the last one heard.
      const bool fresh = lane->lastChunkAt && hostNow - *lane->lastChunkAt < levelFreshSeconds && lane->track;
      shot.levels[lane->source] = fresh ? lane->track->level() : 0;
      if (lane->toldStopped) shot.stoppedSources.insert(lane->source);
    }
    shot.systemAudioSeemsRefused = toldSystemSilent_;
    return shot;
  });
  // Whoever sees the end finds its last details on disk: an ended recording writes no more, so
  // this waits at most for that last write.
  if (shot.ending) settleDetails();
  return shot;
}

}  // namespace tallowmere
