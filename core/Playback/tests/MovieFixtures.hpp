#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "core/Playback/MovieDecoder.hpp"

namespace tallowmere::playbacktest {

// A small H.264 movie made for a test: `count` pictures, `perSecond` a second from `first`
// seconds on, each a flat grey that tells its number, a key frame only every `keyEvery` pictures.
struct GreyMovie {
  int width = 64;
  int height = 36;
  int perSecond = 10;
  int keyEvery = 250;
  double first = 4.2;
  int count = 60;

  double time(int picture) const { return first + double(picture) / perSecond; }
};

// Writes it as an MP4 file with libx264 (B-frames as its fast preset makes them); false when
// FFmpeg could not.
bool write(const std::filesystem::path& path, const GreyMovie& movie);

// The number of the picture a decoded frame shows, read from its grey; -1 for an empty frame.
int pictureNumber(const VideoFrame& frame);

}  // namespace tallowmere::playbacktest
