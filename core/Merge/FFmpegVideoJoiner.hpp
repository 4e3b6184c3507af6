#pragma once

#include <filesystem>
#include <vector>

#include "core/Merge/VideoJoiner.hpp"

namespace tallowmere {

// Joins the movies of merged records with FFmpeg, in process. Movie time is recording time: a
// picture at second t of a source's movie lands at the source's offset + t in the joined movie,
// and pictures at or past the source's length are cut. A source without a movie leaves its
// stretch without pictures.
//
// When every movie is H.264 of one size and one encoder set-up, without reordered pictures, the
// pictures are copied as they are. Otherwise every movie is decoded and encoded again as the
// capture encodes its movies (`ScreenWriter`), at the size of the first movie, the others fitted
// into it. The joined file is written beside the destination and renamed over it once complete,
// so a failed join leaves nothing behind. Blocking file work: never on the main thread.
class FFmpegVideoJoiner final : public VideoJoiner {
 public:
  bool join(const std::vector<Stretch>& stretches, const std::filesystem::path& destination) override;
};

}  // namespace tallowmere
