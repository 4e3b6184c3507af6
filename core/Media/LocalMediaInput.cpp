/*
 * Wraps avformat_open_input so that one demuxer name serves both as the forced input format and as
 * the format whitelist.
 */
#include "core/Media/LocalMediaInput.hpp"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

namespace tallowmere::LocalMediaInput {

int open(AVFormatContext*& format, const char* url, const char* demuxer) {
  format = nullptr;
  const AVInputFormat* forced = av_find_input_format(demuxer);
  if (!forced) return AVERROR_DEMUXER_NOT_FOUND;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", demuxer, 0);
  const int opened = avformat_open_input(&format, url, forced, &options);
  // avformat_open_input leaves the options it did not use in this dictionary, so it is freed
  // whether the open succeeded or failed.
  av_dict_free(&options);
  return opened;
}

}  // namespace tallowmere::LocalMediaInput
