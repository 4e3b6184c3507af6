/*
 * Opens a movie's video track and pulls decoded pictures from it one by one, in FFmpeg's loop of
 * asking the decoder for a picture and feeding it a packet when it wants more.
 */
#include "core/Playback/MovieInput.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "core/Media/LocalMediaInput.hpp"

namespace tallowmere::MovieInput {

int openVideo(const std::filesystem::path& path, AVFormatContext*& format) {
  if (LocalMediaInput::open(format, path.c_str(), "mov") < 0) return -1;
  if (avformat_find_stream_info(format, nullptr) < 0) {
    avformat_close_input(&format);
    return -1;
  }
  const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream < 0) avformat_close_input(&format);
  return stream < 0 ? -1 : stream;
}

int receiveTimedPicture(AVCodecContext* codec, AVFrame* frame) {
  for (;;) {
    const int received = avcodec_receive_frame(codec, frame);
    if (received != 0 || frame->best_effort_timestamp != AV_NOPTS_VALUE) return received;
    av_frame_unref(frame);
  }
}

bool nextTimedPicture(AVFormatContext* format, AVCodecContext* codec, int stream, AVPacket* packet, AVFrame* frame) {
  av_frame_unref(frame);
  for (;;) {
    const int received = receiveTimedPicture(codec, frame);
    if (received == 0) return true;
    if (received != AVERROR(EAGAIN)) return false;
    if (av_read_frame(format, packet) < 0) {
      // The null packet starts draining: pictures the decoder still holds for reordering come out
      // first, and then its end-of-stream answer ends the loop.
      if (avcodec_send_packet(codec, nullptr) < 0) return false;
      continue;
    }
    // A packet of another stream, such as sound, counts as sent and is dropped, so the loop reads
    // on.
    const int sent = packet->stream_index == stream ? avcodec_send_packet(codec, packet) : 0;
    av_packet_unref(packet);
    if (sent < 0 && sent != AVERROR(EAGAIN)) return false;
  }
}

}  // namespace tallowmere::MovieInput
