#pragma once

#include <filesystem>

struct AVFormatContext;

namespace tallowmere::MovieInput {

// Opens a movie for reading its video track: only a plain file, only the MP4 demuxer, never a
// format guessed from the content (movies may come from other devices). On success `format`
// holds the opened input with its stream facts read, and the index of its best video stream is
// returned; on failure `format` is closed and -1 returned. The caller closes `format`.
int openVideo(const std::filesystem::path& path, AVFormatContext*& format);

}  // namespace tallowmere::MovieInput
