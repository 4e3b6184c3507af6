/*
 * Plays audio through a PulseAudio stream that pulls its samples from the caller's `Render`.
 * `start` opens or reuses the connection, creates a stream and waits until it is ready; from then
 * on the server's write requests drive `writable`, and `pause` takes the stream down. The sink's
 * methods take `mutex_` first and the connection's lock second. Callbacks already hold the second
 * lock, so a `Render` or `Broken` that called back into the sink would reverse that order.
 */
#include "platform/Playback/PulseAudioSink.hpp"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <vector>

#include "platform/Capture/PulseConnection.hpp"

namespace tallowmere::platform {

// One run's stream; its callbacks run on the connection's thread, with the loop's lock held.
struct PulseAudioSink::Stream {
  pa_threaded_mainloop* loop = nullptr;
  pa_stream* stream = nullptr;
  Render render;
  Broken broken;
  std::int64_t written = 0;  // frames handed to the server in this run
  // Separates a run that broke from one that never started: the latter is reported by `start`'s
  // result, not through `broken`.
  bool sawReady = false;

  // Frames written less those the server reports still on their way to the speaker.
  std::int64_t heard() const {
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream, &latency, &negative) < 0) return 0;  // no timing yet
    // With 9600 frames written and a latency of 100,000 µs, 4800 frames are still waiting and 4800
    // were heard. The clamp below covers a latency longer than what was written, as can happen
    // early in a run.
    const auto waiting = negative ? 0 : std::int64_t(latency * rate / 1'000'000);
    return std::clamp<std::int64_t>(written - waiting, 0, written);
  }

  static void stateChanged(pa_stream* stream, void* data) {
    auto* self = static_cast<Stream*>(data);
    const auto state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) self->sawReady = true;
    if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && self->sawReady && self->broken) {
      // Moved out and cleared before the call, so a second state change cannot report the break
      // again and the run already counts as stopped when `broken` executes.
      auto broken = std::move(self->broken);
      self->broken = nullptr;
      self->render = nullptr;
      broken();
    }
    // Wakes `start`, which waits for the stream's state to change.
    pa_threaded_mainloop_signal(self->loop, 0);
  }

  static void writable(pa_stream* stream, size_t bytes, void* data) {
    auto* self = static_cast<Stream*>(data);
    // The server may offer a smaller buffer than asked for, so the request is filled in several
    // rounds.
    while (bytes >= sizeof(float)) {
      void* buffer = nullptr;
      size_t size = bytes;
      if (pa_stream_begin_write(stream, &buffer, &size) < 0 || !buffer) return;
      // Cuts the size down to whole samples: 4098 bytes become 4096, which is 1024 floats.
      size = std::min(size, bytes) / sizeof(float) * sizeof(float);
      std::span<float> frames(static_cast<float*>(buffer), size / sizeof(float));
      // Frames the render leaves untouched play as silence rather than as old memory.
      std::fill(frames.begin(), frames.end(), 0.0f);
      if (self->render) self->render(frames, self->heard());
      if (pa_stream_write(stream, buffer, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
      // Counted only after the write, so the position given to `render` does not include the
      // buffer being filled.
      self->written += std::int64_t(frames.size());
      bytes -= size;
    }
  }

  // The caller must hold the connection's lock. The callbacks are removed before the disconnect,
  // so an intended end is not reported as a break.
  void detach() {
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
  }
};

PulseAudioSink::PulseAudioSink() = default;

PulseAudioSink::~PulseAudioSink() {
  // `pause` locks `mutex_` itself, so it has to run before the guard below; the mutex is not
  // recursive.
  pause();
  std::lock_guard guard(mutex_);
  connection_.reset();
}

std::expected<void, AudioSink::Failure> PulseAudioSink::start(Render render, Broken broken) {
  std::lock_guard guard(mutex_);
  // A break leaves `stream_` in place, so the old stream is detached here, while its connection
  // still exists.
  if (stream_) {
    PulseConnection::Lock lock(*connection_);
    stream_->detach();  // a run that broke; one that runs is never started again
  }
  stream_.reset();
  if (!connection_ || !connection_->isReady()) {
    connection_.reset();
    auto connection = PulseConnection::open("Tallowmere playback");
    if (!connection) return std::unexpected(Failure::unavailable);
    connection_ = std::move(*connection);
  }
  PulseConnection& link = *connection_;
  PulseConnection::Lock lock(link);
  auto stream = std::make_unique<Stream>();
  stream->loop = link.loop();
  stream->render = std::move(render);
  stream->broken = std::move(broken);
  const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, rate, 1};
  stream->stream = pa_stream_new(link.context(), "Tallowmere playback", &format, nullptr);
  if (!stream->stream) return std::unexpected(Failure::unavailable);
  pa_stream_set_state_callback(stream->stream, Stream::stateChanged, stream.get());
  pa_stream_set_write_callback(stream->stream, Stream::writable, stream.get());
  pa_buffer_attr buffer{};
  buffer.maxlength = std::uint32_t(-1);
  // 100 ms at 48,000 frames of 4 bytes a second is 19,200 bytes, or 4800 frames. The fields set to
  // -1 leave the choice to the server.
  buffer.tlength = std::uint32_t(pa_usec_to_bytes(bufferMilliseconds * 1000, &format));
  buffer.prebuf = std::uint32_t(-1);
  buffer.minreq = std::uint32_t(-1);
  buffer.fragsize = std::uint32_t(-1);
  // The two timing flags keep the latency that `heard` reads up to date between the server's
  // reports.
  const auto flags =
      pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
  if (pa_stream_connect_playback(stream->stream, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
    stream->detach();
    return std::unexpected(Failure::unavailable);
  }
  // One deadline covers the whole wait, so repeated state changes do not extend it.
  const double deadline = PulseConnection::deadlineFromNow();
  for (;;) {
    const auto state = pa_stream_get_state(stream->stream);
    if (state == PA_STREAM_READY) break;
    if (!PA_STREAM_IS_GOOD(state) || !link.waitUntil(deadline)) {
      stream->detach();
      return std::unexpected(Failure::unavailable);
    }
  }
  // Stored only once ready, so a failed start leaves no run behind. Moving the pointer keeps the
  // object's address, which the callbacks were given.
  stream_ = std::move(stream);
  return {};
}

void PulseAudioSink::pause() {
  std::lock_guard guard(mutex_);
  if (!stream_) return;
  {
    PulseConnection::Lock lock(*connection_);
    stream_->detach();  // no callback of the run runs after this
  }
  stream_.reset();
}

bool PulseAudioSink::isRunning() const {
  std::lock_guard guard(mutex_);
  if (!stream_) return false;
  PulseConnection::Lock lock(*connection_);
  return stream_->render != nullptr;  // a broken run has let go of its render
}

std::int64_t PulseAudioSink::heardFrames() const {
  std::lock_guard guard(mutex_);
  if (!stream_) return 0;
  PulseConnection::Lock lock(*connection_);
  // After a break the position reads 0, as it does without a run.
  return stream_->render ? stream_->heard() : 0;
}

}  // namespace tallowmere::platform
