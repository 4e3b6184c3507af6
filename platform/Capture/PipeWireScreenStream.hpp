#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include "core/Capture/PixelBuffer.hpp"

namespace tallowmere::platform {

// Reads the pictures of one PipeWire video node (a monitor the desktop portal granted) on the
// stream's own thread. Pictures arrive as the node produces them; each is handed over as blue,
// green, red, alpha pixels with CLOCK_MONOTONIC at its arrival. A stream that ends or breaks
// reports it once through `onEnded` and hands over nothing more.
class PipeWireScreenStream {
 public:
  using PictureHandler =
      std::function<void(const std::uint8_t* pixels, int width, int height, int bytesPerRow, double hostSeconds)>;
  using EndHandler = std::function<void(int status)>;

  struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
  };

  // `connection`: a PipeWire connection handed out by the portal, which the stream takes over and
  // closes; -1 connects to the person's own PipeWire daemon. Fails with a negative errno.
  [[nodiscard]] static std::expected<std::unique_ptr<PipeWireScreenStream>, int> open(int connection,
                                                                                      std::uint32_t node,
                                                                                      PictureHandler onPicture,
                                                                                      EndHandler onEnded);
  ~PipeWireScreenStream();
  PipeWireScreenStream(const PipeWireScreenStream&) = delete;
  PipeWireScreenStream& operator=(const PipeWireScreenStream&) = delete;

  // The picture size both sides agreed on; waits at most `seconds` for the agreement.
  std::optional<Size> negotiatedSize(double seconds);
  // This stream's own node, once the daemon has made it.
  std::optional<std::uint32_t> ownNode(double seconds);
  // Stops the pictures; the handlers are not called any more once it returns.
  void stop();
  // True on the thread that calls the handlers, where the stream must not be destroyed.
  bool onOwnThread() const;

  struct Stream;

 private:
  explicit PipeWireScreenStream(std::unique_ptr<Stream> stream);
  std::unique_ptr<Stream> stream_;
};

}  // namespace tallowmere::platform
