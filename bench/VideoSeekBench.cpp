/*
 * Compares the time of exact seeks through `MovieDecoder` with that of a hand-written loop over
 * the FFmpeg libraries. `seekBenchMovie` writes the movie once for both, and `seekBenchTimes`
 * gives both the same list. Each opens its decoder before the timed loop, so an iteration is 50
 * seeks with their decoding and scaling, and the items per second are seeks per second.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "core/Playback/MovieDecoder.hpp"
#include "core/Playback/tests/MovieFixtures.hpp"

// Exact seeks of the video pane's decoder beside a plain libavformat/libavcodec loop doing the
// same work: a seek to the key frame before the time, decoding on to the last picture at or
// before it, that picture scaled to a pane's size. The movie is 1080p, 25 pictures a second, a
// key frame every 5 s, 40 s long; both take the same 50 times in the same order.
namespace {

namespace fs = std::filesystem;
using namespace tallowmere;

constexpr int seekBenchSeeks = 50;
constexpr MovieDecoder::Box seekBenchBox{960, 540};

const fs::path& seekBenchMovie() {
  static const fs::path movie = [] {
    av_log_set_level(AV_LOG_ERROR);
    const auto url = fs::temp_directory_path() / ("tallowmere-bench-seeks-" + std::to_string(::getpid()) + ".mp4");
    playbacktest::GreyMovie shape{
        .width = 1920, .height = 1080, .perSecond = 25, .keyEvery = 125, .first = 0, .count = 1000};
    // A movie that could not be written whole is removed, so that opening it fails and the
    // benchmarks report an error instead of timing a partial file.
    if (!playbacktest::write(url, shape)) fs::remove(url);
    return url;
  }();
  return movie;
}

std::vector<double> seekBenchTimes() {
  std::vector<double> times;
  std::uint32_t state = 20261219;
  for (int k = 0; k < seekBenchSeeks; ++k) {
    // A fixed start and unsigned arithmetic, which wraps at 2^32, give the same times on each run.
    state = state * 1664525u + 1013904223u;
    // Whole milliseconds from 0 to 38.999 s, short of the last picture at 39.96 s, so a later
    // picture exists for each time. For 12.345 s the key frame is at 10 s and the picture wanted
    // at 12.32 s.
    times.push_back(double(state % 39'000) / 1000.0);
  }
  return times;
}

void exactSeeksOfThePanesDecoder(benchmark::State& state) {
  auto decoder = MovieDecoder::open(seekBenchMovie());
  if (!decoder) return state.SkipWithError("the movie did not open");
  const auto times = seekBenchTimes();
  for (auto _ : state)
    for (const double t : times) {
      auto picture = decoder->seek(t, seekBenchBox);
      if (!picture) return state.SkipWithError("a seek failed");
      benchmark::DoNotOptimize(picture->bgra.data());
    }
  state.SetItemsProcessed(state.iterations() * seekBenchSeeks);
}
BENCHMARK(exactSeeksOfThePanesDecoder)->Unit(benchmark::kMillisecond);

// The same with libavformat and libavcodec alone, nothing kept between seeks.
void exactSeeksOfAPlainLoop(benchmark::State& state) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, seekBenchMovie().c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(format, nullptr) < 0)
    return state.SkipWithError("the movie did not open");
  const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVCodec* decoder = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
  AVCodecContext* codec = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
  avcodec_open2(codec, decoder, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  AVFrame* kept = av_frame_alloc();
  SwsContext* scaler = nullptr;
  std::vector<std::uint8_t> bgra(std::size_t(seekBenchBox.width) * seekBenchBox.height * 4);
  const double base = av_q2d(format->streams[stream]->time_base);
  const auto times = seekBenchTimes();
  for (auto _ : state)
    for (const double t : times) {
      // The time in the stream's own ticks, rounded down; the flag asks for a key frame at or
      // before it, from which decoding can start.
      av_seek_frame(format, stream, std::int64_t(std::floor(t / base)), AVSEEK_FLAG_BACKWARD);
      // The decoder still holds pictures and references from the last place; without the flush
      // they could mix into this seek.
      avcodec_flush_buffers(codec);
      // Emptied so that `kept->buf[0]` tells whether this seek has yet held a picture.
      av_frame_unref(kept);
      bool done = false;
      while (!done && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        while (!done && avcodec_receive_frame(codec, frame) == 0) {
          // Pictures lie 0.04 s apart, so 1/1200 s of slack only absorbs rounding of a picture's
          // time. For 12.345 s the picture at 12.32 is kept and the one at 12.36 ends the search.
          // The first picture is kept even if it lies after the time, so there is one to scale.
          if (double(frame->best_effort_timestamp) * base > t + 1.0 / 1200 && kept->buf[0]) {
            done = true;
          } else {
            // `av_frame_move_ref` overwrites its target without releasing it, so the picture held
            // before must be let go first.
            av_frame_unref(kept);
            av_frame_move_ref(kept, frame);
          }
          av_frame_unref(frame);
        }
      }
      // Returns the same scaler while sizes and format stay the same, so it is set up on the first
      // seek and reused.
      scaler = sws_getCachedContext(scaler, kept->width, kept->height, AVPixelFormat(kept->format), seekBenchBox.width,
                                    seekBenchBox.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
      std::uint8_t* planes[4] = {bgra.data(), nullptr, nullptr, nullptr};
      // BGRA is one packed plane of 4 bytes a pixel: 960 * 4 = 3840 bytes a row.
      const int strides[4] = {seekBenchBox.width * 4, 0, 0, 0};
      sws_scale(scaler, kept->data, kept->linesize, 0, kept->height, planes, strides);
      benchmark::DoNotOptimize(bgra.data());
    }
  state.SetItemsProcessed(state.iterations() * seekBenchSeeks);
  sws_freeContext(scaler);
  av_frame_free(&kept);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
}
BENCHMARK(exactSeeksOfAPlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
