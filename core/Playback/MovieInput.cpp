#include "core/Playback/MovieInput.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace tallowmere::MovieInput {

int openVideo(const std::filesystem::path& path, AVFormatContext*& format) {
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", "mov", 0);
  const int opened = avformat_open_input(&format, path.c_str(), av_find_input_format("mp4"), &options);
  av_dict_free(&options);
  if (opened < 0) return -1;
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

}  // namespace tallowmere::MovieInput
