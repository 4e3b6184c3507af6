/*
 * Turns repeated reports of the playhead into play, pause and seek commands on a weakly held
 * surface. A change of play state is handled first, then paused moves, then jumps, and last the
 * timed drift check.
 */
#include "core/Playback/VideoFollower.hpp"

#include <cmath>

namespace tallowmere {

VideoFollower::VideoFollower(std::weak_ptr<VideoSurface> surface, Now now)
    : surface_(std::move(surface)), now_(std::move(now)) {}

void VideoFollower::follow(bool playing, double position) {
  const auto surface = surface_.lock();
  if (!surface) return;
  if (playing != wasPlaying_) {
    wasPlaying_ = playing;
    if (playing) {
      surface->play(position);
      checkedAt_ = now_();
    } else {
      surface->pause();
      surface->seek(position);
    }
    shown_ = position;
    return;
  }
  if (!playing) {
    if (shown_ == position) return;
    surface->seek(position);
    shown_ = position;
    return;
  }
  const double now = now_();
  if (shown_ && std::fabs(position - *shown_) > jump) {
    surface->play(position);
    checkedAt_ = now;
    shown_ = position;
    return;
  }
  // Kept up to date even when no command is sent, so the jump test measures the move since the
  // last report.
  shown_ = position;
  if (now - checkedAt_ < checkEvery) return;
  checkedAt_ = now;
  if (std::fabs(surface->currentTime() - position) > tolerance) surface->play(position);
}

}  // namespace tallowmere
