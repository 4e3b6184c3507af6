/*
 * Finds V4L2 capture nodes under /dev and streams from one of them, turning YUYV or MJPEG frames
 * into four-byte pixels. `start` picks a device and mode, lets the driver settle the format, maps
 * and queues the buffers, switches streaming on and only then starts a thread. That thread runs
 * the capture loop, which reaches the device through an adapter that waits, takes a buffer and
 * gives it back. The session's descriptor, mappings and handlers sit in one shared object, held by
 * both the source and the thread, so they last until both let go. Handlers run on the capture
 * thread, and `stop` clears them before it waits.
 */
#include "platform/Capture/V4L2Camera.hpp"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "base/MonotonicSeconds.hpp"
#include "platform/Capture/CameraFormats.hpp"
#include "platform/Capture/CameraLoop.hpp"

namespace tallowmere::platform {
namespace {

// Repeats a request that a signal interrupted; any other failure comes back with `errno` still set
// for the caller to report.
int retrying(int fd, unsigned long request, void* argument) {
  int result;
  do {
    result = ::ioctl(fd, request, argument);
  } while (result < 0 && errno == EINTR);
  return result;
}

// The driver's text fields have a fixed size, so the length is bounded by the field and not only
// by a terminating zero.
std::string text(const std::uint8_t* bytes, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), size));
}

// The "removable" attribute of the USB port the camera hangs on, found up its sysfs path.
std::string removableOf(const std::string& path) {
  std::error_code error;
  // The sysfs entry is a chain of links; resolving it first makes `parent_path` climb the real
  // device tree instead of the class directory.
  auto device = std::filesystem::canonical(
      std::filesystem::path("/sys/class/video4linux") / std::filesystem::path(path).filename() / "device", error);
  // Looks at the device directory itself and up to three parents, because the attribute belongs to
  // the USB device while the link leads to one of its interfaces. The nearest readable value wins;
  // a path that can't be resolved gives an empty string.
  for (int up = 0; !error && up < 4 && !device.empty(); ++up, device = device.parent_path()) {
    std::ifstream in(device / "removable");
    std::string value;
    if (in && std::getline(in, value)) return value;
  }
  return {};
}

std::vector<std::string> videoNodes() {
  std::vector<std::string> nodes;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
    const auto name = entry.path().filename().string();
    // At least one digit must follow "video", which the number parsing in the sort below relies
    // on.
    if (name.rfind("video", 0) == 0 && name.size() > 5 &&
        std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      nodes.push_back(entry.path().string());
  }
  // Sorts by number, not by text: dropping the ten characters of "/dev/video" leaves 2 and 10, so
  // video2 comes before video10, which plain string order would reverse.
  std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
    return std::stoi(a.substr(10)) < std::stoi(b.substr(10));
  });
  return nodes;
}

bool canRecord(std::uint32_t pixelFormat) {
  return pixelFormat == V4L2_PIX_FMT_YUYV || pixelFormat == V4L2_PIX_FMT_MJPEG;
}

// Lists the frame durations for one format and size, in seconds: 1/30 becomes about 0.033. A
// discrete duration is stored as a range whose ends are equal. A stepwise or continuous answer
// describes the whole range at once, so the loop ends after it. A zero denominator counts as 0
// instead of dividing.
std::vector<FrameIntervals> intervalsOf(int fd, std::uint32_t pixelFormat, int width, int height) {
  std::vector<FrameIntervals> intervals;
  v4l2_frmivalenum each{};
  each.pixel_format = pixelFormat;
  each.width = std::uint32_t(width);
  each.height = std::uint32_t(height);
  for (each.index = 0; retrying(fd, VIDIOC_ENUM_FRAMEINTERVALS, &each) == 0; ++each.index) {
    auto seconds = [](const v4l2_fract& f) { return f.denominator ? double(f.numerator) / f.denominator : 0.0; };
    if (each.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
      intervals.push_back({seconds(each.discrete), seconds(each.discrete)});
    } else {
      intervals.push_back({seconds(each.stepwise.min), seconds(each.stepwise.max)});
      break;
    }
  }
  return intervals;
}

// Asks the driver by rising index until it refuses, first for formats and then for the sizes of
// each usable one. Where sizes come as a range, only the largest is offered as a mode.
std::vector<CameraMode> modesOf(int fd) {
  std::vector<CameraMode> modes;
  v4l2_fmtdesc format{};
  format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  for (format.index = 0; retrying(fd, VIDIOC_ENUM_FMT, &format) == 0; ++format.index) {
    if (!canRecord(format.pixelformat)) continue;
    v4l2_frmsizeenum size{};
    size.pixel_format = format.pixelformat;
    for (size.index = 0; retrying(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
      if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
        const int w = int(size.discrete.width), h = int(size.discrete.height);
        modes.push_back({format.pixelformat, w, h, intervalsOf(fd, format.pixelformat, w, h)});
      } else {
        const int w = int(size.stepwise.max_width), h = int(size.stepwise.max_height);
        modes.push_back({format.pixelformat, w, h, intervalsOf(fd, format.pixelformat, w, h)});
        break;
      }
    }
  }
  return modes;
}

// Closes the descriptor on leaving the scope, so the `continue` paths in `devices` need no
// clean-up of their own.
struct Node {
  int fd = -1;
  ~Node() {
    if (fd >= 0) ::close(fd);
  }
};

std::uint8_t clamp(int value) { return std::uint8_t(std::clamp(value, 0, 255)); }

}  // namespace

std::vector<Cameras::Found> Cameras::devices() {
  std::vector<Found> found;
  for (const auto& path : videoNodes()) {
    Node node{::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)};
    if (node.fd < 0) continue;
    v4l2_capability capability{};
    if (retrying(node.fd, VIDIOC_QUERYCAP, &capability) != 0) continue;
    // `capabilities` covers the whole physical device, while `device_caps` covers just this node.
    // Without preferring the latter, a camera's metadata node would pass for a second camera.
    const auto caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) continue;
    const auto bus = text(capability.bus_info, sizeof capability.bus_info);
    CameraDevice device;
    // The bus position names the camera rather than the node path, since node numbers can change
    // between plug-ins; the path serves only when the driver gives no bus.
    device.id = "v4l2:" + (bus.empty() ? path : bus);
    device.name = text(capability.card, sizeof capability.card);
    device.kind = cameraKind(bus, removableOf(path));
    found.push_back({device, path});
  }
  // Puts built-in cameras first; the stable sort keeps the node number order within each group, so
  // the default choice in `start` is predictable.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.device.kind == CameraKind::builtIn && b.device.kind != CameraKind::builtIn;
  });
  return found;
}

std::vector<CameraDevice> Cameras::list() {
  std::vector<CameraDevice> list;
  for (auto& found : devices()) list.push_back(std::move(found.device));
  return list;
}

CameraPermission Cameras::permission() {
  const auto nodes = videoNodes();
  // No node at all is not a refusal: `start` then goes on and reports ENODEV instead of EACCES.
  if (nodes.empty()) return CameraPermission::allowed;
  for (const auto& path : nodes)
    if (::access(path.c_str(), R_OK | W_OK) == 0) return CameraPermission::allowed;
  return CameraPermission::refused;
}

// Two neighbouring pixels share one u and one v but have their own brightness. The result is laid
// out as blue, green, red, 255.
PixelBuffer pixelsFromYUYV(const std::uint8_t* data, int width, int height, int bytesPerRow) {
  PixelBuffer out;
  out.width = width;
  out.height = height;
  out.bytesPerRow = width * 4;
  out.bytes.assign(std::size_t(out.bytesPerRow) * std::size_t(height), 255);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = data + std::size_t(y) * std::size_t(bytesPerRow);
    std::uint8_t* row = out.bytes.data() + std::size_t(y) * std::size_t(out.bytesPerRow);
    for (int x = 0; x + 1 < width; x += 2) {  // YUYV pairs pixels: widths are even
      const int u = in[x * 2 + 1] - 128, v = in[x * 2 + 3] - 128;
      for (int k = 0; k < 2; ++k) {
        // Fixed-point arithmetic scaled by 256, where 128 rounds and the shift scales back.
        // Brightness 81 with u byte 90 and v byte 240 gives c = 19370, u = -38, v = 112: red is
        // 65306 >> 8 = 255, green 2 >> 8 = 0, and blue -110 >> 8 = -1, which `clamp` lifts to 0.
        const int c = 298 * (in[(x + k) * 2] - 16);
        std::uint8_t* pixel = row + (x + k) * 4;
        pixel[0] = clamp((c + 516 * u + 128) >> 8);
        pixel[1] = clamp((c - 100 * u - 208 * v + 128) >> 8);
        pixel[2] = clamp((c + 409 * v + 128) >> 8);
        pixel[3] = 255;
      }
    }
  }
  return out;
}

std::optional<PixelBuffer> cameraPicture(std::uint32_t pixelFormat, int width, int height, int bytesPerRow,
                                         std::span<const std::uint8_t> frame) {
  if (pixelFormat == V4L2_PIX_FMT_YUYV) {
    if (width <= 0 || height <= 0 || bytesPerRow < width * 2) return std::nullopt;
    // A short frame is turned away here, because the conversion reads whole rows without checking
    // bounds.
    if (frame.size() < std::size_t(bytesPerRow) * std::size_t(height)) return std::nullopt;
    return pixelsFromYUYV(frame.data(), width, height, bytesPerRow);
  }
  if (pixelFormat != V4L2_PIX_FMT_MJPEG) return std::nullopt;
  QImage decoded = QImage::fromData(frame.data(), int(frame.size()), "JPEG").convertToFormat(QImage::Format_RGB32);
  // Converting a null image yields a null image, so this one check also covers a JPEG that failed
  // to decode.
  if (decoded.isNull()) return std::nullopt;
  PixelBuffer out;
  // The size comes from the decoded picture, not from the negotiated format.
  out.width = decoded.width();
  out.height = decoded.height();
  out.bytesPerRow = out.width * 4;
  out.bytes.resize(std::size_t(out.bytesPerRow) * std::size_t(out.height));
  for (int y = 0; y < out.height; ++y)
    std::memcpy(out.bytes.data() + std::size_t(y) * std::size_t(out.bytesPerRow), decoded.constScanLine(y),
                std::size_t(out.bytesPerRow));
  return out;
}

// One streaming session of one device; shared with its thread.
struct V4L2CameraSource::Run {
  int fd = -1;
  std::vector<std::pair<void*, std::size_t>> buffers;
  std::uint32_t pixelFormat = 0;
  int width = 0, height = 0, bytesPerRow = 0;
  std::atomic<bool> stopping{false};
  std::mutex lock;  // guards the handlers
  ImageHandler onImage;
  EventHandler onEvent;
  std::thread thread;

  // Streaming stops before the buffers are unmapped, and the descriptor closes last because
  // STREAMOFF needs it. `start` also relies on this when it gives up halfway, so results are
  // ignored.
  ~Run() {
    if (fd >= 0) {
      auto type = int(V4L2_BUF_TYPE_VIDEO_CAPTURE);
      retrying(fd, VIDIOC_STREAMOFF, &type);
    }
    for (auto& [address, length] : buffers) ::munmap(address, length);
    if (fd >= 0) ::close(fd);
  }

  // Copies the handler under the lock but calls it outside: a handler may call `stop`, which takes
  // the same non-recursive mutex.
  void send(const CameraEvent& event) {
    EventHandler handler;
    {
      std::lock_guard guard(lock);
      handler = onEvent;
    }
    if (handler) handler(event);
  }

  std::optional<PixelBuffer> picture(std::span<const std::uint8_t> frame) const {
    return cameraPicture(pixelFormat, width, height, bytesPerRow, frame);
  }

  // The device as the capture loop sees it.
  struct Device final : FrameSource {
    Run& run;
    // The buffer dequeued last, kept because queueing it again needs its index and type. There is
    // room for one, so a frame must go back before the next is taken.
    v4l2_buffer last{};
    explicit Device(Run& r) : run(r) {}
    Wait wait(int milliseconds) override {
      pollfd watched{run.fd, POLLIN, 0};
      const int ready = ::poll(&watched, 1, milliseconds);
      // An interrupted poll also counts as a timeout.
      if (ready <= 0) return Wait::timeout;
      if (watched.revents & (POLLERR | POLLHUP | POLLNVAL)) return Wait::gone;
      return Wait::ready;
    }
    std::expected<Frame, int> take() override {
      v4l2_buffer buffer{};
      buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buffer.memory = V4L2_MEMORY_MMAP;
      if (retrying(run.fd, VIDIOC_DQBUF, &buffer) != 0) return std::unexpected(errno);
      if (buffer.index >= run.buffers.size()) return std::unexpected(EINVAL);
      last = buffer;
      Frame frame;
      frame.index = buffer.index;
      // The reported length is capped at the mapped length, so the span never reaches past the
      // mapping.
      frame.bytes = {static_cast<const std::uint8_t*>(run.buffers[buffer.index].first),
                     std::min<std::size_t>(buffer.bytesused, run.buffers[buffer.index].second)};
      frame.damaged = (buffer.flags & V4L2_BUF_FLAG_ERROR) != 0;
      // Other clocks can't be compared with monotonic time, so such a frame keeps the default
      // `monotonic`.
      if ((buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC)
        frame.monotonic = double(buffer.timestamp.tv_sec) + double(buffer.timestamp.tv_usec) / 1e6;
      return frame;
    }
    int giveBack(const Frame&) override { return retrying(run.fd, VIDIOC_QBUF, &last) == 0 ? 0 : errno; }
  };

  void capture() {
    Device device(*this);
    auto onImageNow = [this](const ScreenImage& image) {
      ImageHandler handler;
      {
        std::lock_guard guard(lock);
        handler = onImage;
      }
      if (handler) handler(image);
    };
    auto onEventNow = [this](const CameraEvent& event) { send(event); };
    runCameraLoop(
        device, stopping, [this](std::span<const std::uint8_t> bytes) { return picture(bytes); },
        base::monotonicSeconds, onImageNow, onEventNow);
  }
};

V4L2CameraSource::V4L2CameraSource() = default;

V4L2CameraSource::~V4L2CameraSource() { stop(); }

std::expected<CameraFormat, SourceFailure> V4L2CameraSource::start(const std::optional<std::string>& cameraID,
                                                                   const ScreenQualitySet& quality,
                                                                   ImageHandler onImage, EventHandler onEvent) {
  // The earlier session must let go of the device first, or the same camera could refuse the new
  // one as busy.
  stop();
  if (Cameras::permission() == CameraPermission::refused) return std::unexpected(SourceFailure{EACCES});
  const auto found = Cameras::devices();
  if (found.empty()) return std::unexpected(SourceFailure{ENODEV});
  // A camera chosen earlier that is gone now is replaced by the first one, built-in first.
  auto chosen = found.begin();
  if (cameraID)
    if (auto match = std::find_if(found.begin(), found.end(), [&](const auto& f) { return f.device.id == *cameraID; });
        match != found.end())
      chosen = match;

  auto run = std::make_shared<Run>();
  run->fd = ::open(chosen->path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (run->fd < 0) return std::unexpected(SourceFailure{errno});
  const auto modes = modesOf(run->fd);
  const auto mode = chooseCameraMode(modes, quality);
  if (!mode) return std::unexpected(SourceFailure{EINVAL});

  v4l2_format format{};
  format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  format.fmt.pix.width = std::uint32_t(modes[*mode].width);
  format.fmt.pix.height = std::uint32_t(modes[*mode].height);
  format.fmt.pix.pixelformat = modes[*mode].pixelFormat;
  format.fmt.pix.field = V4L2_FIELD_NONE;
  if (retrying(run->fd, VIDIOC_S_FMT, &format) != 0) return std::unexpected(SourceFailure{errno});
  if (!canRecord(format.fmt.pix.pixelformat)) return std::unexpected(SourceFailure{EINVAL});
  // The driver may adjust what S_FMT asked for, so the values it wrote back are used from here on.
  run->pixelFormat = format.fmt.pix.pixelformat;
  run->width = int(format.fmt.pix.width);
  run->height = int(format.fmt.pix.height);
  // Compressed formats may report 0 bytes per line; the floor is two bytes per pixel, so a width
  // of 640 gives at least 1280.
  run->bytesPerRow = int(std::max(format.fmt.pix.bytesperline, format.fmt.pix.width * 2));

  if (auto interval = chooseFrameInterval(modes[*mode], quality.imagesPerSecond)) {
    v4l2_streamparm rate{};
    rate.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    rate.parm.capture.timeperframe = {1, std::uint32_t(std::max(1, quality.imagesPerSecond))};
    retrying(run->fd, VIDIOC_S_PARM, &rate);  // a refusal keeps the driver's own rate
  }

  v4l2_requestbuffers request{};
  request.count = 4;
  request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  request.memory = V4L2_MEMORY_MMAP;
  if (retrying(run->fd, VIDIOC_REQBUFS, &request) != 0) return std::unexpected(SourceFailure{errno});
  // The driver may grant another number of buffers than asked, and `count` now holds it. Each is
  // recorded as soon as it is mapped, so a later failure still unmaps it, and its place in
  // `buffers` equals the index that `take` looks up.
  for (std::uint32_t i = 0; i < request.count; ++i) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = i;
    if (retrying(run->fd, VIDIOC_QUERYBUF, &buffer) != 0) return std::unexpected(SourceFailure{errno});
    void* address = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, run->fd, buffer.m.offset);
    if (address == MAP_FAILED) return std::unexpected(SourceFailure{errno});
    run->buffers.emplace_back(address, buffer.length);
    if (retrying(run->fd, VIDIOC_QBUF, &buffer) != 0) return std::unexpected(SourceFailure{errno});
  }
  auto type = int(V4L2_BUF_TYPE_VIDEO_CAPTURE);
  if (retrying(run->fd, VIDIOC_STREAMON, &type) != 0) return std::unexpected(SourceFailure{errno});

  // The handlers are set before the thread exists, so no lock is needed here.
  run->onImage = std::move(onImage);
  run->onEvent = std::move(onEvent);
  // The thread holds its own share of the run, which keeps descriptor and mappings alive until
  // `capture` returns, even after a detach.
  run->thread = std::thread([run] { run->capture(); });
  run_ = run;
  CameraDevice device = chosen->device;
  device.isInUse = false;
  return CameraFormat{device, run->width, run->height};
}

void V4L2CameraSource::stop() {
  // Moving the pointer out leaves `run_` empty, so a second call returns at once.
  auto run = std::move(run_);
  if (!run) return;
  run->stopping = true;
  {
    std::lock_guard guard(run->lock);
    run->onImage = nullptr;
    run->onEvent = nullptr;
  }
  // A handler that calls `stop` is on the capture thread, which can't join itself. Detaching lets
  // it unwind, and the run is freed when its last owner goes. From another thread the join makes
  // sure no handler is still running on return.
  if (run->thread.get_id() == std::this_thread::get_id())
    run->thread.detach();
  else if (run->thread.joinable())
    run->thread.join();
}

}  // namespace tallowmere::platform
