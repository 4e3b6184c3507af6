#pragma once

struct AVFormatContext;

namespace tallowmere::LocalMediaInput {

// Opens `url` (a path, or a "file:" address) for reading through the file protocol alone and the
// named demuxer alone, never a format guessed from the content: a file from another device or
// dropped in by the person reaches no other parser and makes no other file or address open.
// Answers libavformat's status: 0 with `format` open (the caller closes it), negative with
// `format` null. Reading the stream facts is left to the caller, who may not need them.
int open(AVFormatContext*& format, const char* url, const char* demuxer);

}  // namespace tallowmere::LocalMediaInput
