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

}  // namespace tallowmere::MovieInput
