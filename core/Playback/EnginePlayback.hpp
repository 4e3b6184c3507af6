#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "base/SerialQueue.hpp"
#include "core/Playback/AudioSink.hpp"
#include "core/Playback/TrackPlayback.hpp"

namespace tallowmere {

class TrackReader;

// Plays a record's tracks through one audio sink: every track is decoded (FFmpeg), brought to
// the sink's rate (libswresample) and mixed into the one stream, so the tracks cannot drift
// apart. Each play is a run of the sink that starts at the play's first frame, so the frames
// heard in the run are the play's elapsed time.
//
// Threads: calls come from any thread and return at once. Starting and pausing the sink run on
// the serial queue "app.tallowmere.playback-engine", in the order of the calls; decoding and
// mixing run in the sink's render, on the sink's thread. One lock guards the loaded tracks, the
// current mix and the generation, which every stop and play raises so that queued work and
// renders of an older play do nothing.
class EnginePlayback final : public TrackPlayback {
  // What tests wait for (core/Playback/tests/PlaybackProbes.hpp).
  friend class EnginePlaybackProbe;

 public:
  // Muted: everything runs as usual but the mix is silent (benchmarks, tests of timing).
  explicit EnginePlayback(std::shared_ptr<AudioSink> sink, bool muted = false);
  ~EnginePlayback() override;  // waits for queued work and ends the sink's run
  EnginePlayback(const EnginePlayback&) = delete;
  EnginePlayback& operator=(const EnginePlayback&) = delete;

  [[nodiscard]] std::expected<void, PlaybackFailure> load(const std::vector<std::filesystem::path>& tracks) override;
  std::expected<void, PlaybackFailure> play(double from, std::optional<double> to, Finished finished) override;
  void stop() override;
  void unload() override;
  double elapsed() const override;
  void setFailureHandler(std::function<void()> handler) override;

  struct Stretch;  // one track's part of a play
  struct Mix;      // the stretches of one play, mixed as the sink pulls them

 private:
  void begin(std::uint64_t generation, std::vector<Stretch> stretches, Finished finished);
  void render(std::span<float> frames, std::int64_t heardFrames);
  void broke(std::uint64_t generation);

  const std::shared_ptr<AudioSink> sink_;
  const float gain_;
  mutable std::mutex lock_;
  std::function<void()> failed_;
  std::vector<std::unique_ptr<TrackReader>> tracks_;
  std::uint64_t generation_ = 0;
  std::optional<double> startTime_;
  std::uint64_t runGeneration_ = 0;  // the play whose run the sink has started
  std::shared_ptr<Mix> mix_;
  base::SerialQueue engineQueue_{"app.tallowmere.playback-engine"};  // last: it goes first
};

}  // namespace tallowmere
