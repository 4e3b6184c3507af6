#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "base/MonotonicSeconds.hpp"
#include "core/Playback/VideoSurface.hpp"

namespace tallowmere {

// Keeps one movie at the player's playhead with few commands. The movie runs on its own clock,
// so while both play it is only compared with the playhead now and then and corrected when it
// has drifted visibly or the playhead jumped; while paused it is sought to each new position.
class VideoFollower {
 public:
  static constexpr double tolerance = 0.1;   // seconds of drift that are corrected
  static constexpr double checkEvery = 2.0;  // seconds between two comparisons at least
  static constexpr double jump = 3.0;        // a move of the playhead this large while playing

  using Now = std::function<double()>;  // seconds on a monotonic clock
  // The surface is held weakly: a follower whose surface has gone does nothing.
  explicit VideoFollower(std::weak_ptr<VideoSurface> surface, Now now = base::monotonicSeconds);

  // Called whenever the player's position or play state changes, with the position in the
  // movie's time.
  void follow(bool playing, double position);

 private:
  std::weak_ptr<VideoSurface> surface_;
  Now now_;
  bool wasPlaying_ = false;
  std::optional<double> shown_;
  double checkedAt_ = -std::numeric_limits<double>::infinity();
};

}  // namespace tallowmere
