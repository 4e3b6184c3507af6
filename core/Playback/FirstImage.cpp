#include "core/Playback/FirstImage.hpp"
#include "core/Playback/MovieInput.hpp"

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "core/Capture/FFmpegPointers.hpp"

namespace tallowmere::FirstImage {
namespace {

// An opened movie's video track with its decoder. Only plain files, the MP4 demuxer and the
// H.264 decoder are allowed: movies may come from other devices.
class Movie {
 public:
  static std::unique_ptr<Movie> open(const std::filesystem::path& url) {
    auto movie = std::unique_ptr<Movie>(new Movie());
    movie->stream_ = MovieInput::openVideo(url, movie->format_);
    if (movie->stream_ < 0) return nullptr;
    const AVCodecParameters* parameters = movie->format_->streams[movie->stream_]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (parameters->codec_id != AV_CODEC_ID_H264 || !decoder) return nullptr;
    movie->codec_ = avcodec_alloc_context3(decoder);
    movie->packet_ = av_packet_alloc();
    movie->frame_ = av_frame_alloc();
    if (!movie->codec_ || !movie->packet_ || !movie->frame_ ||
        avcodec_parameters_to_context(movie->codec_, parameters) < 0 ||
        avcodec_open2(movie->codec_, decoder, nullptr) < 0)
      return nullptr;
    return movie;
  }
  ~Movie() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
  }

  AVStream* stream() const { return format_->streams[stream_]; }
  double seconds(std::int64_t timestamp) const { return double(timestamp) * av_q2d(stream()->time_base); }

  bool seek(double seconds) {
    const auto timestamp = std::int64_t(std::floor(seconds / av_q2d(stream()->time_base)));
    if (av_seek_frame(format_, stream_, timestamp, AVSEEK_FLAG_BACKWARD) < 0) return false;
    avcodec_flush_buffers(codec_);
    return true;
  }

  // The next decoded picture, or null at the end or on a failure. Valid until the next call.
  const AVFrame* next() {
    return MovieInput::nextTimedPicture(format_, codec_, stream_, packet_, frame_) ? frame_ : nullptr;
  }

  // Quarter turns clockwise the movie asks its pictures to be shown with.
  int quarterTurns() const {
    const auto* matrix =
        reinterpret_cast<const std::int32_t*>(av_stream_get_side_data(stream(), AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix) return 0;
    const double degrees = -av_display_rotation_get(matrix);  // counter-clockwise there
    if (!std::isfinite(degrees)) return 0;
    return ((int(std::lround(degrees / 90)) % 4) + 4) % 4;
  }

 private:
  Movie() = default;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
};

std::optional<Picture> toRGBA(const AVFrame& frame) {
  if (frame.width <= 0 || frame.height <= 0) return std::nullopt;
  SwsContext* scaler = sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width, frame.height,
                                      AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler) return std::nullopt;
  Picture picture{frame.width, frame.height, std::vector<std::uint8_t>(std::size_t(frame.width) * frame.height * 4)};
  std::uint8_t* planes[4] = {picture.rgba.data(), nullptr, nullptr, nullptr};
  const int strides[4] = {frame.width * 4, 0, 0, 0};
  const int rows = sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
  sws_freeContext(scaler);
  if (rows != frame.height) return std::nullopt;
  return picture;
}

Picture turned(const Picture& picture, int quarterTurns) {
  if (quarterTurns == 0) return picture;
  const bool sideways = quarterTurns % 2 == 1;
  Picture out{sideways ? picture.height : picture.width, sideways ? picture.width : picture.height,
              std::vector<std::uint8_t>(picture.rgba.size())};
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      int tx = x, ty = y;
      if (quarterTurns == 1) tx = picture.height - 1 - y, ty = x;
      if (quarterTurns == 2) tx = picture.width - 1 - x, ty = picture.height - 1 - y;
      if (quarterTurns == 3) tx = y, ty = picture.width - 1 - x;
      const auto* from = &picture.rgba[(std::size_t(y) * picture.width + x) * 4];
      std::copy(from, from + 4, &out.rgba[(std::size_t(ty) * out.width + tx) * 4]);
    }
  return out;
}

std::optional<double> firstTime(Movie& movie) {
  const AVFrame* frame = movie.next();
  if (!frame) return std::nullopt;
  return movie.seconds(frame->best_effort_timestamp);
}

}  // namespace

std::optional<double> firstFrameTime(const std::filesystem::path& url) {
  auto movie = Movie::open(url);
  return movie ? firstTime(*movie) : std::nullopt;
}

std::optional<Found> find(const std::filesystem::path& url, double position) {
  auto movie = Movie::open(url);
  if (!movie) return std::nullopt;
  const double wanted = std::isfinite(position) ? std::max(position, 0.0) : 0.0;
  const auto first = firstTime(*movie);
  if (!first) return std::nullopt;
  const double target = std::max(*first, wanted);
  // Half a tick of the 1/600 s movie timescale: a picture stored for the target's tick counts.
  const double reach = target + 1.0 / 1200;
  if (!movie->seek(target)) return std::nullopt;
  // Decoding runs from the key frame before the target; only the picture kept is converted.
  ffmpeg::FramePointer kept;
  while (const AVFrame* frame = movie->next()) {
    const bool after = movie->seconds(frame->best_effort_timestamp) > reach;
    if (after && kept) break;  // the picture before this one is the one on screen
    kept.reset(av_frame_clone(frame));
    if (!kept || after) break;  // nothing at or before the target: its first picture after it
  }
  if (!kept) return std::nullopt;
  const double time = movie->seconds(kept->best_effort_timestamp);
  const auto picture = toRGBA(*kept);
  if (!picture || !std::isfinite(time)) return std::nullopt;
  return Found{turned(*picture, movie->quarterTurns()), time};
}

double shownUntil(double seconds) { return std::ceil(seconds); }

}  // namespace tallowmere::FirstImage
