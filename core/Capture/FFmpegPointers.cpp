/*
 * Pairs FFmpeg objects with their library release calls and wraps new frames and packets in owning
 * pointers.
 */
#include "core/Capture/FFmpegPointers.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tallowmere::ffmpeg {

// The library nulls the pointer it is given, here only the parameter's copy.
void FreeCodec::operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
void CloseInput::operator()(AVFormatContext* format) const { avformat_close_input(&format); }
void FreeFrame::operator()(AVFrame* frame) const { av_frame_free(&frame); }
void FreePacket::operator()(AVPacket* packet) const { av_packet_free(&packet); }

FramePointer newFrame() { return FramePointer(av_frame_alloc()); }
PacketPointer newPacket() { return PacketPointer(av_packet_alloc()); }

}  // namespace tallowmere::ffmpeg
