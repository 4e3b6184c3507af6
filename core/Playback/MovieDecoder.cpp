#include "core/Playback/MovieDecoder.hpp"

#include <algorithm>
#include <cmath>

#include "core/Playback/MovieInput.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace tallowmere {

namespace {

// Half a tick of the 1/600 s movie timescale: a picture stored for the wanted tick counts as at it.
constexpr double movieDecoderHalfTick = 1.0 / 1200;

}  // namespace

struct MovieDecoder::Parts {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* shown = nullptr;    // the picture last given, while `hasShown`
  AVFrame* ahead = nullptr;    // decoded after it and not given yet, while `hasAhead`
  AVFrame* decoded = nullptr;  // the picture being decoded
  SwsContext* scaler = nullptr;
  int stream = -1;
  bool hasShown = false;
  bool hasAhead = false;
  // The decoder's place follows `shown`; false after a seek broke off, so the next one seeks.
  bool positioned = false;

  ~Parts() {
    sws_freeContext(scaler);
    av_frame_free(&decoded);
    av_frame_free(&ahead);
    av_frame_free(&shown);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  AVStream* video() const { return format->streams[stream]; }
  double seconds(const AVFrame* frame) const {
    return double(frame->best_effort_timestamp) * av_q2d(video()->time_base);
  }
  std::int64_t timestamp(double seconds) const {
    return std::int64_t(std::floor(seconds / av_q2d(video()->time_base)));
  }

  // The next picture in showing order into `decoded`; false at the end of the movie or on a fault.
  bool decode() { return MovieInput::nextTimedPicture(format, codec, stream, packet, decoded); }

  // The picture after `shown` into `decoded`: the one read ahead, or a newly decoded one.
  bool take() {
    if (!hasAhead) return decode();
    av_frame_unref(decoded);
    av_frame_move_ref(decoded, ahead);
    hasAhead = false;
    return true;
  }

  void keepAsShown() {
    av_frame_unref(shown);
    av_frame_move_ref(shown, decoded);
    hasShown = true;
  }
  void keepAhead() {
    av_frame_unref(ahead);
    av_frame_move_ref(ahead, decoded);
    hasAhead = true;
  }

  // Whether decoding on from `shown` reaches `target` without passing a key frame: then the
  // pictures between need no seek.
  bool reachesOnward(double target) const {
    if (!positioned || !hasShown || seconds(shown) > target + movieDecoderHalfTick) return false;
    if (shown->pkt_dts == AV_NOPTS_VALUE) return false;
    const int index = av_index_search_timestamp(video(), timestamp(target), AVSEEK_FLAG_BACKWARD);
    if (index < 0) return false;
    const AVIndexEntry* key = avformat_index_get_entry(video(), index);
    return key && key->timestamp <= shown->pkt_dts;
  }

  // Goes to the key frame at or before the target.
  bool reposition(double target) {
    positioned = false;
    hasShown = hasAhead = false;
    av_frame_unref(shown);
    av_frame_unref(ahead);
    if (av_seek_frame(format, stream, timestamp(target), AVSEEK_FLAG_BACKWARD) < 0) return false;
    avcodec_flush_buffers(codec);
    return true;
  }

  std::optional<VideoFrame> scaled(const AVFrame& frame, Box box) {
    if (frame.width <= 0 || frame.height <= 0) return std::nullopt;
    const Box size = fitted({frame.width, frame.height}, box);
    scaler = sws_getCachedContext(scaler, frame.width, frame.height, AVPixelFormat(frame.format), size.width,
                                  size.height, AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return std::nullopt;
    VideoFrame out{seconds(&frame), size.width, size.height,
                   std::vector<std::uint8_t>(std::size_t(size.width) * std::size_t(size.height) * 4)};
    std::uint8_t* planes[4] = {out.bgra.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {size.width * 4, 0, 0, 0};
    if (sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planes, strides) != size.height)
      return std::nullopt;
    return out;
  }
};

MovieDecoder::MovieDecoder(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
MovieDecoder::~MovieDecoder() = default;

std::unique_ptr<MovieDecoder> MovieDecoder::open(const std::filesystem::path& movie) {
  auto parts = std::make_unique<Parts>();
  parts->stream = MovieInput::openVideo(movie, parts->format);
  if (parts->stream < 0) return nullptr;
  const AVCodecParameters* parameters = parts->video()->codecpar;
  // Our movies hold H.264 pictures only; no other decoder reads what came from elsewhere.
  const AVCodec* decoder = parameters->codec_id == AV_CODEC_ID_H264 ? avcodec_find_decoder(AV_CODEC_ID_H264) : nullptr;
  if (!decoder) return nullptr;
  parts->codec = avcodec_alloc_context3(decoder);
  parts->packet = av_packet_alloc();
  parts->shown = av_frame_alloc();
  parts->ahead = av_frame_alloc();
  parts->decoded = av_frame_alloc();
  if (!parts->codec || !parts->packet || !parts->shown || !parts->ahead || !parts->decoded ||
      avcodec_parameters_to_context(parts->codec, parameters) < 0 || avcodec_open2(parts->codec, decoder, nullptr) < 0)
    return nullptr;
  // The first picture, which a seek before it shows.
  if (!parts->decode()) return nullptr;
  const double first = parts->seconds(parts->decoded);
  if (!std::isfinite(first)) return nullptr;
  parts->keepAsShown();
  parts->positioned = true;
  auto opened = std::unique_ptr<MovieDecoder>(new MovieDecoder(std::move(parts)));
  opened->firstTime_ = first;
  return opened;
}

std::optional<VideoFrame> MovieDecoder::seek(double seconds, Box box, const Superseded& superseded) {
  Parts& p = *parts_;
  const double target = std::max(std::isfinite(seconds) ? seconds : 0.0, firstTime_);
  const double reach = target + movieDecoderHalfTick;
  if (!p.reachesOnward(target) && !p.reposition(target)) return std::nullopt;
  p.positioned = false;
  // Only the picture kept at the end is scaled; the ones passed on the way are only decoded.
  while (p.take()) {
    if (p.seconds(p.decoded) > reach) {
      // The picture before this one is on screen then; with none before, this first one is.
      if (p.hasShown)
        p.keepAhead();
      else
        p.keepAsShown();
      break;
    }
    p.keepAsShown();
    if (superseded && superseded()) return std::nullopt;
  }
  if (!p.hasShown) return std::nullopt;
  p.positioned = true;
  return p.scaled(*p.shown, box);
}

std::optional<VideoFrame> MovieDecoder::next(Box box) {
  Parts& p = *parts_;
  if (!p.positioned || !p.take()) return std::nullopt;
  p.keepAsShown();
  return p.scaled(*p.shown, box);
}

std::optional<VideoFrame> MovieDecoder::again(Box box) {
  Parts& p = *parts_;
  if (!p.hasShown) return std::nullopt;
  return p.scaled(*p.shown, box);
}

MovieDecoder::Box MovieDecoder::fitted(Box picture, Box box) {
  if (box.width <= 0 || box.height <= 0 || picture.width <= 0 || picture.height <= 0) return picture;
  const double scale = std::min(double(box.width) / picture.width, double(box.height) / picture.height);
  return {std::max(1, int(std::lround(picture.width * scale))), std::max(1, int(std::lround(picture.height * scale)))};
}

}  // namespace tallowmere
