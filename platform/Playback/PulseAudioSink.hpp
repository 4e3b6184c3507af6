#pragma once

#include <memory>
#include <mutex>

#include "core/Playback/AudioSink.hpp"

namespace tallowmere::platform {

class PulseConnection;

// The playback engine's output on the sound server (PulseAudio's protocol, which PipeWire serves
// too): one mono float stream at 48 kHz to the default output, made for each run and dropped at
// its end, so that a run's positions start at its first frame and nothing of an earlier run is
// left in the server's buffer. The connection is kept between runs and made again when the
// server went away.
class PulseAudioSink final : public AudioSink {
 public:
  static constexpr int rate = 48000;
  // How far ahead of the speaker the stream is kept filled.
  static constexpr int bufferMilliseconds = 100;

  PulseAudioSink();
  ~PulseAudioSink() override;
  PulseAudioSink(const PulseAudioSink&) = delete;
  PulseAudioSink& operator=(const PulseAudioSink&) = delete;

  int sampleRate() const override { return rate; }
  [[nodiscard]] std::expected<void, Failure> start(Render render, Broken broken) override;
  void pause() override;
  bool isRunning() const override;
  std::int64_t heardFrames() const override;

  struct Stream;

 private:
  std::unique_ptr<PulseConnection> connection_;
  std::unique_ptr<Stream> stream_;  // while running; touched under the connection's lock
  mutable std::mutex mutex_;        // serialises start, pause and the destructor
};

}  // namespace tallowmere::platform
