#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

struct PlaybackFailure {
  std::string reason;  // a fixed word, e.g. "unavailable"
  bool operator==(const PlaybackFailure&) const = default;
};

// Plays the tracks of one record together.
class TrackPlayback {
 public:
  virtual ~TrackPlayback() = default;
  virtual std::expected<void, PlaybackFailure> load(const std::vector<std::filesystem::path>& tracks) = 0;
  virtual std::expected<void, PlaybackFailure> play(double startSeconds, std::optional<double> endSeconds,
                                                    std::function<void()> finished) = 0;
  virtual void stop() = 0;
  virtual double elapsed() const = 0;
  virtual void setFailureHandler(std::function<void(const PlaybackFailure&)> handler) = 0;
};

// Playback of an environment without a sound server: nothing loads.
class NoTrackPlayback final : public TrackPlayback {
 public:
  std::expected<void, PlaybackFailure> load(const std::vector<std::filesystem::path>&) override {
    return std::unexpected(PlaybackFailure{"unavailable"});
  }
  std::expected<void, PlaybackFailure> play(double, std::optional<double>, std::function<void()>) override {
    return std::unexpected(PlaybackFailure{"unavailable"});
  }
  void stop() override {}
  double elapsed() const override { return 0; }
  void setFailureHandler(std::function<void(const PlaybackFailure&)>) override {}
};

}  // namespace tallowmere
