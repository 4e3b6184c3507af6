#include "platform/Capture/PulseRecorder.hpp"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "base/MonotonicSeconds.hpp"
#include "platform/Capture/PulseConnection.hpp"
#include "platform/Capture/ReadHold.hpp"
#include "platform/Capture/StreamClock.hpp"

namespace tallowmere::platform {
namespace {

struct DeviceSpec {
  pa_threaded_mainloop* loop = nullptr;
  bool done = false;
  bool found = false;
  pa_sample_spec format{};
  pa_channel_map map{};
};

void deviceSpec(pa_context*, const pa_source_info* info, int eol, void* data) {
  auto* answer = static_cast<DeviceSpec*>(data);
  if (eol == 0 && info) {
    answer->found = true;
    answer->format = info->sample_spec;
    answer->map = info->channel_map;
    return;
  }
  answer->done = true;
  pa_threaded_mainloop_signal(answer->loop, 0);
}

}  // namespace

// Lives on the connection's thread while the stream runs.
struct PulseRecorder::Stream {
  PulseRecorder::Options options;
  pa_threaded_mainloop* loop = nullptr;
  pa_stream* stream = nullptr;
  double sampleRate = 0;
  std::vector<float> scratch;
  bool sawReady = false;
  std::optional<StreamClock> clock;
  // Frames the server handed over (holes included): its own count of the stream, which the clock's
  // position leaves once it skips frames the server dropped.
  std::int64_t received = 0;
  // The question to the server after a stall, while it is under way.
  pa_operation* askingServer = nullptr;

  static void stateChanged(pa_stream* stream, void* data) {
    auto* self = static_cast<Stream*>(data);
    const auto state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) self->sawReady = true;
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
      const int error = pa_context_errno(pa_stream_get_context(stream));
      if (self->sawReady && self->options.failed) self->options.failed(error > 0 ? error : -1);
    }
    pa_threaded_mainloop_signal(self->loop, 0);
  }

  static void moved(pa_stream* stream, void* data) {
    auto* self = static_cast<Stream*>(data);
    // Another device, another clock and latency: the position is tied to host time afresh.
    self->flush();
    self->clock->restart();
    if (self->options.moved) self->options.moved(pa_stream_get_device_index(stream));
  }

  // The first frame of the fragment at the head of the queue was recorded no later than `now` less
  // the length of the audio still waiting to be read, this fragment included.
  static double measuredStart(pa_stream* stream, double now) {
    const auto waiting = pa_bytes_to_usec(pa_stream_readable_size(stream), pa_stream_get_sample_spec(stream));
    return now - double(waiting) / 1e6;
  }

  void lost(std::int64_t frames) const {
    if (options.lost && frames > 0) options.lost(double(frames) / sampleRate);
  }

  // Until the tie has settled its time may still come down by a server block; audio pushed by
  // then would reach the track too late, and the track would take seconds to shrink back into
  // step. So the first quarter second of a tie is held and pushed at once when it has settled
  // (or when the stream stops).
  std::vector<float> held;
  std::int64_t heldFrom = 0;

  // Pushes what is held by the tie as it is.
  void flush() {
    if (held.empty()) return;
    pushMono(held, 1, clock->timeOf(heldFrom), sampleRate, scratch, options.push);
    held.clear();
  }

  // After a stall the server may have dropped audio once its queue was full, and the clock can
  // tell how much only once the reads have caught up: what is read meanwhile is held too, so that
  // the audio after the loss goes where it was recorded rather than straight after the backlog.
  // At most this much, beyond which it is pushed as the tie has it.
  std::size_t mostHeld = 0;

  void push(std::span<const float> samples, std::int64_t position) {
    if (!clock->settled() || (clock->mayHaveLost() && held.size() < mostHeld)) {
      if (held.empty()) heldFrom = position;
      held.insert(held.end(), samples.begin(), samples.end());
      return;
    }
    flush();
    pushMono(samples, 1, clock->timeOf(position), sampleRate, scratch, options.push);
  }

  // The frames the server lost lie at `timed.lostAt`: what is held before it keeps its time, what
  // follows goes past the loss, and the track pads the loss between them.
  void placeAroundLoss(const StreamClock::Timed& timed) {
    const auto split = std::size_t(std::clamp<std::int64_t>(timed.lostAt - heldFrom, 0, std::int64_t(held.size())));
    const std::span<const float> all(held);
    if (split > 0) pushMono(all.first(split), 1, clock->timeOf(heldFrom), sampleRate, scratch, options.push);
    lost(timed.lostFrames);
    if (split < held.size())
      pushMono(all.subspan(split), 1, clock->timeOf(heldFrom + std::int64_t(split) + timed.lostFrames), sampleRate,
               scratch, options.push);
    held.clear();
  }

  // Asks the server how far it had taken audio in, as the reader goes on after a stall that may
  // have lost some (`StreamClock::serverKeptUntil`).
  void askWhereTheServerStopped(pa_stream* stream) {
    dropQuestion();
    askingServer = pa_stream_update_timing_info(stream, serverAnswered, this);
  }
  bool questionUnderWay() const { return askingServer && pa_operation_get_state(askingServer) == PA_OPERATION_RUNNING; }

  // The server's queue stays full, its end where the loss begins, until this side reads: only
  // then does the server send, make room and take a block in again. A question asked at the first
  // read races that block, so a watch that no read for a while has pushed back asks it instead:
  // the loop runs its expired timers before it reads, and the watch holds the reading back until
  // the question has gone out (`ReadHold`). The server reads the question before it can make
  // room, so the answer is the exact end of what it kept.
  pa_time_event* stallWatch = nullptr;
  bool stallWatchArmed = false;
  pa_usec_t stallWatchMicroseconds = 0;
  pa_usec_t lastReadAt = 0;  // pa_rtclock_now() of the latest read
  ReadHold* readHold = nullptr;
  // Ends the hold; the question is written at the loop's next turn, long before.
  static constexpr pa_usec_t heldReadMicroseconds = 20'000;
  pa_time_event* holdEnd = nullptr;
  // A read only notes its time: re-arming the timer at every read would wake the loop once more
  // for each fragment (a restarted timer writes to the loop's wake-up pipe). The watch, when it
  // comes due, looks at the latest read and waits on from there if reads came since.
  void watchForStall(pa_context* context) {
    lastReadAt = pa_rtclock_now();
    if (!stallWatchArmed) armStallWatch(context, lastReadAt + stallWatchMicroseconds);
  }
  void armStallWatch(pa_context* context, pa_usec_t due) {
    stallWatchArmed = true;
    if (stallWatch)
      pa_context_rttime_restart(context, stallWatch, due);
    else
      stallWatch = pa_context_rttime_new(context, due, stallWatchFired, this);
    if (!stallWatch) stallWatchArmed = false;
  }
  static void stallWatchFired(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
    auto* self = static_cast<Stream*>(data);
    self->stallWatchArmed = false;
    const pa_usec_t due = self->lastReadAt + self->stallWatchMicroseconds;
    if (pa_rtclock_now() < due) {
      self->armStallWatch(pa_stream_get_context(self->stream), due);
      return;
    }
    if (self->readHold && !self->holdEnd) {
      self->readHold->hold();
      self->holdEnd = pa_context_rttime_new(pa_stream_get_context(self->stream),
                                            pa_rtclock_now() + heldReadMicroseconds, holdEnded, self);
      if (!self->holdEnd) self->readHold->release();
    }
    self->askWhereTheServerStopped(self->stream);
  }
  static void holdEnded(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
    static_cast<Stream*>(data)->endHold();
  }
  void endHold() {
    if (readHold) readHold->release();
    if (!holdEnd) return;
    pa_threaded_mainloop_get_api(loop)->time_free(holdEnd);
    holdEnd = nullptr;
  }
  void stopWatching() {
    endHold();
    stallWatchArmed = false;
    if (!stallWatch) return;
    pa_threaded_mainloop_get_api(loop)->time_free(stallWatch);
    stallWatch = nullptr;
  }
  static void serverAnswered(pa_stream* stream, int success, void* data) {
    auto* self = static_cast<Stream*>(data);
    const pa_timing_info* info = success ? pa_stream_get_timing_info(stream) : nullptr;
    if (!info || info->write_index_corrupt || info->write_index < 0) return;
    const auto frameBytes = std::int64_t(pa_frame_size(pa_stream_get_sample_spec(stream)));
    const std::int64_t taken = info->write_index / frameBytes;
    self->clock->serverKeptUntil(taken + self->clock->position() - self->received);
  }
  void dropQuestion() {
    if (!askingServer) return;
    if (pa_operation_get_state(askingServer) == PA_OPERATION_RUNNING) pa_operation_cancel(askingServer);
    pa_operation_unref(askingServer);
    askingServer = nullptr;
  }

  // Reads every fragment the server has ready; runs on the connection's thread. Each is timed by
  // its position in the stream, however late it is read.
  static void readable(pa_stream* stream, size_t, void* data) {
    auto* self = static_cast<Stream*>(data);
    self->watchForStall(pa_stream_get_context(stream));
    for (;;) {
      const void* bytes = nullptr;
      size_t size = 0;
      if (pa_stream_peek(stream, &bytes, &size) < 0 || size == 0) return;
      const auto frames = std::int64_t(size / sizeof(float));
      if (bytes) {
        const std::span<const float> samples(static_cast<const float*>(bytes), std::size_t(frames));
        const bool caughtUp = pa_stream_readable_size(stream) <= size;
        const double now = base::monotonicSeconds();
        // After a stall the server takes audio in again once this read has made room, in blocks
        // of about a fragment: the first it takes began up to a fragment before the read.
        const double resumed = now - double(fragmentMicroseconds) / 2e6;
        const bool stalledBefore = self->clock->mayHaveLost();
        const auto timed = self->clock->next(measuredStart(stream, now), caughtUp, resumed);
        // The watch asked already unless the loop read before it ran its timers.
        if (!stalledBefore && self->clock->mayHaveLost() && !self->questionUnderWay())
          self->askWhereTheServerStopped(stream);
        if (timed.lostFrames > 0) self->placeAroundLoss(timed);
        const std::int64_t position = self->clock->position();
        self->clock->advance(frames);
        self->push(samples, position);
      } else {
        // A hole: frames the server did not deliver. Their place stays empty in the track.
        self->clock->skip(frames);
        self->lost(frames);
      }
      self->received += frames;
      pa_stream_drop(stream);
    }
  }
};

std::expected<std::unique_ptr<PulseRecorder>, int> PulseRecorder::start(Options options) {
  auto connection = PulseConnection::open("Tallowmere recorder", true);
  if (!connection) return std::unexpected(connection.error());
  std::unique_ptr<PulseRecorder> recorder(new PulseRecorder());
  recorder->connection_ = std::move(*connection);
  PulseConnection& link = *recorder->connection_;
  PulseConnection::Lock lock(link);

  // Record at the device's own rate and channel layout, so that the server converts nothing.
  DeviceSpec device;
  device.loop = link.loop();
  const std::string deviceName = options.device.value_or("@DEFAULT_SOURCE@");
  pa_operation* query = pa_context_get_source_info_by_name(link.context(), deviceName.c_str(), deviceSpec, &device);
  if (!query) return std::unexpected(pa_context_errno(link.context()));
  const double deadline = PulseConnection::deadlineFromNow();
  while (!device.done)
    if (!link.waitUntil(deadline)) {
      pa_operation_cancel(query);
      pa_operation_unref(query);
      return std::unexpected(PA_ERR_TIMEOUT);
    }
  pa_operation_unref(query);
  if (!device.found) return std::unexpected(PA_ERR_NOENTITY);

  auto stream = std::make_unique<Stream>();
  stream->options = std::move(options);
  stream->loop = link.loop();
  stream->readHold = link.readHold();
  stream->sampleRate = device.format.rate;
  stream->scratch.assign(std::size_t(std::max(1, stream->options.maxFrames)), 0.0f);
  stream->held.reserve(std::size_t(std::ceil(device.format.rate * 2 * StreamClock::tieSeconds)));
  const double keptAsked = stream->options.keptSeconds;

  // Mono at the device's own rate: the server mixes the channels down (their mean), and a queue
  // of the largest size a server grants holds twice the seconds of a stereo one.
  pa_sample_spec wanted{PA_SAMPLE_FLOAT32NE, device.format.rate, 1};
  pa_channel_map mono;
  pa_channel_map_init_mono(&mono);
  stream->stream = pa_stream_new(link.context(), "Tallowmere recording", &wanted, &mono);
  if (!stream->stream) return std::unexpected(pa_context_errno(link.context()));
  pa_stream_set_state_callback(stream->stream, Stream::stateChanged, stream.get());
  pa_stream_set_read_callback(stream->stream, Stream::readable, stream.get());
  pa_stream_set_moved_callback(stream->stream, Stream::moved, stream.get());

  // The session writes each fragment as it arrives, so a fragment is what a crash may lose at
  // most; smaller ones would wake this process more often than the audio is worth (every wake-up
  // costs more than the audio it brings). Chunk times come from the stream's position, so the
  // fragment's size does not change them. The server keeps what
  // this process has not read yet, up to `maxlength`: asked for `keptSeconds`, granted as much as
  // the server allows (PulseAudio and PipeWire grant 4 MiB, about 21 s at 48 kHz).
  pa_buffer_attr buffer{};
  const double kept = std::ceil(keptAsked * double(pa_bytes_per_second(&wanted)));
  buffer.maxlength = std::uint32_t(std::min(kept, 1e9));
  buffer.fragsize = std::uint32_t(pa_usec_to_bytes(fragmentMicroseconds, &wanted));
  // Chunk times come from the stream's position (StreamClock), so the stream's timing updates,
  // which cost the server a request every 100 ms, are not asked for.
  auto flags = PA_STREAM_ADJUST_LATENCY;
  if (stream->options.pinned) flags = pa_stream_flags_t(flags | PA_STREAM_DONT_MOVE);
  const char* target = stream->options.device ? stream->options.device->c_str() : nullptr;
  auto fail = [&](int error) {
    pa_stream_set_state_callback(stream->stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream->stream, nullptr, nullptr);
    pa_stream_set_moved_callback(stream->stream, nullptr, nullptr);
    stream->stopWatching();
    pa_stream_disconnect(stream->stream);
    pa_stream_unref(stream->stream);
    return std::unexpected(error > 0 ? error : -1);
  };
  if (pa_stream_connect_record(stream->stream, target, &buffer, flags) < 0)
    return fail(pa_context_errno(link.context()));
  const double ready = PulseConnection::deadlineFromNow();
  for (;;) {
    const auto state = pa_stream_get_state(stream->stream);
    if (state == PA_STREAM_READY) break;
    if (!PA_STREAM_IS_GOOD(state)) return fail(pa_context_errno(link.context()));
    if (!link.waitUntil(ready)) return fail(PA_ERR_TIMEOUT);
  }
  recorder->sampleRate_ = stream->sampleRate;
  if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream->stream))
    recorder->keptSecondsGranted_ = double(granted->maxlength) / double(pa_bytes_per_second(&wanted));
  // No callback runs before the lock is let go, so the clock is in place before the first read.
  const double keptGranted = recorder->keptSecondsGranted_ > 0 ? recorder->keptSecondsGranted_ : 10.0;
  stream->clock.emplace(device.format.rate, keptGranted);
  // What the server kept, what the socket held besides, and the seconds the reads take to catch up.
  stream->mostHeld = std::size_t(std::ceil((keptGranted + heldBeyondKeptSeconds) * device.format.rate));
  // Well short of the stall after which the clock looks for a loss, so that the watch has always
  // asked by then.
  stream->stallWatchMicroseconds = pa_usec_t(keptGranted / 4 * 1e6);
  recorder->stream_ = std::move(stream);
  return recorder;
}

PulseRecorder::~PulseRecorder() {
  if (stream_ && connection_) {
    PulseConnection::Lock lock(*connection_);
    pa_stream_set_state_callback(stream_->stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream_->stream, nullptr, nullptr);
    pa_stream_set_moved_callback(stream_->stream, nullptr, nullptr);
    stream_->dropQuestion();
    stream_->stopWatching();
    // No callback runs while the lock is held, so this thread is the ring's one producer now.
    stream_->flush();
    pa_stream_disconnect(stream_->stream);
    pa_stream_unref(stream_->stream);
  }
  connection_.reset();  // stops the thread before the stream's state goes away
  stream_.reset();
}

std::string PulseRecorder::sourceName() const {
  PulseConnection::Lock lock(*connection_);
  const char* name = pa_stream_get_device_name(stream_->stream);
  return name ? name : "";
}

namespace {
struct MoveAnswer {
  pa_threaded_mainloop* loop = nullptr;
  bool done = false;
  bool success = false;
};
void moveDone(pa_context*, int success, void* data) {
  auto* answer = static_cast<MoveAnswer*>(data);
  answer->success = success != 0;
  answer->done = true;
  pa_threaded_mainloop_signal(answer->loop, 0);
}
}  // namespace

bool PulseRecorder::moveTo(const std::string& sourceName) {
  if (connection_->isOnLoopThread()) return false;
  PulseConnection::Lock lock(*connection_);
  MoveAnswer answer;
  answer.loop = connection_->loop();
  pa_operation* operation = pa_context_move_source_output_by_name(
      connection_->context(), pa_stream_get_index(stream_->stream), sourceName.c_str(), moveDone, &answer);
  if (!operation) return false;
  const double deadline = PulseConnection::deadlineFromNow();
  while (!answer.done)
    if (!connection_->waitUntil(deadline)) {
      pa_operation_cancel(operation);
      break;
    }
  pa_operation_unref(operation);
  return answer.success;
}

}  // namespace tallowmere::platform
