#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace tallowmere {

enum class PlaybackFailure {
  noTrackOpened,  // no track file of the list could be opened, or none is loaded
};

// Plays the track files of one record together, sample-exact in step, from a time to a time.
// Calls return at once and may come from any thread.
class TrackPlayback {
 public:
  using Finished = std::function<void()>;

  virtual ~TrackPlayback() = default;
  // Stops any sound and replaces what was loaded with the files that open; fails when none
  // opens, leaving the earlier tracks loaded.
  [[nodiscard]] virtual std::expected<void, PlaybackFailure> load(const std::vector<std::filesystem::path>& tracks) = 0;
  // Starts every loaded track at `from` seconds of record time, each ending at `to` or at its
  // file's end. `finished` runs exactly once, on any thread, when every track that had sound in
  // the range has been heard to its end, or at once (before returning) when none has. It must
  // not call back into the playback. Fails only when nothing is loaded. A value that is not a
  // number counts as 0; negative ones too.
  [[nodiscard]] virtual std::expected<void, PlaybackFailure> play(double from, std::optional<double> to,
                                                                  Finished finished) = 0;
  // Silences the tracks; no `finished` of an earlier play runs after it returns.
  virtual void stop() = 0;
  // Stops and lets go of the loaded tracks (their files are closed); plays then fail.
  virtual void unload() = 0;
  // Seconds the current play has been heard, since `from`; 0 while stopped or before sound
  // comes out; never negative.
  virtual double elapsed() const = 0;
  // Runs, on any thread, when a play cannot start or keep up its sound; that play then never
  // finishes.
  virtual void setFailureHandler(std::function<void()> handler) = 0;
};

// Playback of an environment without a sound output: nothing loads.
class NoTrackPlayback final : public TrackPlayback {
 public:
  [[nodiscard]] std::expected<void, PlaybackFailure> load(const std::vector<std::filesystem::path>&) override {
    return std::unexpected(PlaybackFailure::noTrackOpened);
  }
  [[nodiscard]] std::expected<void, PlaybackFailure> play(double, std::optional<double>, Finished) override {
    return std::unexpected(PlaybackFailure::noTrackOpened);
  }
  void stop() override {}
  void unload() override {}
  double elapsed() const override { return 0; }
  void setFailureHandler(std::function<void()>) override {}
};

}  // namespace tallowmere
