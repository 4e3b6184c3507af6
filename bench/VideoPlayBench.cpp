/*
 * Measures the CPU time of playing two movies against that of decoding them. Both benchmarks take
 * the same pair of files from `playBenchMovies`, read the process accounting before and after each
 * round, and report the mean as `cpu_seconds`. The players' work is counted on this process,
 * ffmpeg's on its ended children.
 */
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

#include "base/Clock.hpp"
#include "base/MainQueue.hpp"
#include "core/Playback/VideoPlayback.hpp"
#include "core/Playback/tests/MovieFixtures.hpp"

// Sixty seconds of a 1080p screen movie and a 720p camera movie played together by the video
// pane's two players, beside `ffmpeg -f null` decoding both files. The players run on clocks
// that their naps move, so the minute plays as fast as it decodes and the CPU time of the process
// (decoding, scaling to the pane's tiles, the clocks) compares with ffmpeg's own.
namespace {

namespace fs = std::filesystem;
using namespace tallowmere;

struct PlayBenchMovies {
  fs::path screen;
  fs::path camera;
};

const PlayBenchMovies& playBenchMovies() {
  // Written once, by whichever benchmark asks first, and before its timed loop, so encoding the
  // movies is not measured.
  static const PlayBenchMovies movies = [] {
    av_log_set_level(AV_LOG_ERROR);
    const auto folder = fs::temp_directory_path() / ("tallowmere-bench-play-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    PlayBenchMovies made{folder / "screen.mp4", folder / "camera.mp4"};
    // 1800 pictures at 30 a second make 60 s; the last one starts at 1799 / 30 = 59.97 s.
    playbacktest::write(made.screen,
                        {.width = 1920, .height = 1080, .perSecond = 30, .keyEvery = 120, .first = 0, .count = 1800});
    playbacktest::write(made.camera,
                        {.width = 1280, .height = 720, .perSecond = 30, .keyEvery = 120, .first = 0, .count = 1800});
    return made;
  }();
  return movies;
}

// User and system time together, over all threads of the process for RUSAGE_SELF. RUSAGE_CHILDREN
// counts a child only once it has ended and been waited for, which `std::system` does before it
// returns.
double processSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void aMinuteOfScreenAndCameraPlayed(benchmark::State& state) {
  const auto& movies = playBenchMovies();
  base::ManualMainQueue main;
  double cpu = 0;
  for (auto _ : state) {
    const double before = processSeconds(RUSAGE_SELF);
    // Each call makes a new clock and a sleeper tied to it, so the two players share no time.
    auto timing = [] {
      auto clock = std::make_shared<base::ManualClock>();
      return VideoPlayback::Timing{clock, std::make_shared<base::ManualSleeper>(clock.get()), {}};
    };
    auto screen = VideoPlayback::make("bench-screen", main, timing());
    auto camera = VideoPlayback::make("bench-camera", main, timing());
    screen->setBox(&state, {960, 540});
    camera->setBox(&state, {480, 270});
    screen->load(movies.screen, 0);
    camera->load(movies.camera, 0);
    screen->play(0);
    camera->play(0);
    // The time bound lies just under the last picture's 59.97 s; a player that is merely not
    // playing yet does not pass for one that has ended.
    auto ended = [](const VideoPlayback& playback) {
      const auto frame = playback.frame();
      return frame && frame->time >= 59.9 && !playback.isPlaying();
    };
    while (!ended(*screen) || !ended(*camera)) {
      main.drain();
      // The nap keeps this waiting loop from adding much to the CPU time being measured.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The players are torn down before the second reading, so that their cost to the end is
    // counted.
    screen.reset();
    camera.reset();
    main.drain();
    cpu += processSeconds(RUSAGE_SELF) - before;
  }
  state.counters["cpu_seconds"] = benchmark::Counter(cpu / double(state.iterations()));
}
BENCHMARK(aMinuteOfScreenAndCameraPlayed)->Unit(benchmark::kMillisecond)->Iterations(3);

void aMinuteOfScreenAndCameraDecodedByFfmpeg(benchmark::State& state) {
  const auto& movies = playBenchMovies();
  const std::string command = "ffmpeg -v error -nostdin -i '" + movies.screen.string() + "' -i '" +
                              movies.camera.string() + "' -map 0:v -map 1:v -f null -";
  double cpu = 0;
  for (auto _ : state) {
    const double before = processSeconds(RUSAGE_CHILDREN);
    if (std::system(command.c_str()) != 0) return state.SkipWithError("ffmpeg did not decode the movies");
    cpu += processSeconds(RUSAGE_CHILDREN) - before;
  }
  state.counters["cpu_seconds"] = benchmark::Counter(cpu / double(state.iterations()));
}
BENCHMARK(aMinuteOfScreenAndCameraDecodedByFfmpeg)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
