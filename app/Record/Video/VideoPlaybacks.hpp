#pragma once

#include <memory>

#include "core/Library/Media/RecordedVideo.hpp"
#include "core/Playback/VideoPlayback.hpp"

namespace tallowmere::app {

// The program's two movie players, one for each kind of video; the video pane loads them and
// the video window shows what they hold.
struct VideoPlaybacks {
  std::shared_ptr<VideoPlayback> screen;
  std::shared_ptr<VideoPlayback> camera;

  const std::shared_ptr<VideoPlayback>& of(RecordedVideo video) const {
    return video == RecordedVideo::screen ? screen : camera;
  }
};

}  // namespace tallowmere::app
