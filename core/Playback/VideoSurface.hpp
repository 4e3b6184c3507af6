#pragma once

namespace tallowmere {

// One movie on screen, as the video pane shows it; the follower drives it. Times are seconds of
// the movie, which are seconds of the recording. Called on the main thread only.
class VideoSurface {
 public:
  virtual ~VideoSurface() = default;
  // Shows the picture at that time, still.
  virtual void seek(double seconds) = 0;
  // Plays the movie from that time.
  virtual void play(double seconds) = 0;
  // Stops the movie where it is.
  virtual void pause() = 0;
  // The movie time shown now.
  virtual double currentTime() const = 0;
};

}  // namespace tallowmere
