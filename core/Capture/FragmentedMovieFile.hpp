#pragma once

#include <string>

struct AVFormatContext;

namespace tallowmere::FragmentedMovieFile {

// Opens `path` (a local file, never another protocol) as the output of an MP4 context whose
// streams are set up, and writes its header: a fragmented MP4, a fragment at each key frame and
// at least every `fragmentSeconds`, with no edit list and the video on `timescale`, so that a
// crash loses at most the fragment being gathered and the first picture's time is kept as the
// movie's time. False when the file cannot be opened or the header not written.
bool begin(AVFormatContext* format, const std::string& path, double fragmentSeconds, int timescale);

}  // namespace tallowmere::FragmentedMovieFile
