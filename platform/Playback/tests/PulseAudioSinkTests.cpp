#include <gtest/gtest.h>

#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "core/Capture/CAFWriter.hpp"
#include "core/Playback/EnginePlayback.hpp"
#include "core/Playback/tests/PlaybackProbes.hpp"
#include "platform/Capture/tests/PulseServer.hpp"
#include "platform/Playback/PulseAudioSink.hpp"

namespace tallowmere::platform {
namespace {

namespace fs = std::filesystem;
using testing::PulseServer;

// Records `seconds` of the test output's monitor as mono float at 48 kHz; `recording` runs once
// the first audio has come in, so that what is played afterwards is caught whole.
std::vector<float> recordMonitor(double seconds, const std::function<void()>& recording) {
  const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, 48000, 1};
  int error = 0;
  pa_simple* recorder = pa_simple_new(nullptr, "tallowmere test", PA_STREAM_RECORD, "tallowmere_test.monitor",
                                      "monitor", &format, nullptr, nullptr, &error);
  std::vector<float> samples(std::size_t(seconds * format.rate));
  const std::size_t first = 480;
  const bool started = recorder && pa_simple_read(recorder, samples.data(), first * sizeof(float), &error) == 0;
  recording();
  if (!started ||
      pa_simple_read(recorder, samples.data() + first, (samples.size() - first) * sizeof(float), &error) < 0)
    samples.clear();
  if (recorder) pa_simple_free(recorder);
  return samples;
}

fs::path toneTrack(const fs::path& folder, double hertz, double seconds) {
  const auto url = folder / "microphone.caf";
  auto writer = CAFWriter::create(url, 16000);
  EXPECT_TRUE(writer.has_value());
  std::vector<std::int16_t> samples(std::size_t(seconds * 16000));
  for (std::size_t k = 0; k < samples.size(); ++k)
    samples[k] = std::int16_t(16000 * std::sin(2 * std::numbers::pi * hertz * double(k) / 16000));
  EXPECT_TRUE((*writer)->append(samples).has_value());
  EXPECT_TRUE((*writer)->finish().has_value());
  return url;
}

TEST(PulseAudioSinkTest, APlayedTrackComesOutOfTheOutputAndFinishesOnceHeard) {
  PulseServer pulse;
  ASSERT_TRUE(pulse.ready()) << pulse.log();
  const fs::path folder = fs::temp_directory_path() / ("tallowmere-sink-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const auto track = toneTrack(folder, 440, 3);

  auto sink = std::make_shared<PulseAudioSink>();
  EnginePlayback engine(sink);
  ASSERT_TRUE(engine.load({track}).has_value());

  std::mutex mutex;
  std::condition_variable changed;
  bool recording = false;
  std::vector<float> heard;
  std::thread recorder([&] {
    heard = recordMonitor(4.0, [&] {
      std::lock_guard guard(mutex);
      recording = true;
      changed.notify_all();
    });
  });
  {
    std::unique_lock guard(mutex);
    changed.wait(guard, [&] { return recording; });  // comes also when the recording fails
  }
  bool finished = false;
  double elapsedAtFinish = 0;
  // From 1 s to 2 s of the track: one second of tone.
  const bool played = engine
                          .play(1, 2,
                                [&] {
                                  std::lock_guard guard(mutex);
                                  finished = true;
                                  changed.notify_all();
                                })
                          .has_value();
  EXPECT_TRUE(played);
  bool finishedInTime = false;
  {
    std::unique_lock guard(mutex);
    finishedInTime = changed.wait_for(guard, std::chrono::seconds(30), [&] { return finished; });
  }
  elapsedAtFinish = engine.elapsed();
  recorder.join();
  ASSERT_TRUE(finishedInTime);
  engine.stop();
  probeOf(engine).waitUntilQueuedWorkRan();
  EXPECT_FALSE(sink->isRunning());
  EXPECT_EQ(engine.elapsed(), 0);
  fs::remove_all(folder);

  // The finish comes once the last frame was heard: a second of the play or a little more.
  EXPECT_GE(elapsedAtFinish, 0.99);
  ASSERT_FALSE(heard.empty());
  // The monitor holds the tone, a second of it: its energy and its number of cycles. Both hold
  // also when a starved machine let the stream run dry for a moment, which only moves the rest
  // of the tone later.
  const double amplitude = 16000.0 / 32768;
  float peak = 0;
  double energy = 0;
  int rising = 0;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    peak = std::max(peak, std::fabs(heard[i]));
    energy += double(heard[i]) * heard[i];
    if (i > 0 && heard[i - 1] < 0 && heard[i] >= 0) ++rising;
  }
  EXPECT_NEAR(peak, amplitude, 0.03);
  EXPECT_NEAR(energy / (amplitude * amplitude / 2) / 48000, 1.0, 0.03);
  EXPECT_NEAR(rising, 440, 3);
}

TEST(PulseAudioSinkTest, AServerThatGoesAwayIsReportedAndWithoutOneNothingStarts) {
  std::mutex mutex;
  std::condition_variable brokenChanged;
  int broken = 0;
  {
    PulseServer pulse;
    ASSERT_TRUE(pulse.ready()) << pulse.log();
    PulseAudioSink sink;
    ASSERT_TRUE(sink.start([](std::span<float>, std::int64_t) {},
                           [&] {
                             std::lock_guard guard(mutex);
                             ++broken;
                             brokenChanged.notify_all();
                           })
                    .has_value());
    EXPECT_TRUE(sink.isRunning());
    pulse.end();
    {
      std::unique_lock guard(mutex);
      EXPECT_TRUE(brokenChanged.wait_for(guard, std::chrono::seconds(30), [&] { return broken > 0; }));
      EXPECT_EQ(broken, 1);
    }
    EXPECT_FALSE(sink.isRunning());
    EXPECT_FALSE(sink.start([](std::span<float>, std::int64_t) {}, [] {}).has_value());
  }
}

}  // namespace
}  // namespace tallowmere::platform
