#pragma once

#include <memory>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

// FFmpeg's objects owned as unique pointers, each freed by the library's own call for it, so that
// every way out of a function that encodes or decodes frees what it made.
namespace tallowmere::ffmpeg {

struct FreeCodec {
  void operator()(AVCodecContext* codec) const;
};
struct CloseInput {
  void operator()(AVFormatContext* format) const;
};
struct FreeFrame {
  void operator()(AVFrame* frame) const;
};
struct FreePacket {
  void operator()(AVPacket* packet) const;
};

using CodecPointer = std::unique_ptr<AVCodecContext, FreeCodec>;
// A format context opened by avformat_open_input.
using InputPointer = std::unique_ptr<AVFormatContext, CloseInput>;
using FramePointer = std::unique_ptr<AVFrame, FreeFrame>;
using PacketPointer = std::unique_ptr<AVPacket, FreePacket>;

// Empty when the library could not allocate one.
FramePointer newFrame();
PacketPointer newPacket();

}  // namespace tallowmere::ffmpeg
