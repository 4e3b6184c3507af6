#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "base/Clock.hpp"
#include "base/MainQueue.hpp"
#include "core/Playback/VideoFollower.hpp"
#include "core/Playback/VideoPlayback.hpp"
#include "core/Playback/tests/MovieFixtures.hpp"
#include "core/Playback/tests/TrackFixtures.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere {
namespace {

using namespace std::chrono_literals;
using playbacktest::GreyMovie;
using playbacktest::pictureNumber;

// Naps a fixed step of the test's clock, whatever was asked: a worker that falls behind.
class SlowSleeper final : public base::Sleeper {
 public:
  SlowSleeper(base::ManualClock& clock, base::Clock::Duration step) : clock_(clock), step_(step) {}
  void sleep(base::Clock::Duration) override { clock_.advance(step_); }

 private:
  base::ManualClock& clock_;
  base::Clock::Duration step_;
};

class VideoPlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    av_log_set_level(AV_LOG_ERROR);
    ASSERT_TRUE(playbacktest::write(movie_, GreyMovie{}));
  }
  void TearDown() override {
    playback_.reset();
    main_.drain();
  }

  // A playback on the test's clock, whose naps move that clock and return at once.
  void make(std::shared_ptr<base::Sleeper> sleeper = nullptr, std::function<void(double)> beforeSeek = {},
            std::function<void(const std::filesystem::path&)> beforeFirstImage = {}) {
    if (!sleeper) sleeper = std::make_shared<base::ManualSleeper>(clock_.get());
    playback_ = VideoPlayback::make("test", main_,
                                    {clock_, std::move(sleeper), std::move(beforeSeek), std::move(beforeFirstImage)});
    heard_ =
        playback_->seekEnded.listen([this](double seconds, bool finished) { ended_.emplace_back(seconds, finished); });
  }
  // Runs the main queue until `happened` holds.
  bool until(const std::function<bool()>& happened, std::chrono::seconds limit = 60s) {
    return testsupport::eventually(
        [&] {
          main_.drain();
          return happened();
        },
        limit);
  }
  int shown() const {
    const auto frame = playback_->frame();
    return frame ? pictureNumber(*frame) : -1;
  }
  bool seekEnded(double seconds) const {
    for (const auto& [time, _] : ended_)
      if (time == seconds) return true;
    return false;
  }
  void openedAndShowing(double seconds) {
    playback_->load(movie_, 0);
    playback_->seek(seconds);
    ASSERT_TRUE(until([&] { return playback_->showsImage() && seekEnded(seconds); }));
  }

  base::ManualMainQueue main_;
  std::shared_ptr<base::ManualClock> clock_ = std::make_shared<base::ManualClock>();
  playbacktest::TrackFolder folder_;
  std::filesystem::path movie_ = folder_.path() / "screen.mp4";
  std::shared_ptr<VideoPlayback> playback_;
  std::vector<std::pair<double, bool>> ended_;
  base::Observation heard_;
};

TEST_F(VideoPlaybackTest, ASeekShowsThePictureAtTheTimeAndTheFirstPictureIsFound) {
  make();
  EXPECT_EQ(playback_->currentTime(), 0);
  playback_->load(movie_, 0);
  EXPECT_FALSE(playback_->showsImage());
  playback_->seek(7.05);
  ASSERT_TRUE(until([&] { return playback_->showsImage() && playback_->firstImageTime(); }));
  EXPECT_EQ(shown(), 28);
  EXPECT_EQ(playback_->currentTime(), 7.05);
  EXPECT_EQ(ended_, (std::vector<std::pair<double, bool>>{{7.05, true}}));
  EXPECT_NEAR(*playback_->firstImageTime(), 4.2, 1.0 / 600);
  ASSERT_TRUE(playback_->firstImage());
  EXPECT_EQ(playback_->firstImage()->width, 64);
  EXPECT_EQ(playback_->firstImage()->height, 36);
}

TEST_F(VideoPlaybackTest, SeeksAskedWhileTheMovieOpensAreHeldAndOnlyTheLastIsCarriedOut) {
  make();
  playback_->load(movie_, 0);
  playback_->seek(5.0);
  playback_->seek(8.0);
  ASSERT_TRUE(until([&] { return playback_->showsImage(); }));
  EXPECT_EQ(shown(), 38);
  EXPECT_EQ(ended_, (std::vector<std::pair<double, bool>>{{8.0, true}}));

  // A play held while loading and paused before the movie opened only shows its place.
  ended_.clear();
  ASSERT_TRUE(playbacktest::write(movie_, GreyMovie{.first = 1.0}));
  playback_->load(movie_, 0);
  playback_->play(2.0);
  playback_->pause();
  ASSERT_TRUE(until([&] { return seekEnded(2.0); }));
  EXPECT_EQ(shown(), 10);
  EXPECT_FALSE(playback_->isPlaying());
}

TEST_F(VideoPlaybackTest, ASeekOvertakenByALaterOneIsInterruptedAndOnlyTheLatestShows) {
  // The worker is held at the start of the first seek until the second has been asked.
  std::atomic<bool> holding{false};
  std::atomic<bool> release{false};
  make(nullptr, [&](double seconds) {
    if (seconds != 9.5) return;
    holding = true;
    while (!release) std::this_thread::sleep_for(1ms);
  });
  openedAndShowing(4.2);
  playback_->seek(9.5);
  ASSERT_TRUE(testsupport::eventually([&] { return holding.load(); }));
  playback_->seek(6.0);
  playback_->seek(5.1);  // a scrub: 6.0 is never carried out
  release = true;
  ASSERT_TRUE(until([&] { return seekEnded(5.1) && seekEnded(9.5); }));
  EXPECT_EQ(ended_, (std::vector<std::pair<double, bool>>{{4.2, true}, {6.0, false}, {9.5, false}, {5.1, true}}));
  EXPECT_EQ(shown(), 9);
}

TEST_F(VideoPlaybackTest, PlayingRunsAtRateOneToTheLastPictureAndStops) {
  make();
  openedAndShowing(4.2);
  const auto start = clock_->uptime();
  playback_->play(5.0);
  ASSERT_TRUE(until([&] { return shown() == 59 && !playback_->isPlaying(); }));
  // The last picture is at 10.1: 5.1 s of the clock after playing from 5.0, no picture passed by.
  const double took = std::chrono::duration<double>(clock_->uptime() - start).count();
  EXPECT_GE(took, 5.1 - 1e-3);
  EXPECT_LE(took, 5.1 + 0.011);
  EXPECT_EQ(playback_->passedBy(), 0);
  EXPECT_NEAR(playback_->currentTime(), 5.0 + took, 1e-6);
}

TEST_F(VideoPlaybackTest, PicturesTooLateForTheClockArePassedBy) {
  // Each nap takes a third of a second: at ten pictures a second most are already late.
  make(std::make_shared<SlowSleeper>(*clock_, 330ms));
  openedAndShowing(4.2);
  playback_->play(4.2);
  ASSERT_TRUE(until([&] { return shown() == 59 && !playback_->isPlaying(); }));
  EXPECT_GE(playback_->passedBy(), 35);
}

TEST_F(VideoPlaybackTest, APauseThenASeekLeavesTheMovieStill) {
  make();
  openedAndShowing(4.2);
  VideoFollower follower(playback_, [] { return 0.0; });
  follower.follow(true, 4.2);
  follower.follow(false, 6.0);  // pauses, then seeks
  ASSERT_TRUE(until([&] { return seekEnded(6.0); }));
  EXPECT_EQ(shown(), 18);
  EXPECT_FALSE(playback_->isPlaying());
  const auto when = clock_->uptime();
  follower.follow(false, 6.5);
  ASSERT_TRUE(until([&] { return seekEnded(6.5); }));
  EXPECT_EQ(shown(), 23);
  EXPECT_FALSE(playback_->isPlaying());
  EXPECT_EQ(playback_->currentTime(), 6.5);
  EXPECT_EQ(clock_->uptime(), when);  // nothing napped: nothing played
}

TEST_F(VideoPlaybackTest, AFirstPictureFoundAfterAnotherMovieWasLoadedIsDropped) {
  // First pictures are searched one after the other: once the second movie's search has begun,
  // the first movie's result is waiting on the main queue, and the second's is held back.
  const auto later = folder_.path() / "camera.mp4";
  ASSERT_TRUE(playbacktest::write(later, GreyMovie{.first = 1.0}));
  auto laterSearched = std::make_shared<std::promise<void>>();
  auto laterSearchBegan = laterSearched->get_future();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bool letGo = false;
  const auto letGoOnce = [&] {
    if (!std::exchange(letGo, true)) release.set_value();
  };
  // Never leaves the search queue held, or the playback could not end.
  struct LettingGo {
    std::function<void()> once;
    ~LettingGo() { once(); }
  } lettingGo{letGoOnce};
  make(nullptr, {}, [laterSearched, released, later](const std::filesystem::path& movie) {
    if (movie != later) return;
    laterSearched->set_value();
    released.wait();
  });
  playback_->load(movie_, 0);
  playback_->load(later, 0);
  ASSERT_EQ(laterSearchBegan.wait_for(60s), std::future_status::ready);
  main_.drain();
  EXPECT_FALSE(playback_->firstImageTime()) << "the first movie's picture at 4.2 s is not the second movie's";
  EXPECT_FALSE(playback_->firstImage());

  letGoOnce();
  ASSERT_TRUE(until([&] { return playback_->firstImageTime().has_value(); }));
  EXPECT_NEAR(*playback_->firstImageTime(), 1.0, 1.0 / 600);
}

TEST_F(VideoPlaybackTest, TheSameFileIsKeptAFileWrittenAnewIsLoadedAgainAndNoneClosesTheMovie) {
  make();
  openedAndShowing(5.0);
  ASSERT_TRUE(until([&] { return playback_->firstImageTime().has_value(); }));
  playback_->load(movie_, 0);
  EXPECT_TRUE(playback_->showsImage());
  EXPECT_TRUE(playback_->firstImageTime());

  // Written anew at the same path: opened again, with its own first picture.
  std::filesystem::remove(movie_);
  ASSERT_TRUE(playbacktest::write(movie_, GreyMovie{.first = 1.0}));
  std::filesystem::last_write_time(movie_, std::filesystem::last_write_time(movie_) + 2s);
  playback_->load(movie_, 0);
  EXPECT_FALSE(playback_->showsImage());
  EXPECT_FALSE(playback_->firstImageTime());
  ASSERT_TRUE(until([&] { return playback_->firstImageTime().has_value(); }));
  EXPECT_NEAR(*playback_->firstImageTime(), 1.0, 1.0 / 600);

  // No movie: the picture goes, and a seek is held for a movie to come.
  playback_->load(std::nullopt, 0);
  playback_->seek(2.0);
  ASSERT_TRUE(until([&] { return playback_->frame() == nullptr; }));
  main_.drain();
  EXPECT_FALSE(playback_->firstImage());
  EXPECT_FALSE(playback_->showsImage());
  EXPECT_EQ(playback_->currentTime(), 0);
}

}  // namespace
}  // namespace tallowmere
