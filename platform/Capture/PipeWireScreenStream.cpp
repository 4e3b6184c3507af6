/*
 * Connects to a PipeWire node and turns its buffers into blue-first pictures for a handler. `open`
 * starts a thread loop, then sets up core, registry and stream under the loop's lock; from there
 * the callbacks drive everything. `formatChanged` records the size, without which `hand` passes
 * nothing on, and `process` delivers each buffer. Three signs of an ending (core error, node
 * removal, stream state) meet in `end`, which reports once. Waiting callers sleep on the loop and
 * are woken by its signals.
 */
#include "platform/Capture/PipeWireScreenStream.hpp"
#include "base/MonotonicSeconds.hpp"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>
#include <vector>

// PipeWire's headers are C with compound literals and designated initialisers in macros.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#pragma GCC diagnostic pop

namespace tallowmere::platform {
namespace {

// Any number of streams may be opened from different threads; `call_once` makes later callers wait
// until the first initialisation is done.
void initialiseOnce() {
  static std::once_flag once;
  std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// The picture formats taken: 32-bit pixels in either channel order, with or without alpha.
const spa_pod* enumFormat(spa_pod_builder& builder) {
  // In a SPA choice the first value is the preferred one, which is why BGRx stands twice among the
  // five formats. The slowest rate, 0/1, admits producers that send pictures at a variable rate.
  spa_rectangle defaultSize{1920, 1080}, smallest{1, 1}, largest{16384, 16384};
  spa_fraction defaultRate{30, 1}, slowest{0, 1}, fastest{1000, 1};
  return static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
      SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
      SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                             SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
      SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &smallest, &largest),
      SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &slowest, &fastest)));
}

// Buffers in plain or shared memory, which the stream maps for us.
const spa_pod* bufferTypes(spa_pod_builder& builder) {
  return static_cast<const spa_pod*>(
      spa_pod_builder_add_object(&builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
                                 SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
}

}  // namespace

// Everything below is touched only with the thread loop's lock held (PipeWire calls the stream's
// callbacks with it held).
struct PipeWireScreenStream::Stream {
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_stream* stream = nullptr;
  pw_registry* registry = nullptr;
  spa_hook streamListener{};
  spa_hook coreListener{};
  spa_hook registryListener{};
  pw_stream_events streamEvents{};
  pw_core_events coreEvents{};
  pw_registry_events registryEvents{};
  std::uint32_t node = SPA_ID_INVALID;

  PictureHandler onPicture;
  EndHandler onEnded;
  std::optional<Size> size;
  // Set when the agreed format has red in the first byte, so that `hand` swaps the channels.
  bool redFirst = false;
  bool stopped = false;
  // Kept between pictures so that its memory is used again; it holds the latest swapped picture
  // until the next one overwrites it.
  std::vector<std::uint8_t> swapped;

  // The loop is stopped first, which joins its thread, so no callback can run during the rest. The
  // lock must not be held here, or the join could wait forever. Objects then go before what they
  // were made from, and the null tests cover an `open` that gave up halfway.
  ~Stream() {
    if (loop) pw_thread_loop_stop(loop);
    if (stream) pw_stream_destroy(stream);
    if (registry) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
    if (core) pw_core_disconnect(core);
    if (context) pw_context_destroy(context);
    if (loop) pw_thread_loop_destroy(loop);
  }

  // The handler is moved into a local before the call, so it is gone from the stream and cannot
  // run twice, whichever sign of the ending comes next.
  void end(int status) {
    if (stopped) return;
    stopped = true;
    auto handler = std::exchange(onEnded, nullptr);
    onPicture = nullptr;
    if (handler) handler(status);
  }

  void formatChanged(std::uint32_t id, const spa_pod* param) {
    // A null parameter means the format was withdrawn; the last known size then stays in place.
    if (!param || id != SPA_PARAM_Format) return;
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(param, &info) < 0) return;
    size = Size{int(info.size.width), int(info.size.height)};
    redFirst = info.format == SPA_VIDEO_FORMAT_RGBx || info.format == SPA_VIDEO_FORMAT_RGBA;
    // The parameters are built in this stack buffer, which has to last only until
    // `pw_stream_update_params` returns.
    std::uint8_t buffer[256];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod* params[] = {bufferTypes(builder)};
    pw_stream_update_params(stream, params, 1);
    // Wakes `negotiatedSize`, which waits for `size`.
    pw_thread_loop_signal(loop, false);
  }

  void process() {
    pw_buffer* buffer = pw_stream_dequeue_buffer(stream);
    if (!buffer) return;
    // `hand` may skip a picture, but the buffer is queued again in either case; kept buffers would
    // leave the producer with none to fill.
    hand(*buffer->buffer);
    pw_stream_queue_buffer(stream, buffer);
  }

  void hand(const spa_buffer& buffer) {
    if (stopped || !onPicture || !size || buffer.n_datas < 1) return;
    const spa_data& data = buffer.datas[0];
    // A buffer without a picture (only the pointer moved) or one the producer marked as damaged.
    if (!data.data || !data.chunk || data.chunk->size == 0 || (data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)) return;
    // A stride that is zero or negative is read as tightly packed rows: 1920 pixels make 7680
    // bytes.
    const int rowBytes = data.chunk->stride > 0 ? data.chunk->stride : size->width * 4;
    // The whole picture has to lie inside the mapped memory. At 1920 by 1080 with 7680-byte rows
    // and offset 0 that is 8,294,400 bytes; a smaller `maxsize` drops the picture. The sum is made
    // in 64 bits so that a large stride cannot overflow it.
    const std::uint64_t needed = std::uint64_t(data.chunk->offset) + std::uint64_t(rowBytes) * size->height;
    if (rowBytes < size->width * 4 || needed > data.maxsize) return;
    const auto* pixels = static_cast<const std::uint8_t*>(data.data) + data.chunk->offset;
    if (redFirst) pixels = swapRedAndBlue(pixels, rowBytes);
    onPicture(pixels, size->width, size->height, rowBytes, base::monotonicSeconds());
  }

  // Works on a copy, leaving the producer's memory unchanged. Row padding is copied too, so
  // `rowBytes` still holds for the result. A pixel 10, 20, 30, 255 becomes 30, 20, 10, 255.
  const std::uint8_t* swapRedAndBlue(const std::uint8_t* pixels, int rowBytes) {
    swapped.assign(pixels, pixels + std::size_t(rowBytes) * size->height);
    for (int row = 0; row < size->height; ++row) {
      auto* line = swapped.data() + std::size_t(row) * rowBytes;
      for (int x = 0; x < size->width; ++x) std::swap(line[x * 4], line[x * 4 + 2]);
    }
    return swapped.data();
  }

  void stateChanged(pw_stream_state old, pw_stream_state state) {
    if (state == PW_STREAM_STATE_ERROR) end(-EIO);
    // The node went away (the person ended the screen share, or the producer quit).
    if (state == PW_STREAM_STATE_UNCONNECTED && old != PW_STREAM_STATE_UNCONNECTED) end(-EPIPE);
    // Wakes the waiting calls on any change, so `negotiatedSize` gives up at once when the stream
    // has ended.
    pw_thread_loop_signal(loop, false);
  }
};

std::expected<std::unique_ptr<PipeWireScreenStream>, int> PipeWireScreenStream::open(int connection, std::uint32_t node,
                                                                                     PictureHandler onPicture,
                                                                                     EndHandler onEnded) {
  initialiseOnce();
  auto owned = std::make_unique<Stream>();
  // The callbacks below keep this address. It stays valid because the `Stream` lives on the heap
  // and only the pointer that owns it moves.
  Stream& s = *owned;
  s.onPicture = std::move(onPicture);
  s.onEnded = std::move(onEnded);
  s.loop = pw_thread_loop_new("app.tallowmere.screen", nullptr);
  // Until the descriptor is handed to the core, each early return has to close it, since `open`
  // takes it over even when it fails.
  if (!s.loop) {
    if (connection >= 0) ::close(connection);
    return std::unexpected(-errno);
  }
  s.context = pw_context_new(pw_thread_loop_get_loop(s.loop), nullptr, 0);
  if (!s.context) {
    if (connection >= 0) ::close(connection);
    return std::unexpected(-errno);
  }
  if (pw_thread_loop_start(s.loop) < 0) {
    if (connection >= 0) ::close(connection);
    return std::unexpected(-EIO);
  }

  // The loop's thread is already running; the lock keeps callbacks out until the listeners and the
  // stream are complete.
  pw_thread_loop_lock(s.loop);
  // The connection's descriptor belongs to the core from here on, even when connecting fails.
  s.core = connection >= 0 ? pw_context_connect_fd(s.context, connection, nullptr, 0)
                           : pw_context_connect(s.context, nullptr, 0);
  if (!s.core) {
    // `errno` is read before unlocking, which might change it, and a zero becomes -EIO so that a
    // failure never carries status 0. Unlocking must come before the return, because destroying
    // `owned` joins the loop's thread.
    const int status = -errno;
    pw_thread_loop_unlock(s.loop);
    return std::unexpected(status ? status : -EIO);
  }
  s.coreEvents.version = PW_VERSION_CORE_EVENTS;
  s.coreEvents.error = [](void* data, std::uint32_t id, int, int result, const char*) {
    // Only a broken connection to the daemon ends the stream; errors about single objects are
    // passed over.
    if (id == PW_ID_CORE && result == -EPIPE) static_cast<Stream*>(data)->end(result);
  };
  pw_core_add_listener(s.core, &s.coreListener, &s.coreEvents, &s);
  // The granted node going away is how the end of a share shows: the stream itself only pauses.
  s.node = node;
  s.registry = pw_core_get_registry(s.core, PW_VERSION_REGISTRY, 0);
  // A missing registry is tolerated: the stream still runs, and its ending can still show through
  // its state or the core.
  if (s.registry) {
    s.registryEvents.version = PW_VERSION_REGISTRY_EVENTS;
    s.registryEvents.global_remove = [](void* data, std::uint32_t id) {
      auto* self = static_cast<Stream*>(data);
      if (id == self->node) self->end(-EPIPE);
    };
    pw_registry_add_listener(s.registry, &s.registryListener, &s.registryEvents, &s);
  }

  s.stream = pw_stream_new(s.core, "Tallowmere screen",
                           pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                             PW_KEY_MEDIA_ROLE, "Screen", nullptr));
  if (!s.stream) {
    const int status = -errno;
    pw_thread_loop_unlock(s.loop);
    return std::unexpected(status ? status : -EIO);
  }
  s.streamEvents.version = PW_VERSION_STREAM_EVENTS;
  s.streamEvents.state_changed = [](void* data, pw_stream_state old, pw_stream_state state, const char*) {
    static_cast<Stream*>(data)->stateChanged(old, state);
  };
  s.streamEvents.param_changed = [](void* data, std::uint32_t id, const spa_pod* param) {
    static_cast<Stream*>(data)->formatChanged(id, param);
  };
  s.streamEvents.process = [](void* data) { static_cast<Stream*>(data)->process(); };
  pw_stream_add_listener(s.stream, &s.streamListener, &s.streamEvents, &s);

  std::uint8_t buffer[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
  const spa_pod* params[] = {enumFormat(builder)};
  // Without the real-time flag, `process` runs on the thread loop with its lock held, which the
  // unguarded fields of `Stream` rely on. Mapping fills `data.data`, which `hand` requires.
  const auto flags = pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS);
  // Success means only that connecting has begun; the format, and with it the first picture, comes
  // later through the callbacks.
  const int connected = pw_stream_connect(s.stream, PW_DIRECTION_INPUT, node, flags, params, 1);
  pw_thread_loop_unlock(s.loop);
  if (connected < 0) return std::unexpected(connected);
  return std::unique_ptr<PipeWireScreenStream>(new PipeWireScreenStream(std::move(owned)));
}

PipeWireScreenStream::PipeWireScreenStream(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {}

PipeWireScreenStream::~PipeWireScreenStream() { stop(); }

std::optional<PipeWireScreenStream::Size> PipeWireScreenStream::negotiatedSize(double seconds) {
  const double until = base::monotonicSeconds() + seconds;
  pw_thread_loop_lock(stream_->loop);
  // A signal can come from any state change, so the conditions are tested again after each
  // wake-up. An ended stream yields nothing, even if a size had been agreed.
  while (!stream_->size && !stream_->stopped && base::monotonicSeconds() < until)
    pw_thread_loop_timed_wait(stream_->loop, 1);
  auto size = stream_->stopped ? std::nullopt : stream_->size;
  pw_thread_loop_unlock(stream_->loop);
  return size;
}

std::optional<std::uint32_t> PipeWireScreenStream::ownNode(double seconds) {
  const double until = base::monotonicSeconds() + seconds;
  pw_thread_loop_lock(stream_->loop);
  // The id stays invalid until the daemon has created the node, so it is asked for again after
  // each wake-up.
  auto id = pw_stream_get_node_id(stream_->stream);
  while (id == SPA_ID_INVALID && base::monotonicSeconds() < until) {
    pw_thread_loop_timed_wait(stream_->loop, 1);
    id = pw_stream_get_node_id(stream_->stream);
  }
  pw_thread_loop_unlock(stream_->loop);
  return id == SPA_ID_INVALID ? std::nullopt : std::optional(id);
}

bool PipeWireScreenStream::onOwnThread() const { return pw_thread_loop_in_thread(stream_->loop); }

// Taking the lock waits for a callback in progress, so none is still running on the loop when the
// handlers are cleared. The PipeWire objects themselves remain until `Stream` is destroyed.
void PipeWireScreenStream::stop() {
  if (!stream_) return;
  pw_thread_loop_lock(stream_->loop);
  // Set before disconnecting, so that the state change this causes is not reported as an ending.
  stream_->stopped = true;
  stream_->onPicture = nullptr;
  stream_->onEnded = nullptr;
  pw_stream_disconnect(stream_->stream);
  pw_thread_loop_unlock(stream_->loop);
}

}  // namespace tallowmere::platform
