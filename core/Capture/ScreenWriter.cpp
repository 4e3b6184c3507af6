#include "core/Capture/ScreenWriter.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}
#include <libyuv/convert.h>

#include "core/Capture/FragmentedMovieFile.hpp"

namespace tallowmere {

namespace {

constexpr std::size_t waitingLimit = 8;  // pictures handed over but not yet encoded

std::int64_t ticks(double seconds) { return std::llround(seconds * ScreenWriter::timescale); }

}  // namespace

// Everything the encoder thread touches. The thread holds it too, so a finish that times out
// can leave the thread to end on its own.
struct ScreenWriter::Shared {
  base::files::Path url;
  Settings settings;
  double finishBound = 10;

  std::mutex mutex;
  std::condition_variable changed;
  struct Picture {
    std::shared_ptr<const PixelBuffer> pixels;
    std::int64_t pts;
  };
  std::deque<Picture> waiting;
  bool closing = false;
  std::atomic<bool> cancelled{false};
  std::optional<std::int64_t> endTicks;
  bool done = false;
  std::atomic<bool> failed{false};

  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* held = nullptr;  // the newest packet, written once the next one tells its duration
  bool hasHeld = false;
  std::optional<std::int64_t> lastKey;  // time of the last key frame, in ticks
  std::thread thread;

  ~Shared() {
    if (held) av_packet_free(&held);
    if (frame) av_frame_free(&frame);
    if (scaler) sws_freeContext(scaler);
    if (codec) avcodec_free_context(&codec);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  bool open();
  void run();
  bool encode(const Picture* picture);
  bool fillFrame(const PixelBuffer& pixels);
  bool write(AVPacket* packet);
  bool finishFile();
};

ScreenWriter::Settings ScreenWriter::settingsFor(const ScreenFormat& format, const ScreenQualitySet& quality) {
  constexpr double pixelsPerThread = 2.0 * 1280 * 720 * 15;  // a second's
  const double pixels = double(format.width) * double(format.height) * double(quality.imagesPerSecond);
  return Settings{format.width,
                  format.height,
                  quality.imagesPerSecond,
                  quality.averageBitRate,
                  int(std::lround(quality.imagesPerSecond * keyFrameSeconds)),
                  quality.peakBitRate / 8,
                  int(std::clamp(std::ceil(pixels / pixelsPerThread), 1.0, 4.0))};
}

bool ScreenWriter::Shared::open() {
  const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
  if (!h264) return false;
  if (avformat_alloc_output_context2(&format, nullptr, "mp4", url.c_str()) < 0 || !format) return false;
  stream = avformat_new_stream(format, nullptr);
  codec = avcodec_alloc_context3(h264);
  if (!stream || !codec) return false;
  codec->width = settings.width;
  codec->height = settings.height;
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  codec->time_base = AVRational{1, timescale};
  codec->framerate = AVRational{settings.imagesPerSecond, 1};
  codec->gop_size = settings.keyFrameImages;
  codec->max_b_frames = 0;
  codec->thread_count = settings.encoderThreads;
  codec->bit_rate = settings.averageBitRate;
  // The peak limit, no second of video above peak / 8 bytes, through the encoder's buffer model:
  // what any one second may carry is at most a full buffer plus one second at the maximum rate,
  // so the two share the peak. A quarter of it for the buffer leaves key frames room enough.
  const std::int64_t peakBits = std::int64_t(settings.peakBytesPerSecond) * 8;
  codec->rc_buffer_size = int(peakBits / 4);
  codec->rc_max_rate = peakBits - codec->rc_buffer_size;
  codec->profile = FF_PROFILE_H264_HIGH;
  if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "profile", "high", 0);
  av_dict_set(&options, "preset", "veryfast", 0);
  av_dict_set(&options, "tune", "zerolatency", 0);  // no look-ahead, no frame reordering
  // Key frames at most 4 s apart also when the picture rate drops: scene-cut key frames are fine.
  const int opened = avcodec_open2(codec, h264, &options);
  av_dict_free(&options);
  if (opened < 0) return false;
  if (avcodec_parameters_from_context(stream->codecpar, codec) < 0) return false;
  stream->time_base = AVRational{1, timescale};
  if (!FragmentedMovieFile::begin(format, url.string(), fragmentSeconds, timescale)) return false;
  avio_flush(format->pb);
  frame = av_frame_alloc();
  held = av_packet_alloc();
  if (!frame || !held) return false;
  frame->format = codec->pix_fmt;
  frame->width = codec->width;
  frame->height = codec->height;
  return av_frame_get_buffer(frame, 0) >= 0;
}

bool ScreenWriter::Shared::write(AVPacket* packet) {
  if ((packet->flags & AV_PKT_FLAG_KEY) && (!lastKey || packet->pts > *lastKey)) lastKey = packet->pts;
  av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
  packet->stream_index = stream->index;
  if (hasHeld) {
    held->duration = std::max<std::int64_t>(1, packet->pts - held->pts);
    if (av_interleaved_write_frame(format, held) < 0) return false;
    // A fragment the muxer completed goes to the disk at once, so a crash loses at most the
    // fragment being gathered.
    avio_flush(format->pb);
  }
  av_packet_move_ref(held, packet);
  hasHeld = true;
  return true;
}

bool ScreenWriter::Shared::encode(const Picture* picture) {
  if (picture) {
    if (av_frame_make_writable(frame) < 0 || !fillFrame(*picture->pixels)) return false;
    frame->pts = picture->pts;
    // The encoder counts pictures; a lane gives none while its video is off, so the 4 s between
    // key frames are kept in movie time here.
    const bool keyDue = !lastKey || picture->pts - *lastKey >= ticks(keyFrameSeconds);
    frame->pict_type = keyDue ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (keyDue) lastKey = picture->pts;
  }
  if (avcodec_send_frame(codec, picture ? frame : nullptr) < 0) return false;
  AVPacket* packet = av_packet_alloc();
  bool ok = true;
  while (ok) {
    const int got = avcodec_receive_packet(codec, packet);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) break;
    ok = got >= 0 && write(packet);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return ok;
}

// The picture into the frame's colour planes (BT.601, limited range). A picture of the movie's own
// size, as sources hand them over, is converted by libyuv's SIMD rows: at 1280 x 720 that takes a
// tenth of a millisecond where the scaler took milliseconds. Any other size goes through the scaler.
bool ScreenWriter::Shared::fillFrame(const PixelBuffer& p) {
  if (p.width == settings.width && p.height == settings.height)
    return libyuv::ARGBToI420(p.bytes.data(), p.bytesPerRow, frame->data[0], frame->linesize[0], frame->data[1],
                              frame->linesize[1], frame->data[2], frame->linesize[2], p.width, p.height) == 0;
  scaler = sws_getCachedContext(scaler, p.width, p.height, AV_PIX_FMT_BGRA, settings.width, settings.height,
                                AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler) return false;
  const std::uint8_t* source[1] = {p.bytes.data()};
  const int strides[1] = {p.bytesPerRow};
  sws_scale(scaler, source, strides, 0, p.height, frame->data, frame->linesize);
  return true;
}

bool ScreenWriter::Shared::finishFile() {
  if (!encode(nullptr)) return false;
  if (hasHeld) {
    // Without an end time the last picture is shown for one picture's time.
    const std::int64_t end =
        endTicks.value_or(held->pts + std::max<std::int64_t>(1, timescale / settings.imagesPerSecond));
    held->duration = std::max<std::int64_t>(1, end - held->pts);
    if (av_interleaved_write_frame(format, held) < 0) return false;
    hasHeld = false;
  }
  return av_write_trailer(format) >= 0;
}

void ScreenWriter::Shared::run() {
  bool ok = true;
  for (;;) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return !waiting.empty() || closing; });
    if (waiting.empty() || cancelled) break;
    Picture picture = std::move(waiting.front());
    waiting.pop_front();
    lock.unlock();
    changed.notify_all();
    if (ok && !(ok = encode(&picture))) failed = true;
  }
  if (ok && !cancelled && !finishFile()) failed = true;
  if (format && format->pb) avio_closep(&format->pb);
  std::lock_guard lock(mutex);
  done = true;
  changed.notify_all();
}

std::expected<std::unique_ptr<ScreenWriter>, ScreenWriter::Failure> ScreenWriter::create(
    const base::files::Path& url, const ScreenFormat& format, const ScreenQualitySet& quality, double finishBound) {
  (void)base::files::removeItem(url);
  auto shared = std::make_shared<Shared>();
  shared->url = url;
  shared->settings = settingsFor(format, quality);
  shared->finishBound = finishBound;
  if (shared->settings.width < 2 || shared->settings.height < 2 || shared->settings.imagesPerSecond < 1 ||
      !shared->open())
    return std::unexpected(Failure::couldNotStart);
  shared->thread = std::thread([shared] { shared->run(); });
  return std::unique_ptr<ScreenWriter>(new ScreenWriter(std::move(shared)));
}

ScreenWriter::ScreenWriter(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

ScreenWriter::~ScreenWriter() {
  finish(std::nullopt);
  if (shared_->thread.joinable()) shared_->thread.detach();
}

bool ScreenWriter::hasFailed() const { return shared_->failed; }

bool ScreenWriter::append(std::shared_ptr<const PixelBuffer> picture, double at, std::chrono::nanoseconds longestWait) {
  if (finished_ || hasFailed() || !picture || (lastTime_ && !(at > *lastTime_))) return false;
  {
    std::unique_lock lock(shared_->mutex);
    longestWait = std::clamp(longestWait, std::chrono::nanoseconds::zero(), std::chrono::nanoseconds(handOverWait));
    if (!shared_->changed.wait_for(lock, longestWait, [&] { return shared_->waiting.size() < waitingLimit; }))
      return false;
    shared_->waiting.push_back({std::move(picture), ticks(at)});
  }
  shared_->changed.notify_all();
  lastTime_ = at;
  ++images_;
  return true;
}

bool ScreenWriter::finish(std::optional<double> at) {
  if (finished_) return true;
  finished_ = true;
  {
    std::unique_lock lock(shared_->mutex);
    shared_->closing = true;
    if (at) shared_->endTicks = ticks(std::max(*at, lastTime_.value_or(0)));
    shared_->changed.notify_all();
    const auto bound = std::chrono::duration<double>(shared_->finishBound);
    if (!shared_->changed.wait_for(lock, bound, [&] { return shared_->done; })) return false;
  }
  if (shared_->thread.joinable()) shared_->thread.join();
  return true;
}

void ScreenWriter::cancel() {
  if (finished_) return;
  finished_ = true;
  {
    std::unique_lock lock(shared_->mutex);
    shared_->closing = shared_->cancelled = true;
    shared_->waiting.clear();
    shared_->changed.notify_all();
    const auto bound = std::chrono::duration<double>(shared_->finishBound);
    if (!shared_->changed.wait_for(lock, bound, [&] { return shared_->done; })) return;
  }
  if (shared_->thread.joinable()) shared_->thread.join();
}

std::int64_t ScreenWriter::bytes() const {
  struct stat facts {};
  if (::stat(shared_->url.c_str(), &facts) != 0) return 0;
  return facts.st_size;
}

}  // namespace tallowmere
