#include "core/Capture/FragmentedMovieFile.hpp"

#include <cstdint>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace tallowmere::FragmentedMovieFile {

bool begin(AVFormatContext* format, const std::string& path, double fragmentSeconds, int timescale) {
  AVDictionary* ioOptions = nullptr;
  av_dict_set(&ioOptions, "protocol_whitelist", "file", 0);
  const int io = avio_open2(&format->pb, path.c_str(), AVIO_FLAG_WRITE, nullptr, &ioOptions);
  av_dict_free(&ioOptions);
  if (io < 0) return false;
  AVDictionary* muxOptions = nullptr;
  // frag_discont with no edit list: the first fragment's base decode time is the first picture's
  // time, so the movie's time is the recording time from the very first picture on.
  av_dict_set(&muxOptions, "movflags", "frag_keyframe+empty_moov+default_base_moof+frag_discont", 0);
  av_dict_set_int(&muxOptions, "use_editlist", 0, 0);
  av_dict_set_int(&muxOptions, "frag_duration", std::int64_t(fragmentSeconds * 1'000'000), 0);
  av_dict_set_int(&muxOptions, "video_track_timescale", timescale, 0);
  // Keep the times as they are: the muxer would otherwise move the first picture to 0.
  format->avoid_negative_ts = AVFMT_AVOID_NEG_TS_MAKE_NON_NEGATIVE;
  const int header = avformat_write_header(format, &muxOptions);
  av_dict_free(&muxOptions);
  return header >= 0;
}

}  // namespace tallowmere::FragmentedMovieFile
