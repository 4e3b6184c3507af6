#pragma once

#include <filesystem>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace tallowmere::MovieInput {

// Opens a movie for reading its video track: only a plain file, only the MP4 demuxer, never a
// format guessed from the content (movies may come from other devices). On success `format`
// holds the opened input with its stream facts read, and the index of its best video stream is
// returned; on failure `format` is closed and -1 returned. The caller closes `format`.
int openVideo(const std::filesystem::path& path, AVFormatContext*& format);

// Takes the decoder's next picture that has a time to be shown at (one without is dropped): 0 with
// the picture in `frame`, or else the decoder's answer, AVERROR(EAGAIN) when it wants another
// packet and AVERROR_EOF at its end.
int receiveTimedPicture(AVCodecContext* codec, AVFrame* frame);

// Decodes the next picture of `stream` that has a time to be shown at into `frame`, reading the
// packets the decoder asks for from `format` through `packet`: false at the end of the movie or on
// a fault.
bool nextTimedPicture(AVFormatContext* format, AVCodecContext* codec, int stream, AVPacket* packet, AVFrame* frame);

}  // namespace tallowmere::MovieInput
