#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Capture/MonoChunks.hpp"

namespace tallowmere::platform {

class PulseConnection;

// One record stream from the sound server, as 32-bit float at the device's own rate, mixed down
// to mono and pushed in chunks of at most `maxFrames` frames from the connection's thread. The
// host time of a chunk is CLOCK_MONOTONIC at the moment it is read less the audio still waiting
// in the stream, that is when its first sample reached the server; audio that follows on without
// a gap keeps counting from the frame before it.
class PulseRecorder {
 public:
  struct Options {
    std::optional<std::string> device;  // the source to record; absent: the default input
    bool pinned = false;                // the server may not move the stream to another source
    int maxFrames = 4096;
    ChunkPush push;
    // The stream now records another source (its server index); on the connection's thread.
    std::function<void(std::uint32_t sourceIndex)> moved;
    // The stream broke (the server's error code, -1 when none); on the connection's thread.
    std::function<void(int status)> failed;
  };

  // Fails with the server's error code (-1 when none).
  [[nodiscard]] static std::expected<std::unique_ptr<PulseRecorder>, int> start(Options options);
  ~PulseRecorder();  // stops the stream; no callback runs afterwards
  PulseRecorder(const PulseRecorder&) = delete;
  PulseRecorder& operator=(const PulseRecorder&) = delete;

  double sampleRate() const { return sampleRate_; }
  // The name of the source the stream records now; empty when it cannot be told.
  std::string sourceName() const;
  // Asks the server to move the stream to another source; false when it refused or took too long.
  bool moveTo(const std::string& sourceName);

  struct Stream;

 private:
  PulseRecorder() = default;
  std::unique_ptr<PulseConnection> connection_;
  std::unique_ptr<Stream> stream_;
  double sampleRate_ = 0;
};

}  // namespace tallowmere::platform
