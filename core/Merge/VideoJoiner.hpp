#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace tallowmere {

// Lays the screen or camera videos of merged records end to end in one MPEG-4 file: each stretch
// is its source's length, its video cut to it or followed by an empty stretch, and a source
// without a video is an empty stretch. Re-encodes only when the videos cannot follow each other
// in one track as they are. `FFmpegVideoJoiner` is the joiner.
class VideoJoiner {
 public:
  struct Stretch {
    std::optional<std::filesystem::path> video;
    double seconds = 0;
  };
  virtual ~VideoJoiner() = default;
  // False when the videos could not be read or the joined file not written.
  virtual bool join(const std::vector<Stretch>& stretches, const std::filesystem::path& destination) = 0;
};

}  // namespace tallowmere
