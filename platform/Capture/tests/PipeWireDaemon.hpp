/*
 * Runs a real PipeWire daemon and feeds it a synthetic video stream, so capture code can be tested
 * without a desktop. The daemon comes first: its constructor sets the runtime folder by which the
 * producer's connection finds the socket. The producer then works on its own loop thread, where a
 * timer triggers the stream, format changes lead to buffer offers, and each process event paints
 * one picture. Calls from the test thread take the loop's lock before they touch PipeWire objects.
 * Pictures reach a consumer only after linkTo or linkToScreenReaders has joined the two nodes.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#pragma GCC diagnostic pop

#include "base/tests/EnvironmentOverride.hpp"
#include "platform/Capture/tests/SpawnedProgram.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::platform::testing {

// A private PipeWire daemon for one test, in a fresh folder that PIPEWIRE_RUNTIME_DIR points to
// while it lives. There is no session manager: whoever wants two nodes joined links them.
class PipeWireDaemon {
 public:
  PipeWireDaemon() {
    // The process id keeps folders of parallel test processes apart, and the counter those of
    // several daemons in one process.
    static int counter = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("tallowmere-pipewire-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::vector<std::string> environment{
        "HOME=" + folder_.string(), "XDG_RUNTIME_DIR=" + folder_.string(), "PIPEWIRE_RUNTIME_DIR=" + folder_.string(),
        "XDG_CONFIG_HOME=" + folder_.string(),
        std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin")};
    pid_ = spawnProgram({"pipewire"}, (folder_ / "daemon.log").string(), environment);
    // Set for this process too, since clients created by the test look the socket up through the
    // variable.
    environment_.set("PIPEWIRE_RUNTIME_DIR", folder_.c_str());
    // The result of the wait is not kept, so a test has to ask ready() itself before it relies on
    // the daemon.
    if (pid_ > 0) tallowmere::testsupport::eventually([&] { return ready(); });
  }

  ~PipeWireDaemon() {
    // The check matters beyond tidiness: kill with -1 would signal every process the user may
    // signal. Waiting for the exit comes before the folder is removed, so the daemon no longer
    // writes there.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove_all(folder_);
  }

  // Ready once the daemon accepts a connection: its socket file exists a moment before it listens,
  // and a client connecting in that moment is refused and never gets a node.
  bool ready() const {
    if (pid_ <= 0) return false;
    const int probe = connection();
    if (probe < 0) return false;
    ::close(probe);
    return true;
  }

  // A connection to the daemon, as the desktop portal hands one out.
  int connection() const {
    // Each call opens a new socket that the caller owns and has to close; -1 means the daemon
    // could not be reached.
    int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto path = (folder_ / "pipewire-0").string();
    // The address was zeroed and the copy stops one byte short, so the path stays terminated. A
    // path too long for the field is cut, and the connect then fails.
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      ::close(descriptor);
      return -1;
    }
    return descriptor;
  }

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  testsupport::EnvironmentOverride environment_;
};

// A video node that paints every picture in one colour, driving the graph itself at 20 pictures
// a second, and that can link itself to a consumer's node.
class PictureProducer {
 public:
  // `fill` is one pixel of 4 bytes in the memory order of `format`, and it is copied, so the
  // caller's array may go away. Rows are laid out with 4 bytes per pixel, so the format has to be
  // one of that size.
  PictureProducer(int width, int height, spa_video_format format, std::uint8_t fill[4])
      : width_(width), height_(height), format_(format) {
    std::copy(fill, fill + 4, fill_);
    pw_init(nullptr, nullptr);
    loop_ = pw_thread_loop_new("test-producer", nullptr);
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    pw_thread_loop_start(loop_);
    // The loop thread is already running, so connecting and setting up the stream need its lock.
    pw_thread_loop_lock(loop_);
    core_ = pw_context_connect(context_, nullptr, 0);
    // Without a daemon there is no core and no stream, and node() later gives no value.
    if (core_) connect();
    pw_thread_loop_unlock(loop_);
  }

  ~PictureProducer() {
    // Stopping the thread first, without holding the lock, means no callback can run during the
    // teardown, so the rest needs no lock. After that, proxies and the stream go before the core
    // they belong to, the core before the context, and the context before its loop.
    pw_thread_loop_stop(loop_);
    if (link_) pw_proxy_destroy(link_);
    for (auto* link : links_)
      if (link) pw_proxy_destroy(link);
    if (registry_) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
    if (timer_) pw_loop_destroy_source(pw_thread_loop_get_loop(loop_), timer_);
    if (stream_) pw_stream_destroy(stream_);
    if (core_) pw_core_disconnect(core_);
    pw_context_destroy(context_);
    pw_thread_loop_destroy(loop_);
  }

  // The daemon assigns the id some time after the connect, so this polls for it. The lock is let
  // go between tries so that the loop thread can handle the answer.
  std::optional<std::uint32_t> node() {
    auto id = SPA_ID_INVALID;
    tallowmere::testsupport::eventually([&] {
      pw_thread_loop_lock(loop_);
      id = stream_ ? pw_stream_get_node_id(stream_) : SPA_ID_INVALID;
      pw_thread_loop_unlock(loop_);
      return id != SPA_ID_INVALID;
    });
    if (id == SPA_ID_INVALID) return std::nullopt;
    return id;
  }

  // True means only that the request was made; the daemon creates the link later and may still
  // refuse it. The proxy is kept in link_ until the destructor, since the link goes away with it.
  bool linkTo(std::uint32_t input) {
    auto output = node();
    if (!output) return false;
    pw_thread_loop_lock(loop_);
    auto* properties = pw_properties_new(PW_KEY_LINK_OUTPUT_NODE, std::to_string(*output).c_str(),
                                         PW_KEY_LINK_INPUT_NODE, std::to_string(input).c_str(), nullptr);
    link_ = static_cast<pw_proxy*>(
        pw_core_create_object(core_, "link-factory", PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, &properties->dict, 0));
    pw_properties_free(properties);
    pw_thread_loop_unlock(loop_);
    return link_ != nullptr;
  }

  // Links itself to every node that appears with the media role "Screen", as a session manager
  // links a screen reader to the node it asked for.
  void linkToScreenReaders() {
    // Needs a connected core and a stream that already has its id, as the callback does not wait
    // for one; a value from node() beforehand shows both.
    pw_thread_loop_lock(loop_);
    registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
    registryEvents_.version = PW_VERSION_REGISTRY_EVENTS;
    // Runs on the loop thread, which already holds the lock. The registry first announces the
    // objects that exist and then the new ones, so a reader may appear before or after this call.
    registryEvents_.global = [](void* data, std::uint32_t id, std::uint32_t, const char* type, std::uint32_t,
                                const spa_dict* props) {
      auto* self = static_cast<PictureProducer*>(data);
      const char* role = props ? spa_dict_lookup(props, PW_KEY_MEDIA_ROLE) : nullptr;
      if (std::string(type) != PW_TYPE_INTERFACE_Node || !role || std::string(role) != "Screen") return;
      const auto output = pw_stream_get_node_id(self->stream_);
      auto* properties = pw_properties_new(PW_KEY_LINK_OUTPUT_NODE, std::to_string(output).c_str(),
                                           PW_KEY_LINK_INPUT_NODE, std::to_string(id).c_str(), nullptr);
      self->links_.push_back(static_cast<pw_proxy*>(pw_core_create_object(
          self->core_, "link-factory", PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, &properties->dict, 0)));
      pw_properties_free(properties);
    };
    // The listener keeps pointers to the hook and the event table, which is why both are members
    // and not locals.
    pw_registry_add_listener(registry_, &registryListener_, &registryEvents_, this);
    pw_thread_loop_unlock(loop_);
  }

  // Takes the node away, as a desktop does when the person ends the share.
  void disconnect() {
    pw_thread_loop_lock(loop_);
    // The stream object itself stays until the destructor.
    if (stream_) pw_stream_disconnect(stream_);
    pw_thread_loop_unlock(loop_);
  }

 private:
  // Has to be called with the loop lock held and core_ set.
  void connect() {
    stream_ = pw_stream_new(core_, "test pictures", pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", nullptr));
    events_.version = PW_VERSION_STREAM_EVENTS;
    events_.param_changed = [](void* data, std::uint32_t id, const spa_pod* param) {
      // A null param means the format was cleared, and then there are no buffers to describe.
      if (param && id == SPA_PARAM_Format) static_cast<PictureProducer*>(data)->offerBuffers();
    };
    events_.process = [](void* data) { static_cast<PictureProducer*>(data)->paint(); };
    pw_stream_add_listener(stream_, &listener_, &events_, this);
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    spa_rectangle size{std::uint32_t(width_), std::uint32_t(height_)};
    spa_fraction rate{20, 1};
    // Exactly one format, size and rate is offered, without alternatives, so a consumer has to
    // accept these or the negotiation fails.
    const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format, SPA_POD_Id(format_),
        SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)))};
    // As the driver, this node starts each graph cycle itself, which is what the timer is for.
    // Mapped buffers give paint() a pointer to write through. Autoconnect is not asked for, so the
    // node stays unlinked until a link is made.
    pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                      pw_stream_flags(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
    timer_ = pw_loop_add_timer(
        pw_thread_loop_get_loop(loop_),
        [](void* data, std::uint64_t) {
          auto* self = static_cast<PictureProducer*>(data);
          pw_stream_trigger_process(self->stream_);
        },
        this);
    // 50 ms between pictures matches the 20 per second in the format. The first delay must not be
    // zero, because a zero value disarms the timer; false makes it count from now.
    timespec first{0, 50'000'000}, interval{0, 50'000'000};
    pw_loop_update_timer(pw_thread_loop_get_loop(loop_), timer_, &first, &interval, false);
  }

  void offerBuffers() {
    std::uint8_t buffer[256];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const int stride = width_ * 4 + 64;  // rows longer than the picture, as drivers pad them
    // Asks for 4 buffers, with 2 to 8 accepted, each a single block of shared memory. At 100 by 2
    // pixels a row takes 100 * 4 + 64 = 464 bytes and a buffer 928.
    const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
        SPA_POD_Int(stride * height_), SPA_PARAM_BUFFERS_stride, SPA_POD_Int(stride), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd)))};
    pw_stream_update_params(stream_, params, 1);
  }

  void paint() {
    pw_buffer* buffer = pw_stream_dequeue_buffer(stream_);
    // No buffer is free while the consumer still holds them all; this picture is then left out and
    // the next timer tick tries again.
    if (!buffer) return;
    spa_data& data = buffer->buffer->datas[0];
    if (data.data) {
      // Has to equal the stride in offerBuffers(), or the rows would miss their places or run past
      // the end of the buffer.
      const int stride = width_ * 4 + 64;
      auto* bytes = static_cast<std::uint8_t*>(data.data);
      for (int row = 0; row < height_; ++row)
        for (int x = 0; x < width_; ++x) std::copy(fill_, fill_ + 4, bytes + row * stride + x * 4);
      // The chunk tells the consumer where the picture lies. The size includes the padding of each
      // row, whose bytes are not painted.
      data.chunk->offset = 0;
      data.chunk->stride = stride;
      data.chunk->size = stride * height_;
    }
    // Queued even when there was no memory to paint, because a buffer that is kept would be lost
    // to the stream.
    pw_stream_queue_buffer(stream_, buffer);
  }

  int width_, height_;
  spa_video_format format_;
  std::uint8_t fill_[4];
  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_stream* stream_ = nullptr;
  spa_hook listener_{};
  pw_stream_events events_{};
  spa_source* timer_ = nullptr;
  pw_proxy* link_ = nullptr;
  // Added to on the loop thread; the destructor reads it only after that thread has stopped.
  std::vector<pw_proxy*> links_;
  pw_registry* registry_ = nullptr;
  spa_hook registryListener_{};
  pw_registry_events registryEvents_{};
};

}  // namespace tallowmere::platform::testing
