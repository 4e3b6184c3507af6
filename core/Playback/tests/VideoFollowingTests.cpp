/*
 * Checks how a follower turns playhead reports into movie commands, and how a still picture is
 * found in a movie file. The follower tests set the clock and the movie's time by hand and compare
 * the exact command strings a recording surface collected. The picture tests write a small real
 * movie whose grey level encodes each picture's number, then look positions up in it. The two
 * groups share no state.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "core/Capture/ScreenWriter.hpp"
#include "core/Playback/FirstImage.hpp"
#include "core/Playback/VideoFollower.hpp"
#include "core/Playback/tests/TrackFixtures.hpp"

namespace tallowmere {
namespace {

// Writes down what it was told; its movie time is whatever the test sets.
class RecordingSurface final : public VideoSurface {
 public:
  void seek(double seconds) override { commands.push_back("seek " + text(seconds)); }
  void play(double seconds) override { commands.push_back("play " + text(seconds)); }
  void pause() override { commands.push_back("pause"); }
  double currentTime() const override { return time; }

  // "%g" drops trailing zeros, so 0 becomes "0" and 1.5 becomes "1.5", which is how the tables
  // spell their commands.
  static std::string text(double seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", seconds);
    return buffer;
  }
  // Neither seek nor play moves this, so the drift the follower sees is exactly what the table
  // gives.
  double time = 0;
  std::vector<std::string> commands;
};

// One call of follow and its expected effect. The calls of a case run in order on one follower, so
// what a call sends depends on those before it.
struct Call {
  double now;  // the follower's clock
  bool playing;
  double position;
  double surfaceTime;
  std::vector<std::string> commands;  // what this call sent
};

TEST(VideoFollower, CommandsTheMovieOnlyOnStartStopJumpOrVisibleDrift) {
  struct Case {
    const char* name;
    std::vector<Call> calls;
  };
  // The drift figures sit close to the limit: 2 - 1.90625 is 0.09375 and is left alone, while 2 -
  // 1.89 is 0.11 and is corrected. Being a whole second behind at clock 1 sends nothing, because
  // the movie's time is compared only 2 s after the last play command. In the jump case the
  // restart at clock 1 moves that comparison to clock 3, so the call at 2.5 stays silent.
  const std::vector<Case> cases{
      {"the first paused call seeks, even at 0", {{0, false, 0, 0, {"seek 0"}}}},
      {"two paused calls at one position seek once", {{0, false, 4, 0, {"seek 4"}}, {1, false, 4, 0, {}}}},
      {"pausing pauses, then seeks to the exact position",
       {{0, true, 1, 0, {"play 1"}}, {0.5, false, 1.5, 1.5, {"pause", "seek 1.5"}}}},
      {"a movie within a tenth of a second is left alone",
       {{0, true, 0, 0, {"play 0"}}, {1, true, 1, 0, {}}, {1.9, true, 1.9, 0, {}}, {2, true, 2, 1.90625, {}}}},
      {"a drift beyond a tenth is corrected at the next comparison",
       {{0, true, 0, 0, {"play 0"}},
        {1, true, 1, 0, {}},
        {2, true, 2, 1.89, {"play 2"}},
        {3, true, 3, 2.5, {}},
        {4, true, 4, 3.5, {"play 4"}}}},
      {"a jump over 3 s restarts at once and the 2 s wait with it",
       {{0, true, 0, 0, {"play 0"}},
        {1, true, 4.5, 0, {"play 4.5"}},
        {2.5, true, 5, 0, {}},
        {3, true, 5.5, 0, {"play 5.5"}}}},
      {"a move of 2.5 s is no jump", {{0, true, 0, 0, {"play 0"}}, {1, true, 2.5, 2.5, {}}}},
  };
  for (const auto& c : cases) {
    auto surface = std::make_shared<RecordingSurface>();
    double now = 0;
    // The clock captures now by reference, so assigning it before follow is what moves the
    // follower's time.
    VideoFollower follower(surface, [&] { return now; });
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
      const auto& call = c.calls[i];
      now = call.now;
      surface->time = call.surfaceTime;
      // Without clearing, the comparison would also see the commands of earlier calls.
      surface->commands.clear();
      follower.follow(call.playing, call.position);
      EXPECT_EQ(surface->commands, call.commands) << c.name << ", call " << i;
    }
  }
}

TEST(VideoFollower, AFollowerWhoseSurfaceHasGoneDoesNothing) {
  auto surface = std::make_shared<RecordingSurface>();
  VideoFollower follower(surface, [] { return 0.0; });
  // Drops the test's own reference while the follower still exists; the call below comes after it
  // on purpose.
  surface.reset();
  follower.follow(true, 3);  // nothing to call, and no crash
}

class FirstImageTest : public ::testing::Test {
 protected:
  // The FFmpeg log level is global to the process, so it stays at errors for tests that run later
  // too.
  void SetUp() override { av_log_set_level(AV_LOG_ERROR); }

  // A camera movie that starts late: pictures every half second from 4.2 s to 9.7 s, picture k
  // a flat grey of 20 + 15k.
  std::filesystem::path lateMovie() {
    const auto url = folder_.path() / "camera.mp4";
    auto writer =
        ScreenWriter::create(url, ScreenFormat{320, 240, 320, 240}, ScreenQualitySet::of(ScreenQuality::balanced), 10);
    EXPECT_TRUE(writer.has_value());
    for (int k = 0; k < 12; ++k) {
      auto picture = std::make_shared<PixelBuffer>();
      picture->width = 320;
      picture->height = 240;
      picture->bytesPerRow = 320 * 4;
      // The greys run from 20 to 20 + 15 * 11 = 185, so they fit in a byte. The alpha byte gets
      // the same value.
      picture->bytes.assign(std::size_t(320 * 4 * 240), std::uint8_t(20 + 15 * k));
      bool appended = false;
      // The writer may refuse a picture, so it is offered up to 200 times, with no wait in
      // between.
      for (int tries = 0; tries < 200 && !appended; ++tries) appended = (*writer)->append(picture, 4.2 + 0.5 * k);
      EXPECT_TRUE(appended);
    }
    // The end lies half a second after the last picture at 9.7 s, which gives that one the same
    // length as the others.
    EXPECT_TRUE((*writer)->finish(10.2));
    return url;
  }
  // Which picture of the late movie a found image is, by its grey.
  static int pictureNumber(const FirstImage::Found& found) {
    const auto& p = found.image;
    // Byte offset of the middle pixel, assuming four bytes a pixel and no padding between rows:
    // (120 * 320 + 160) * 4 = 154240 for a 320 by 240 image.
    const auto middle = (std::size_t(p.height / 2) * p.width + p.width / 2) * 4;
    // Greys are 15 apart, so rounding absorbs an encoding error of up to 7 levels: a green value
    // of 96 gives 76 / 15 = 5.07, picture 5.
    return int(std::lround((p.rgba[middle + 1] - 20) / 15.0));
  }

  playbacktest::TrackFolder folder_;
};

TEST_F(FirstImageTest, APositionBeforeTheFirstPictureGivesTheFirstPictureWithItsTime) {
  const auto movie = lateMovie();
  const auto first = FirstImage::firstFrameTime(movie);
  ASSERT_TRUE(first.has_value());
  EXPECT_NEAR(*first, 4.2, 1.0 / 600);

  struct Case {
    double position;
    double time;
    int picture;
  };
  // A position between two pictures gives the earlier one: 7.0 lies between 6.7 and 7.2 and gives
  // picture 5. A position exactly on a picture gives that picture, and one past the last, such as
  // 9.9, gives the last.
  const std::vector<Case> cases{{0, 4.2, 0}, {-5, 4.2, 0}, {4.2, 4.2, 0}, {7.0, 6.7, 5}, {7.2, 7.2, 6}, {9.9, 9.7, 11}};
  for (const auto& c : cases) {
    const auto found = FirstImage::find(movie, c.position);
    ASSERT_TRUE(found.has_value()) << c.position;
    EXPECT_NEAR(found->time, c.time, 1.0 / 600) << c.position;
    EXPECT_EQ(found->image.width, 320);
    EXPECT_EQ(found->image.height, 240);
    EXPECT_EQ(pictureNumber(*found), c.picture) << c.position;
  }
}

TEST_F(FirstImageTest, WhatIsNoReadableMovieGivesNothing) {
  const auto notAMovie = folder_.path() / "screen.mp4";
  std::FILE* file = std::fopen(notAMovie.c_str(), "w");
  std::fputs("not a movie", file);
  // Closing writes the buffered text out before the file is opened for reading.
  std::fclose(file);
  EXPECT_EQ(FirstImage::find(notAMovie, 1), std::nullopt);
  EXPECT_EQ(FirstImage::firstFrameTime(notAMovie), std::nullopt);
  EXPECT_EQ(FirstImage::find(folder_.path() / "missing.mp4", 1), std::nullopt);
  // A sound track, unlike the text file, can be well formed and still holds no picture to find.
  const auto track = folder_.track("microphone.caf", 48000, 1, playbacktest::level(0.1));
  EXPECT_EQ(FirstImage::find(track, 0), std::nullopt);
}

// Rounds up, and a time already on a whole second stays where it is.
TEST(FirstImage, AStillIsShownUntilTheNextWholeSecond) {
  EXPECT_EQ(FirstImage::shownUntil(12.4), 13);
  EXPECT_EQ(FirstImage::shownUntil(12.0), 12);
  EXPECT_EQ(FirstImage::shownUntil(0), 0);
}

}  // namespace
}  // namespace tallowmere
