#include <gtest/gtest.h>

#include <cmath>
#include <expected>
#include <memory>
#include <optional>

#include <pulse/def.h>

#include "platform/Capture/AudioDevices.hpp"
#include "platform/Capture/PulseRecorder.hpp"
#include "platform/Capture/PulseSoundServer.hpp"
#include "platform/Capture/tests/PulseServer.hpp"
#include "platform/Capture/tests/Recording.hpp"

namespace tallowmere::platform {
namespace {

using testing::monotonicNow;
using testing::PulseServer;
using testing::Recording;

TEST(PulseSoundServerTest, ReadsTheDevicesOfARunningServer) {
  PulseServer pulse;
  ASSERT_TRUE(pulse.ready()) << pulse.log();
  auto server = PulseSoundServer::open();
  ASSERT_TRUE(server.has_value()) << server.error();
  AudioDevices devices(*server);

  const auto output = devices.defaultOutput();
  ASSERT_TRUE(output.has_value());
  EXPECT_EQ(output->name, "tallowmere_test");
  EXPECT_EQ(output->monitorSourceName, "tallowmere_test.monitor");
  EXPECT_EQ(output->sampleRate, 48000);
  EXPECT_EQ(devices.defaultOutputKind(), AudioDeviceKind::virtualDevice);  // a null output is no hardware
  const auto sources = (*server)->sources();
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_TRUE(sources[0].isMonitor);
  EXPECT_EQ(devices.builtInInput(), std::nullopt);
  EXPECT_EQ((*server)->source("no-such-source"), std::nullopt);
}

TEST(PulseSoundServerTest, AnnouncesANewDefaultOutput) {
  PulseServer pulse;
  ASSERT_TRUE(pulse.ready()) << pulse.log();
  auto server = PulseSoundServer::open();
  ASSERT_TRUE(server.has_value());
  std::mutex mutex;
  std::condition_variable told;
  bool defaultsChanged = false;
  auto subscription = (*server)->subscribe([&](const SoundServerChange& change) {
    std::lock_guard guard(mutex);
    if (change.kind == SoundServerChange::Kind::defaults) defaultsChanged = true;
    told.notify_all();
  });
  ASSERT_TRUE(pulse.control("load-module module-null-sink sink_name=second"));
  ASSERT_TRUE(pulse.control("set-default-sink second"));
  std::unique_lock guard(mutex);
  EXPECT_TRUE(told.wait_for(guard, std::chrono::seconds(5), [&] { return defaultsChanged; }));
  guard.unlock();
  EXPECT_EQ((*server)->defaultSinkName(), "second");
}

// Records the test output's monitor in chunks of at most 256 frames into `recording`.
std::expected<std::unique_ptr<PulseRecorder>, int> recordMonitor(Recording& recording) {
  PulseRecorder::Options options;
  options.device = "tallowmere_test.monitor";
  options.maxFrames = 256;
  options.push = [&](double at, double rate, std::span<const float> s) { return recording.push(at, rate, s); };
  return PulseRecorder::start(options);
}

TEST(PulseRecorderTest, RecordsATonePlayedIntoTheOutputThroughItsMonitor) {
  PulseServer pulse;
  ASSERT_TRUE(pulse.ready()) << pulse.log();
  Recording recording;
  const double before = monotonicNow();
  auto recorder = recordMonitor(recording);
  ASSERT_TRUE(recorder.has_value()) << recorder.error();
  EXPECT_EQ((*recorder)->sampleRate(), 48000);
  EXPECT_EQ((*recorder)->sourceName(), "tallowmere_test.monitor");
  // The server keeps what a stalled recorder has not read for longer than 20 s at 48 kHz.
  EXPECT_GE((*recorder)->keptSecondsGranted(), 20);

  ASSERT_TRUE(pulse.playTone(440, 0.5, 1.0));
  EXPECT_TRUE(recording.waitForSound(0.5));
  recorder->reset();
  const double after = monotonicNow();

  // The stream is tied to host time by the earliest of its first quarter second's reads. A busy
  // machine may read all of them late, and the tie then comes back down only by a quarter
  // millisecond each half second, so that the track never jumps: a chunk of the first seconds may
  // be timed a little after it was read (by up to 4.5 ms in 60 runs on two loaded cores). The bound
  // allowed for it is one server fragment.
  const double tieLateness = PulseRecorder::fragmentMicroseconds / 1e6;
  const auto chunks = recording.chunks();
  ASSERT_FALSE(chunks.empty());
  double previous = 0;
  for (const auto& chunk : chunks) {
    EXPECT_LE(chunk.samples.size(), 256u);
    EXPECT_EQ(chunk.sampleRate, 48000);
    EXPECT_GE(chunk.hostSeconds, before - 1.0);         // less the latency, but not by seconds
    EXPECT_LE(chunk.hostSeconds, after + tieLateness);  // not timed after it was read, but for the tie
    // In order, give or take a correction: audio that reached us late was first timed too late.
    EXPECT_GE(chunk.hostSeconds, previous - 0.1);
    previous = chunk.hostSeconds;
  }
  const auto tone = recording.tone(48000);
  EXPECT_NEAR(tone.peak, 0.5, 0.05);  // both channels carried the tone: their mean is the tone
  EXPECT_NEAR(tone.hertz, 440, 15);
}

// The chunks of a tone carry host times as far apart as their audio is long: a second of
// audio takes a second of host time, and each chunk starts where the one before it ended. A
// loaded machine hands blocks over late, and a time found too late is corrected, so some new
// starts are allowed (a busy two-core machine running every test at once made 14 of 246). Times
// taken from the stream's interpolated clock broke the run every fifth chunk, and times measured
// afresh for each block every other chunk.
TEST(PulseRecorderTest, HostTimesAdvanceWithTheAudioItself) {
  PulseServer pulse;
  ASSERT_TRUE(pulse.ready()) << pulse.log();
  Recording recording;
  auto recorder = recordMonitor(recording);
  ASSERT_TRUE(recorder.has_value()) << recorder.error();
  ASSERT_TRUE(pulse.playTone(440, 0.5, 1.0));
  recorder->reset();

  std::optional<double> first, end;
  double frames = 0;
  int chunks = 0, newStarts = 0;
  for (const auto& chunk : recording.chunks()) {
    float peak = 0;
    for (float sample : chunk.samples) peak = std::max(peak, std::abs(sample));
    if (peak < 0.1f) continue;  // silence before and after the tone
    if (end && std::abs(chunk.hostSeconds - *end) > 0.003) ++newStarts;
    if (!first) first = chunk.hostSeconds;
    ++chunks;
    frames += double(chunk.samples.size());
    end = chunk.hostSeconds + double(chunk.samples.size()) / chunk.sampleRate;
  }
  ASSERT_TRUE(first.has_value());
  EXPECT_GT(chunks, 100);
  EXPECT_LE(newStarts, chunks / 10) << "of " << chunks << " chunks";
  EXPECT_NEAR(*end - *first, frames / 48000, 0.05);
}

TEST(PulseRecorderTest, FailsAtOnceWithoutAServerOrASource) {
  {
    PulseServer pulse;
    ASSERT_TRUE(pulse.ready()) << pulse.log();
    PulseRecorder::Options options;
    options.device = "no-such-source";
    options.push = [](double, double, std::span<const float>) { return true; };
    auto recorder = PulseRecorder::start(options);
    ASSERT_FALSE(recorder.has_value());
    EXPECT_EQ(recorder.error(), PA_ERR_NOENTITY);
  }
  ::setenv("PULSE_SERVER", "unix:/nonexistent/tallowmere/native", 1);
  PulseRecorder::Options options;
  options.push = [](double, double, std::span<const float>) { return true; };
  const double before = monotonicNow();
  auto recorder = PulseRecorder::start(options);
  ::unsetenv("PULSE_SERVER");
  ASSERT_FALSE(recorder.has_value());
  EXPECT_GT(recorder.error(), 0);
  EXPECT_LT(monotonicNow() - before, 6.0);
}

}  // namespace
}  // namespace tallowmere::platform
