/*
 * Records audio from the sound server into a ring or a push callback, and turns stream and device
 * notices into source events. The shared base opens the server, asks the derived class's plan
 * which device to record, starts a recorder and then the class's own watcher. Notices are put on
 * queue_, where they check the flag of the run they came from, take lock_ for the shared state and
 * call the event handler with the lock released. Stopping clears that flag and drops the watcher
 * before it waits for the recorder.
 */
#include "platform/Capture/PulseAudioSource.hpp"

#include <pulse/def.h>

#include "platform/Capture/AudioDevices.hpp"
#include "platform/Capture/PulseSoundServer.hpp"

namespace tallowmere::platform {

PulseAudioSource::PulseAudioSource(std::string queueLabel, RingAccess ring)
    : ring_(std::move(ring)), queue_(std::move(queueLabel)), running_(std::make_shared<std::atomic<bool>>(false)) {}

PulseAudioSource::~PulseAudioSource() { queue_.shutdown(); }

std::expected<SourceFormat, SourceFailure> PulseAudioSource::start(std::shared_ptr<ChunkRing> ring,
                                                                   EventHandler onEvent) {
  if (!ring || !ring_) return std::unexpected(SourceFailure{-1});
  // The limit and the loss callback are taken from the ring first, because the push callback below
  // moves the pointer away.
  const int limit = ring_.chunkLimit(*ring);
  auto lost = ring_.lossInto ? ring_.lossInto(ring) : nullptr;
  return startPushing(ring_.pushInto(std::move(ring)), limit, std::move(onEvent), std::move(lost));
}

std::expected<SourceFormat, SourceFailure> PulseAudioSource::startPushing(ChunkPush push, int maxFrames,
                                                                          EventHandler onEvent,
                                                                          std::function<void(double)> lost) {
  // Comes before the guard: stop takes lock_ itself, and the mutex is not recursive.
  stop();
  std::lock_guard guard(lock_);
  auto server = PulseSoundServer::open();
  if (!server) return std::unexpected(SourceFailure{server.error()});
  server_ = *server;
  // Runs with lock_ held, so a plan must not call report or kindOfSource, which lock it again.
  auto chosen = plan(server_);
  if (!chosen) {
    server_.reset();
    return std::unexpected(chosen.error());
  }

  // A new flag for each run: after a stop and a restart, a task still queued from the first run
  // holds the old flag, now false, and does nothing.
  auto running = std::make_shared<std::atomic<bool>>(true);
  PulseRecorder::Options options;
  options.device = chosen->device;
  options.pinned = chosen->pinned;
  options.maxFrames = maxFrames;
  options.push = std::move(push);
  options.lost = std::move(lost);
  options.moved = [this, running](std::uint32_t index) {
    queue_.async([this, running, index] {
      if (*running) streamMoved(index);
    });
  };
  options.failed = [this, running](int status) {
    queue_.async([this, running, status] {
      if (*running) report(SourceEvent{SourceEvent::Failed{status}});
    });
  };
  // A notice that arrives while this call runs waits in report for lock_, and so finds the handler
  // and flag set below. If the start fails, running_ is still the previous run's false flag and
  // report drops the notice.
  auto recorder = PulseRecorder::start(std::move(options));
  if (!recorder) {
    server_.reset();
    return std::unexpected(SourceFailure{recorder.error()});
  }
  recorder_ = std::move(*recorder);
  onEvent_ = std::move(onEvent);
  running_ = running;
  // Comes last because the watchers use server_ and copy running_; run earlier, they would capture
  // the previous run's false flag and ignore their events.
  beginWatching();
  return SourceFormat{recorder_->sampleRate(), chosen->kind};
}

void PulseAudioSource::stop() {
  std::unique_ptr<PulseRecorder> recorder;
  std::shared_ptr<SoundServer> server;
  {
    // The recorder is moved out here and destroyed after the lock is released, so queue tasks that
    // need lock_ are not held up during the wait. The local server pointer keeps its reference
    // until the recorder is gone. A second call finds nothing left to stop.
    std::lock_guard guard(lock_);
    *running_ = false;
    endWatching();
    recorder = std::move(recorder_);
    server = std::move(server_);
    onEvent_ = nullptr;
  }
  recorder.reset();  // waits for the stream's thread: no chunk is pushed after this
}

void PulseAudioSource::report(const SourceEvent& event) {
  EventHandler handler;
  {
    std::lock_guard guard(lock_);
    if (!*running_) return;
    // Copied so that the handler runs without lock_ and may itself call stop.
    handler = onEvent_;
  }
  if (handler) handler(event);
}

AudioDeviceKind PulseAudioSource::kindOfSource(std::uint32_t index) {
  std::shared_ptr<SoundServer> server;
  {
    std::lock_guard guard(lock_);
    // Holding its own reference lets the lookup run without the lock, even if stop clears server_
    // meanwhile.
    server = server_;
  }
  if (!server) return AudioDeviceKind::none;
  for (const auto& source : server->sources())
    if (source.index == index) return AudioDevices::kind(source);
  return AudioDeviceKind::none;
}

// Microphone

MicrophoneSource::MicrophoneSource(RingAccess ring) : PulseAudioSource("app.tallowmere.microphone", std::move(ring)) {}

// Stops here and not in the base destructor, where the virtual endWatching would no longer reach
// this class and watcher_ would already be destroyed.
MicrophoneSource::~MicrophoneSource() { stop(); }

std::expected<PulseAudioSource::Plan, SourceFailure> MicrophoneSource::plan(
    const std::shared_ptr<SoundServer>& server) {
  AudioDevices devices(server);
  if (!devices.defaultInput()) return std::unexpected(SourceFailure{PA_ERR_NOENTITY});
  return Plan{std::nullopt, false, devices.defaultInputKind()};
}

void MicrophoneSource::beginWatching() {
  auto running = running_;
  watcher_ = std::make_unique<InputDeviceWatcher>(server_, [this, running](const SourceEvent& event) {
    queue_.async([this, running, event] {
      if (*running) inputEvent(event);
    });
  });
}

void MicrophoneSource::endWatching() { watcher_.reset(); }

// Passes the watcher's report on, and keeps the stream on the default input when the server did
// not move it there by itself (older servers leave streams where they are).
void MicrophoneSource::inputEvent(const SourceEvent& event) {
  // Reported before the guard, since report takes lock_; the handler may have stopped the source,
  // hence the fresh checks below.
  report(event);
  const auto* route = std::get_if<SourceEvent::InputRouteChanged>(&event.value);
  if (!route || !std::holds_alternative<InputRouteChange::Device>(route->change.value)) return;
  std::lock_guard guard(lock_);
  if (!*running_ || !recorder_ || !server_) return;
  auto input = server_->defaultSourceName();
  if (input && *input != recorder_->sourceName()) recorder_->moveTo(*input);
}

void MicrophoneSource::streamMoved(std::uint32_t sourceIndex) {
  report(SourceEvent{SourceEvent::EngineConfigurationChanged{}});
  report(SourceEvent{SourceEvent::DeviceChanged{kindOfSource(sourceIndex)}});
}

// Built-in microphone

BuiltInMicrophoneSource::BuiltInMicrophoneSource(RingAccess ring)
    : PulseAudioSource("app.tallowmere.built-in-microphone", std::move(ring)) {}

BuiltInMicrophoneSource::~BuiltInMicrophoneSource() { stop(); }

std::expected<PulseAudioSource::Plan, SourceFailure> BuiltInMicrophoneSource::plan(
    const std::shared_ptr<SoundServer>& server) {
  auto device = AudioDevices(server).builtInInput();
  if (!device) return std::unexpected(SourceFailure{PA_ERR_NOENTITY});
  return Plan{device->name, true, AudioDeviceKind::builtIn};
}

// System audio

SystemAudioSource::SystemAudioSource(RingAccess ring)
    : PulseAudioSource("app.tallowmere.system-audio", std::move(ring)) {}

SystemAudioSource::~SystemAudioSource() { stop(); }

std::expected<PulseAudioSource::Plan, SourceFailure> SystemAudioSource::plan(
    const std::shared_ptr<SoundServer>& server) {
  auto output = AudioDevices(server).defaultOutput();
  if (!output || output->monitorSourceName.empty()) return std::unexpected(SourceFailure{PA_ERR_NOENTITY});
  // Remembered so that defaultsChanged can tell a new output from a notice that leaves the output
  // as it was.
  sinkName_ = output->name;
  return Plan{output->monitorSourceName, false, AudioDevices::kind(*output)};
}

void SystemAudioSource::beginWatching() {
  auto running = running_;
  subscription_ = server_->subscribe([this, running](const SoundServerChange& change) {
    if (change.kind != SoundServerChange::Kind::defaults) return;
    queue_.async([this, running] {
      if (*running) defaultsChanged();
    });
  });
}

void SystemAudioSource::endWatching() { subscription_.reset(); }

// A new default output: record its monitor from now on and say what kind of output it is.
void SystemAudioSource::defaultsChanged() {
  AudioDeviceKind kind;
  {
    std::lock_guard guard(lock_);
    if (!*running_ || !recorder_ || !server_) return;
    auto output = AudioDevices(server_).defaultOutput();
    if (!output || output->name == sinkName_ || output->monitorSourceName.empty()) return;
    sinkName_ = output->name;
    // When the server has already moved the stream to the new monitor, no move is asked for, but
    // the new kind is still reported.
    if (recorder_->sourceName() != output->monitorSourceName) recorder_->moveTo(output->monitorSourceName);
    kind = AudioDevices::kind(*output);
  }
  report(SourceEvent{SourceEvent::DeviceChanged{kind}});
}

// Nothing to report: defaultsChanged already sends the device event, and a second one would follow
// from its own moveTo.
void SystemAudioSource::streamMoved(std::uint32_t) {}

}  // namespace tallowmere::platform
