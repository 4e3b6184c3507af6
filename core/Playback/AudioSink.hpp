#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>

namespace tallowmere {

// Where the playback engine's mixed sound goes: an output stream that pulls mono float frames at
// its own rate. A run lasts from `start` to `pause`; positions count from the run's start.
class AudioSink {
 public:
  enum class Failure { unavailable };

  // Fills `frames` (zeroed) with the next frames of the run. `heardFrames` is how many frames
  // of the run have come out of the speaker so far. Called on the sink's own thread.
  using Render = std::function<void(std::span<float> frames, std::int64_t heardFrames)>;
  // The output broke while running (the sound server went away); on any thread.
  using Broken = std::function<void()>;

  virtual ~AudioSink() = default;
  virtual int sampleRate() const = 0;
  // Begins a run that pulls through `render` until `pause`; audio of an earlier run is dropped.
  // May wait for the sound server. Not called while running.
  [[nodiscard]] virtual std::expected<void, Failure> start(Render render, Broken broken) = 0;
  // Ends the run: once it returns, `render` is not called again and what was not yet heard is
  // dropped. Safe when not running.
  virtual void pause() = 0;
  virtual bool isRunning() const = 0;
  // Frames of the current run heard so far (written less still on the way to the speaker);
  // 0 when not running. From any thread.
  virtual std::int64_t heardFrames() const = 0;
};

}  // namespace tallowmere
