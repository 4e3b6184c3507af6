#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "core/Capture/ScreenWriter.hpp"
#include "core/Playback/MovieDecoder.hpp"
#include "core/Playback/tests/MovieFixtures.hpp"
#include "core/Playback/tests/TrackFixtures.hpp"

namespace tallowmere {
namespace {

using playbacktest::GreyMovie;
using playbacktest::pictureNumber;

class MovieDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    av_log_set_level(AV_LOG_ERROR);
    ASSERT_TRUE(playbacktest::write(path_, movie_));
  }

  GreyMovie movie_;  // 64 x 36, 10 a second from 4.2 s, one key frame for all 60 pictures
  playbacktest::TrackFolder folder_;
  std::filesystem::path path_ = folder_.path() / "screen.mp4";
};

TEST_F(MovieDecoderTest, ASeekShowsTheLastPictureAtOrBeforeTheTimeNeverTheKeyFrames) {
  auto decoder = MovieDecoder::open(path_);
  ASSERT_TRUE(decoder);
  EXPECT_NEAR(decoder->firstTime(), 4.2, 1e-6);
  struct Case {
    double seek;
    int picture;
  };
  // In the order given, so the decoder goes on from where it is, goes back, and seeks afresh.
  const std::vector<Case> cases{
      {7.05, 28},  // between two pictures: the one before, decoded on from the only key frame
      {7.0, 28},   // exactly on a picture
      {6.99, 27},  // back a little: a seek, not the picture already shown
      {0, 0},      // before the first picture: the first
      {4.25, 0},  {5.0, 8},          {5.0, 8}, {9.85, 56}, {100, 59},  // past the end: the last
      {-3, 0},    {std::nan(""), 0},
  };
  for (const auto& c : cases) {
    const auto frame = decoder->seek(c.seek, {});
    ASSERT_TRUE(frame) << c.seek;
    EXPECT_EQ(pictureNumber(*frame), c.picture) << c.seek;
    EXPECT_NEAR(frame->time, movie_.time(c.picture), 1e-6) << c.seek;
  }
}

TEST_F(MovieDecoderTest, PicturesComeOnFromTheSeekScaledIntoTheBoxAsked) {
  auto decoder = MovieDecoder::open(path_);
  ASSERT_TRUE(decoder);
  const auto sought = decoder->seek(6.0, {32, 32});
  ASSERT_TRUE(sought);
  EXPECT_EQ(sought->width, 32);
  EXPECT_EQ(sought->height, 18);
  EXPECT_EQ(sought->bgra.size(), std::size_t(32 * 18 * 4));
  for (int k = 19; k < 60; ++k) {
    const auto next = decoder->next({640, 640});
    ASSERT_TRUE(next) << k;
    EXPECT_EQ(pictureNumber(*next), k);
    EXPECT_EQ(next->width, 640);
    EXPECT_EQ(next->height, 360);
  }
  EXPECT_FALSE(decoder->next({}));
  const auto again = decoder->again({128, 128});
  ASSERT_TRUE(again);
  EXPECT_EQ(pictureNumber(*again), 59);
  EXPECT_EQ(again->width, 128);
  EXPECT_EQ(again->height, 72);
}

TEST_F(MovieDecoderTest, ASupersededSeekStopsAndTheNextOneStillLandsRight) {
  auto decoder = MovieDecoder::open(path_);
  ASSERT_TRUE(decoder);
  int looked = 0;
  EXPECT_FALSE(decoder->seek(9.0, {}, [&] { return ++looked >= 3; }));
  EXPECT_EQ(looked, 3);             // asked between pictures, and stopped at the first yes
  EXPECT_FALSE(decoder->next({}));  // no place to go on from
  const auto frame = decoder->seek(8.0, {});
  ASSERT_TRUE(frame);
  EXPECT_EQ(pictureNumber(*frame), 38);
}

TEST_F(MovieDecoderTest, OnlyAnH264MovieInAnMp4FileOpens) {
  const auto notAMovie = folder_.path() / "camera.mp4";
  std::FILE* file = std::fopen(notAMovie.c_str(), "w");
  std::fputs("not a movie", file);
  std::fclose(file);
  EXPECT_FALSE(MovieDecoder::open(notAMovie));
  EXPECT_FALSE(MovieDecoder::open(folder_.path() / "missing.mp4"));
  EXPECT_FALSE(MovieDecoder::open(folder_.track("microphone.caf", 48000, 1, playbacktest::level(0.1))));
}

// The capture's own writer: a fragmented movie with a key frame every 4 s.
TEST_F(MovieDecoderTest, ReadsTheMoviesTheCaptureWrites) {
  const auto url = folder_.path() / "capture.mp4";
  {
    auto writer =
        ScreenWriter::create(url, ScreenFormat{160, 120, 160, 120}, ScreenQualitySet::of(ScreenQuality::balanced), 10);
    ASSERT_TRUE(writer.has_value());
    for (int k = 0; k < 40; ++k) {
      auto picture = std::make_shared<PixelBuffer>();
      picture->width = 160;
      picture->height = 120;
      picture->bytesPerRow = 160 * 4;
      picture->bytes.assign(std::size_t(160 * 4 * 120), std::uint8_t(16 + 5 * k));
      bool appended = false;
      for (int tries = 0; tries < 200 && !appended; ++tries) appended = (*writer)->append(picture, 1.0 + 0.25 * k);
      ASSERT_TRUE(appended);
    }
    ASSERT_TRUE((*writer)->finish(11.0));
  }
  auto decoder = MovieDecoder::open(url);
  ASSERT_TRUE(decoder);
  EXPECT_NEAR(decoder->firstTime(), 1.0, 1.0 / 600);
  for (const double t : {9.6, 2.1, 5.4}) {
    const auto frame = decoder->seek(t, {});
    ASSERT_TRUE(frame) << t;
    EXPECT_NEAR(frame->time, 1.0 + std::floor((t - 1.0) / 0.25) * 0.25, 1.0 / 600) << t;
  }
}

TEST(MovieDecoderBox, APictureKeepsItsShapeInTheBox) {
  EXPECT_EQ(MovieDecoder::fitted({1920, 1080}, {400, 400}), (MovieDecoder::Box{400, 225}));
  EXPECT_EQ(MovieDecoder::fitted({1920, 1080}, {100, 20}), (MovieDecoder::Box{36, 20}));
  EXPECT_EQ(MovieDecoder::fitted({64, 36}, {0, 0}), (MovieDecoder::Box{64, 36}));
  EXPECT_EQ(MovieDecoder::fitted({64, 36}, {1, 1}), (MovieDecoder::Box{1, 1}));
}

}  // namespace
}  // namespace tallowmere
