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

// One record stream from the sound server, as 32-bit float mono at the device's own rate (the
// server mixes the channels down), pushed in chunks of at most `maxFrames` frames from the
// connection's thread. The host time of a chunk comes from its position in the stream, tied to
// CLOCK_MONOTONIC by the reads (`StreamClock`): audio the server kept while this process stood
// still is timed where it was recorded, however late it is read. Frames the server did not
// deliver (a hole, or a queue that ran over) are reported through `lost` before the chunk that
// follows them, and that chunk is timed past them. After a stall longer than the server keeps,
// what is read is held until the reads catch up, so the loss is placed where it happened (at the
// end of what the server kept) and the audio after it where it was recorded.
class PulseRecorder {
 public:
  // The seconds of audio the server is asked to keep for a recorder that does not read, unless
  // told otherwise.
  static constexpr double keptSeconds = 30;
  // After a stall, the audio read is held until the clock knows whether the server dropped some:
  // at most what it kept and this much more. Before the reads catch up they take what the socket
  // held besides the server's queue (about a second at 48 kHz), and the clock knows a second or
  // two after that; audio pushed before it knows lands early by the loss.
  static constexpr double heldBeyondKeptSeconds = 5;

  struct Options {
    std::optional<std::string> device;  // the source to record; absent: the default input
    bool pinned = false;                // the server may not move the stream to another source
    int maxFrames = 4096;
    ChunkPush push;
    // The stream now records another source (its server index); on the connection's thread.
    std::function<void(std::uint32_t sourceIndex)> moved;
    // The stream broke (the server's error code, -1 when none); on the connection's thread.
    std::function<void(int status)> failed;
    // The seconds of audio the server did not deliver before the next chunk; on the connection's
    // thread.
    std::function<void(double seconds)> lost;
    // The seconds of audio the server is asked to keep for a recorder that does not read.
    double keptSeconds = PulseRecorder::keptSeconds;
  };

  // How much audio the server hands over at a time: a recording writes each piece as it comes, so
  // this is about what a crash loses, and it leaves room within one beat (50 ms) for the delays
  // of a busy machine (a kill lost up to 4 ms more than a fragment). Each fragment costs a
  // wake-up of this thread and of the session's, which is most of what recording audio costs.
  static constexpr std::uint32_t fragmentMicroseconds = 40'000;

  // Fails with the server's error code (-1 when none).
  [[nodiscard]] static std::expected<std::unique_ptr<PulseRecorder>, int> start(Options options);
  ~PulseRecorder();  // stops the stream; no callback runs afterwards
  PulseRecorder(const PulseRecorder&) = delete;
  PulseRecorder& operator=(const PulseRecorder&) = delete;

  double sampleRate() const { return sampleRate_; }
  // The seconds of unread audio the server granted to keep; a longer stall loses the rest.
  double keptSecondsGranted() const { return keptSecondsGranted_; }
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
  double keptSecondsGranted_ = 0;
};

}  // namespace tallowmere::platform
