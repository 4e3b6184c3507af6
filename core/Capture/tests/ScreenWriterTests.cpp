#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include "base/Files.hpp"
#include "core/Capture/ScreenWriter.hpp"
#include "testsupport/Eventually.hpp"

namespace {

using tallowmere::PixelBuffer;
using tallowmere::ScreenFormat;
using tallowmere::ScreenQuality;
using tallowmere::ScreenQualitySet;
using tallowmere::ScreenWriter;
namespace fs = std::filesystem;

// A moving picture, so that the encoder has something to do in every frame.
std::shared_ptr<const PixelBuffer> picture(int width, int height, int step) {
  auto p = std::make_shared<PixelBuffer>();
  p->width = width;
  p->height = height;
  p->bytesPerRow = width * 4;
  p->bytes.resize(std::size_t(p->bytesPerRow) * height);
  // Through a plain pointer, the rows being contiguous: the buffer's accessors called for each
  // pixel made the pictures the costliest part of the cases in the debug build.
  std::uint8_t* px = p->bytes.data();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x, px += 4) {
      px[0] = std::uint8_t(x + step * 3);
      px[1] = std::uint8_t(y * 2 + step);
      px[2] = std::uint8_t((x ^ y) + step * 5);
      px[3] = 255;
    }
  return p;
}

struct Movie {
  AVCodecID codec = AV_CODEC_ID_NONE;
  int profile = 0;
  int width = 0, height = 0;
  AVRational timeBase{0, 1};
  AVRational frameRate{0, 1};
  std::vector<std::int64_t> pts, dts, sizes;
  std::vector<bool> key;
  double trackEnd = 0;  // where the track's last picture ends, in seconds
};

std::optional<Movie> readMovie(const fs::path& path) {
  AVFormatContext* format = nullptr;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const int opened = avformat_open_input(&format, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return std::nullopt;
  std::optional<Movie> movie;
  if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1) {
    const AVStream* s = format->streams[0];
    Movie m;
    m.codec = s->codecpar->codec_id;
    m.profile = s->codecpar->profile;
    m.width = s->codecpar->width;
    m.height = s->codecpar->height;
    m.timeBase = s->time_base;
    m.frameRate = s->r_frame_rate;
    // The demuxer adds up the stored sample durations, so this is the end the file records.
    m.trackEnd = double(s->duration) * av_q2d(s->time_base);
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
      m.pts.push_back(packet->pts);
      m.dts.push_back(packet->dts);
      m.key.push_back(packet->flags & AV_PKT_FLAG_KEY);
      m.sizes.push_back(packet->size);
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
    movie = m;
  }
  avformat_close_input(&format);
  return movie;
}

// One colour all over, blue, green, red in that byte order.
std::shared_ptr<const PixelBuffer> filled(int width, int height, std::uint8_t blue, std::uint8_t green,
                                          std::uint8_t red) {
  auto p = std::make_shared<PixelBuffer>();
  p->width = width;
  p->height = height;
  p->bytesPerRow = width * 4;
  p->bytes.resize(std::size_t(p->bytesPerRow) * height);
  for (std::size_t i = 0; i < p->bytes.size(); i += 4) {
    p->bytes[i] = blue;
    p->bytes[i + 1] = green;
    p->bytes[i + 2] = red;
    p->bytes[i + 3] = 255;
  }
  return p;
}

// The luma and the two chroma values at the centre of every picture of a movie, in showing order.
std::vector<std::array<int, 3>> centreColours(const fs::path& path) {
  std::vector<std::array<int, 3>> colours;
  AVFormatContext* format = nullptr;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const int opened = avformat_open_input(&format, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return colours;
  if (avformat_find_stream_info(format, nullptr) < 0) {
    avformat_close_input(&format);
    return colours;
  }
  AVCodecContext* codec = avcodec_alloc_context3(avcodec_find_decoder(format->streams[0]->codecpar->codec_id));
  avcodec_parameters_to_context(codec, format->streams[0]->codecpar);
  avcodec_open2(codec, codec->codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto take = [&] {
    while (avcodec_receive_frame(codec, frame) >= 0) {
      const int x = frame->width / 2, y = frame->height / 2;
      colours.push_back({frame->data[0][y * frame->linesize[0] + x], frame->data[1][y / 2 * frame->linesize[1] + x / 2],
                         frame->data[2][y / 2 * frame->linesize[2] + x / 2]});
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    avcodec_send_packet(codec, packet);
    av_packet_unref(packet);
    take();
  }
  avcodec_send_packet(codec, nullptr);
  take();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  return colours;
}

// Tests hand pictures over faster than real time, so the encoder may be behind: a picture it
// refuses as busy is handed over again, as a later slot of a lane would.
bool feed(ScreenWriter& writer, std::shared_ptr<const PixelBuffer> pixels, double at) {
  for (int tries = 0; tries < 200; ++tries)
    if (writer.append(pixels, at)) return true;
  return false;
}

class ScreenWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    av_log_set_level(AV_LOG_ERROR);  // the encoder's statistics are no test output
    char pattern[] = "/tmp/tallowmere-movie-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
  ScreenFormat format_{640, 360, 320, 180};
};

TEST(ScreenWriterSettings, EachQualityGivesItsKeyFrameSpacingAndDataRateLimit) {
  struct Case {
    ScreenQuality quality;
    int keyFrameImages, imagesPerSecond, averageBitRate, peakBytes;
  };
  const std::vector<Case> cases{{ScreenQuality::smallest, 60, 15, 300'000, 75'000},
                                {ScreenQuality::balanced, 60, 15, 900'000, 225'000},
                                {ScreenQuality::sharpest, 120, 30, 2'000'000, 500'000}};
  for (const auto& c : cases) {
    const auto s = ScreenWriter::settingsFor(ScreenFormat{1920, 1080, 1280, 720}, ScreenQualitySet::of(c.quality));
    EXPECT_EQ(
        s, (ScreenWriter::Settings{1280, 720, c.imagesPerSecond, c.averageBitRate, c.keyFrameImages, c.peakBytes, 1}));
  }
  auto odd = ScreenQualitySet::of(ScreenQuality::smallest);
  odd.peakBitRate = 1'000'001;
  EXPECT_EQ(ScreenWriter::settingsFor(ScreenFormat{2, 2, 2, 2}, odd).peakBytesPerSecond, 125'000);
}

// The encoder's threads grow with the pixels it encodes a second, one for each twice 1280 x 720 at
// 15, from one to four.
TEST(ScreenWriterSettings, TheEncoderTakesAThreadForEachTwiceTheWorkOf720pAt15) {
  struct Case {
    int width, height;
    ScreenQuality quality;
    int threads;
  };
  const std::vector<Case> cases{{320, 180, ScreenQuality::smallest, 1},   {1280, 720, ScreenQuality::smallest, 1},
                                {1920, 1080, ScreenQuality::balanced, 2}, {2560, 1440, ScreenQuality::balanced, 2},
                                {1920, 1200, ScreenQuality::sharpest, 3}, {2560, 1440, ScreenQuality::sharpest, 4},
                                {5120, 2880, ScreenQuality::sharpest, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const ScreenFormat format{c.width, c.height, c.width, c.height};
    EXPECT_EQ(ScreenWriter::settingsFor(format, ScreenQualitySet::of(c.quality)).encoderThreads, c.threads);
  }
}

// Pictures of the movie's own size take the fast conversion, others the scaler: both give the
// movie the studio-range BT.601 colours of the picture (what players assume of such a movie).
TEST_F(ScreenWriterTest, EveryPictureKeepsItsColoursWhetherOfTheMoviesSizeOrScaled) {
  struct Colour {
    const char* name;
    std::uint8_t blue, green, red;
    std::array<int, 3> yuv;  // Y, Cb, Cr
  };
  const std::vector<Colour> colours{{"red", 0, 0, 255, {81, 90, 240}},
                                    {"green", 0, 255, 0, {145, 54, 34}},
                                    {"blue", 255, 0, 0, {41, 240, 110}},
                                    {"grey", 128, 128, 128, {126, 128, 128}}};
  struct Size {
    const char* what;
    int width, height;
  };
  for (const Size size : {Size{"the movie's size", 320, 180}, Size{"twice it, scaled", 640, 360}}) {
    SCOPED_TRACE(size.what);
    const auto path = folder_ / (std::to_string(size.width) + ".mp4");
    auto writer = ScreenWriter::create(path, format_, ScreenQualitySet::of(ScreenQuality::balanced), 10).value();
    double at = 0;
    for (const auto& c : colours)
      for (int i = 0; i < 3; ++i, at += 1.0 / 15)
        ASSERT_TRUE(feed(*writer, filled(size.width, size.height, c.blue, c.green, c.red), at));
    ASSERT_TRUE(writer->finish(std::nullopt));
    const auto found = centreColours(path);
    ASSERT_EQ(found.size(), colours.size() * 3);
    for (std::size_t i = 0; i < colours.size(); ++i) {
      SCOPED_TRACE(colours[i].name);
      const auto& last = found[i * 3 + 2];  // the encoder has settled on the colour by its third picture
      for (int plane = 0; plane < 3; ++plane) EXPECT_NEAR(last[plane], colours[i].yuv[plane], 3) << plane;
    }
  }
}

TEST_F(ScreenWriterTest, PicturesAreTakenOnlyInIncreasingTimeAndNotAfterTheFinish) {
  auto writer =
      ScreenWriter::create(folder_ / "screen.mp4", format_, ScreenQualitySet::of(ScreenQuality::smallest), 10).value();
  struct Step {
    double at;
    bool taken;
  };
  const std::vector<Step> steps{{10.0, true}, {10.0, false}, {9.9, false}, {10.0667, true}};
  int n = 0;
  for (const auto& step : steps) EXPECT_EQ(writer->append(picture(640, 360, n++), step.at), step.taken) << step.at;
  EXPECT_TRUE(writer->finish(std::nullopt));
  EXPECT_FALSE(writer->append(picture(640, 360, n++), 11));
  EXPECT_TRUE(writer->finish(12)) << "a second finish returns at once";
  EXPECT_EQ(writer->images(), 2);
}

TEST_F(ScreenWriterTest, TheMovieIsHighProfileH264WithoutBFramesOnRecordingTime) {
  const auto path = folder_ / "screen.mp4";
  ASSERT_TRUE(base::files::writeAtomically(path, std::string_view("an older movie")));
  auto writer = ScreenWriter::create(path, format_, ScreenQualitySet::of(ScreenQuality::smallest), 10).value();
  // 10 s at 15 pictures a second, starting at recording second 12.
  const int count = 150;
  for (int i = 0; i < count; ++i) ASSERT_TRUE(feed(*writer, picture(640, 360, i), 12.0 + i / 15.0)) << i;
  ASSERT_TRUE(writer->finish(22.5));
  EXPECT_GT(writer->bytes(), 1000);
  EXPECT_FALSE(writer->hasFailed());

  auto movie = readMovie(path);
  ASSERT_TRUE(movie.has_value()) << "the older file was replaced by a readable movie";
  EXPECT_EQ(movie->codec, AV_CODEC_ID_H264);
  EXPECT_EQ(movie->profile, FF_PROFILE_H264_HIGH);
  EXPECT_EQ(movie->width, 320);
  EXPECT_EQ(movie->height, 180);
  EXPECT_EQ(movie->timeBase.den, 600);
  EXPECT_EQ(av_cmp_q(movie->frameRate, AVRational{15, 1}), 0);
  ASSERT_EQ(movie->pts.size(), std::size_t(count));
  // Movie time is recording time: picture i is shown at 12 s + i/15 s, 40 ticks of 1/600 s apart.
  for (int i = 0; i < count; ++i) EXPECT_EQ(movie->pts[i], 12 * 600 + 40 * i) << i;
  // No B-frames: decoding order is showing order.
  EXPECT_EQ(movie->pts, movie->dts);
  // Key frames at most 4 s (60 pictures) apart, the first picture being one.
  ASSERT_TRUE(movie->key.front());
  std::int64_t lastKey = movie->pts.front();
  for (std::size_t i = 0; i < movie->key.size(); ++i) {
    if (!movie->key[i]) continue;
    EXPECT_LE(movie->pts[i] - lastKey, 4 * 600) << i;
    lastKey = movie->pts[i];
  }
  EXPECT_LE(movie->pts.back() + 40 - lastKey, 4 * 600) << "the last key frame is not too far back either";
  EXPECT_NEAR(movie->trackEnd, 22.5, 0.002) << "the last picture lasts until the recording ended";
}

TEST_F(ScreenWriterTest, AMovieThatIsNeverFinishedIsReadableUpToItsLastFragment) {
  const auto path = folder_ / "camera.mp4";
  const auto copy = folder_ / "after-crash.mp4";
  auto writer = ScreenWriter::create(path, format_, ScreenQualitySet::of(ScreenQuality::smallest), 10).value();
  for (int i = 0; i < 90; ++i) ASSERT_TRUE(feed(*writer, picture(640, 360, i), i / 15.0));
  // The encoder thread writes on its own; wait until the first fragments are on disk.
  ASSERT_TRUE(tallowmere::testsupport::eventually([&] { return writer->bytes() >= 4000; }));
  fs::copy_file(path, copy);
  auto movie = readMovie(copy);
  ASSERT_TRUE(movie.has_value());
  EXPECT_GT(movie->pts.size(), 0u);
  EXPECT_EQ(movie->codec, AV_CODEC_ID_H264);
}

// Pictures the encoder cannot squeeze: every pixel random.
std::shared_ptr<const PixelBuffer> noise(int width, int height, std::mt19937_64& random) {
  auto p = std::make_shared<PixelBuffer>();
  p->width = width;
  p->height = height;
  p->bytesPerRow = width * 4;
  p->bytes.resize(std::size_t(p->bytesPerRow) * height);
  // Eight random bytes a draw: a draw a byte made this the slowest part of the case.
  for (std::size_t at = 0; at + 8 <= p->bytes.size(); at += 8) {
    const std::uint64_t draw = random();
    std::memcpy(&p->bytes[at], &draw, 8);
  }
  return p;
}

TEST_F(ScreenWriterTest, NoSecondOfVideoGoesAboveThePeakRate) {
  const auto path = folder_ / "screen.mp4";
  const auto quality = ScreenQualitySet::of(ScreenQuality::smallest);
  auto writer = ScreenWriter::create(path, format_, quality, 10).value();
  std::mt19937_64 random(7);
  const int count = 15 * 20;
  // A still screen for 10 s saves bits an average-rate encoder would spend at once on the
  // 3 s of change that follow.
  const auto still = picture(640, 360, 0);
  for (int i = 0; i < count; ++i)
    ASSERT_TRUE(feed(*writer, i >= 150 && i < 195 ? noise(640, 360, random) : still, i / 15.0));
  ASSERT_TRUE(writer->finish(count / 15.0));
  auto movie = readMovie(path);
  ASSERT_TRUE(movie.has_value());
  std::int64_t largest = 0;
  for (std::size_t first = 0; first + 15 <= movie->sizes.size(); ++first) {
    std::int64_t window = 0;
    for (std::size_t i = first; i < first + 15; ++i) window += movie->sizes[i];
    largest = std::max(largest, window);
  }
  EXPECT_LE(largest, quality.peakBitRate / 8);
}

TEST_F(ScreenWriterTest, TheMovieEndsAtTheFinishOrAtItsLastPicture) {
  struct Case {
    const char* name;
    std::optional<double> finishAt;
    double end;  // seconds
  };
  // Pictures at 20.0 s up to 21.9333 s (30 at 15 a second).
  const double lastPicture = 20.0 + 29 / 15.0;
  const std::vector<Case> cases{
      {"a finish after the last picture holds it until then", 22.5, 22.5},
      {"a finish before the last picture cannot cut it short", 21.0, lastPicture + 1 / 600.0},
      {"without a finish time the last picture lasts one picture", std::nullopt, lastPicture + 1 / 15.0},
  };
  for (const auto& c : cases) {
    const auto path = folder_ / "camera.mp4";
    auto writer = ScreenWriter::create(path, format_, ScreenQualitySet::of(ScreenQuality::smallest), 10).value();
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(feed(*writer, picture(640, 360, i), 20.0 + i / 15.0));
    ASSERT_TRUE(writer->finish(c.finishAt));
    writer.reset();
    auto movie = readMovie(path);
    ASSERT_TRUE(movie.has_value()) << c.name;
    EXPECT_EQ(movie->pts.front(), 20 * 600) << c.name;
    EXPECT_NEAR(movie->trackEnd, c.end, 0.5 / 600) << c.name;
  }
}

TEST_F(ScreenWriterTest, ACancelledMovieTakesNoMorePicturesAndNeedsNoFinish) {
  const auto path = folder_ / "screen.mp4";
  auto writer = ScreenWriter::create(path, format_, ScreenQualitySet::of(ScreenQuality::smallest), 10).value();
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(feed(*writer, picture(640, 360, i), i / 15.0));
  writer->cancel();
  EXPECT_FALSE(writer->append(picture(640, 360, 21), 5));
  EXPECT_TRUE(writer->finish(6));
  EXPECT_TRUE(fs::exists(path)) << "what was written stays";
}

TEST_F(ScreenWriterTest, AWriterThatCannotMakeItsFileDoesNotStart) {
  auto writer = ScreenWriter::create(folder_ / "missing" / "screen.mp4", format_,
                                     ScreenQualitySet::of(ScreenQuality::smallest), 10);
  ASSERT_FALSE(writer.has_value());
  EXPECT_EQ(writer.error(), ScreenWriter::Failure::couldNotStart);
}

}  // namespace

namespace {

// A lane hands over no pictures while its video is off (switched off, display asleep, camera
// gone), and a screen that changes slowly may be thinned by its source. Key frames are counted
// in movie time all the same: a picture 4 s or more after the last key frame is one itself, so
// that seeking never decodes from further back than that.
TEST_F(ScreenWriterTest, APictureFourSecondsAfterTheLastKeyFrameIsOneAlsoAcrossGapsInTheMovie) {
  struct Case {
    const char* name;
    std::vector<double> times;
  };
  std::vector<double> gap, sparse;
  for (int i = 0; i < 15; ++i) gap.push_back(i / 15.0);
  for (int i = 0; i < 15; ++i) gap.push_back(20 + i / 15.0);
  for (int i = 0; i < 10; ++i) sparse.push_back(1.5 * i);
  const std::vector<Case> cases{{"a second of pictures, 19 s off, a second more", gap},
                                {"a picture every 1.5 s", sparse}};
  const auto still = picture(640, 360, 0);  // one picture throughout: nothing for a scene cut
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder_ / "screen.mp4";
    auto writer = ScreenWriter::create(path, format_, ScreenQualitySet::of(ScreenQuality::smallest), 10).value();
    for (double at : c.times) ASSERT_TRUE(feed(*writer, still, at));
    ASSERT_TRUE(writer->finish(c.times.back() + 1));
    writer.reset();
    const auto movie = readMovie(path);
    ASSERT_TRUE(movie.has_value());
    ASSERT_EQ(movie->pts.size(), c.times.size());
    ASSERT_TRUE(movie->key.front());
    std::int64_t lastKey = movie->pts.front();
    for (std::size_t i = 0; i < movie->pts.size(); ++i) {
      if (movie->key[i])
        lastKey = movie->pts[i];
      else
        EXPECT_LT(movie->pts[i] - lastKey, 4 * 600) << "picture " << i << " at " << movie->pts[i];
    }
  }
}

}  // namespace
