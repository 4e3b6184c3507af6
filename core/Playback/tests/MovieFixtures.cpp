/*
 * Encodes flat grey pictures into an MP4 with FFmpeg and reads a picture's number back from its
 * grey. `write` drains the encoder after each picture and once more after the flush, before the
 * trailer. `movieFixtureLuma` and `pictureNumber` are inverses and share the offset 16 and the
 * step 3, so they must change together. The greys repeat every 70 pictures: picture 70 reads back
 * as 0.
 */
#include "core/Playback/tests/MovieFixtures.hpp"

#include <algorithm>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include "core/Capture/FFmpegPointers.hpp"

namespace tallowmere::playbacktest {

namespace {

// The luma of picture k: 3 apart from one picture to the next, within the video range.
int movieFixtureLuma(int picture) { return 16 + 3 * (picture % 70); }

bool movieFixtureDrain(AVFormatContext* format, AVCodecContext* codec, AVStream* stream, AVPacket* packet) {
  for (;;) {
    const int got = avcodec_receive_packet(codec, packet);
    // Wanting more input and being fully flushed both end a drain normally; other errors fail the
    // write.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) return false;
    packet->duration = 1;  // one picture long, so the movie's end keeps the last picture
    // The muxer may replace the stream's time base when the header is written, so the times, the
    // duration of 1 included, are converted from encoder ticks here.
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    if (av_interleaved_write_frame(format, packet) < 0) return false;
  }
}

}  // namespace

bool write(const std::filesystem::path& path, const GreyMovie& movie) {
  AVFormatContext* format = nullptr;
  if (avformat_alloc_output_context2(&format, nullptr, "mp4", path.c_str()) < 0) return false;
  // Freeing the context does not close its file, so the deleter does that first, on early returns
  // too.
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> ownedFormat(format, [](AVFormatContext* f) {
    if (f->pb) avio_closep(&f->pb);
    avformat_free_context(f);
  });
  const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
  if (!encoder) return false;
  ffmpeg::CodecPointer codec(avcodec_alloc_context3(encoder));
  if (!codec) return false;
  codec->width = movie.width;
  codec->height = movie.height;
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  codec->time_base = AVRational{1, movie.perSecond};
  codec->framerate = AVRational{movie.perSecond, 1};
  codec->gop_size = movie.keyEvery;
  // This flag has to be set before the encoder opens, because the headers for the MP4 are made
  // then and copied to the stream below.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(codec->priv_data, "preset", "veryfast", 0);
  // No key frame where the grey changes: only every `keyEvery` pictures.
  const std::string keys =
      "scenecut=0:keyint=" + std::to_string(movie.keyEvery) + ":min-keyint=" + std::to_string(movie.keyEvery);
  av_opt_set(codec->priv_data, "x264-params", keys.c_str(), 0);
  if (avcodec_open2(codec.get(), encoder, nullptr) < 0) return false;
  AVStream* stream = avformat_new_stream(format, nullptr);
  if (!stream || avcodec_parameters_from_context(stream->codecpar, codec.get()) < 0) return false;
  stream->time_base = codec->time_base;
  if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(format, nullptr) < 0)
    return false;
  auto frame = ffmpeg::newFrame();
  auto packet = ffmpeg::newPacket();
  frame->width = movie.width;
  frame->height = movie.height;
  frame->format = AV_PIX_FMT_YUV420P;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
  // Times are counted in pictures: 4.2 s at 10 a second is tick 42, so picture 8 gets 50, or 5.0
  // s. Rounding keeps a product just under a whole number from losing a tick.
  const auto firstTick = std::llround(movie.first * movie.perSecond);
  for (int k = 0; k < movie.count; ++k) {
    // The encoder may still hold the last picture's buffer; without this, painting the next grey
    // could alter it.
    if (av_frame_make_writable(frame.get()) < 0) return false;
    for (int y = 0; y < movie.height; ++y)
      std::fill_n(frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0], movie.width, movieFixtureLuma(k));
    // Chroma planes are half size, rounded up for odd sizes, and 128 means no colour.
    for (int plane = 1; plane < 3; ++plane)
      for (int y = 0; y < (movie.height + 1) / 2; ++y)
        std::fill_n(frame->data[plane] + std::ptrdiff_t(y) * frame->linesize[plane], (movie.width + 1) / 2, 128);
    frame->pts = firstTick + k;
    if (avcodec_send_frame(codec.get(), frame.get()) < 0 ||
        !movieFixtureDrain(format, codec.get(), stream, packet.get()))
      return false;
  }
  // A null frame makes the encoder give up the pictures it still holds back.
  if (avcodec_send_frame(codec.get(), nullptr) < 0 || !movieFixtureDrain(format, codec.get(), stream, packet.get()))
    return false;
  return av_write_trailer(format) >= 0;
}

int pictureNumber(const VideoFrame& frame) {
  if (frame.width <= 0 || frame.height <= 0) return -1;
  // The middle pixel's byte offset, for rows of four-byte pixels without padding. Picture 28 has
  // luma 100 and a green of about 98, which gives 100.2 below and rounds to 28 again.
  const std::size_t middle =
      (std::size_t(frame.height / 2) * std::size_t(frame.width) + std::size_t(frame.width / 2)) * 4;
  // Video-range luma comes out as (luma - 16) x 255 / 219 in every colour.
  const double luma = frame.bgra[middle + 1] * 219.0 / 255 + 16;
  return int(std::lround((luma - 16) / 3));
}

}  // namespace tallowmere::playbacktest
