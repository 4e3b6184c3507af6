#pragma once

#include <mutex>
#include <vector>

#include "core/Playback/AudioSink.hpp"

namespace tallowmere {

// A sink whose clock moves only when told to: `advance` pulls that many frames through the
// render on the calling thread, as a sound server would over that much time, and keeps every
// frame pulled. What is heard trails what was pulled by a fixed latency. For tests and
// benchmarks of the engine and the player.
class VirtualAudioSink final : public AudioSink {
 public:
  explicit VirtualAudioSink(int sampleRate = 48000, std::int64_t latencyFrames = 0, std::int64_t blockFrames = 480);

  int sampleRate() const override { return sampleRate_; }
  [[nodiscard]] std::expected<void, Failure> start(Render render, Broken broken) override;
  void pause() override;
  bool isRunning() const override;
  std::int64_t heardFrames() const override;

  // Pulls `frames` frames in blocks while running; does nothing while paused.
  void advance(std::int64_t frames);
  void advanceSeconds(double seconds);
  // Every frame pulled since the sink was made (or since `clearOutput`).
  std::vector<float> output() const;
  void clearOutput();
  // The next `count` starts fail.
  void failStarts(int count);
  // The output breaks while running: the run ends and the broken handler is told.
  void breakOutput();
  int starts() const;

 private:
  const int sampleRate_;
  const std::int64_t latencyFrames_;
  const std::int64_t blockFrames_;
  mutable std::mutex mutex_;  // also held while the render runs, so `pause` waits for it
  Render render_;
  Broken broken_;
  bool running_ = false;
  std::int64_t pulled_ = 0;
  std::vector<float> output_;
  int failingStarts_ = 0;
  int starts_ = 0;
};

}  // namespace tallowmere
