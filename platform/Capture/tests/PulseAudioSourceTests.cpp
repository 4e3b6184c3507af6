/*
 * Runs the audio sources, and the engine's questions about devices, against a private PulseAudio
 * server with a null output. Tones played into that output come back through its monitor, so
 * recording needs no sound hardware. A source pushes its chunks into a Recording or fills a
 * ChunkRing, and reports changes and failures to Events, where the test waits for them. Sources
 * start once the server is ready, because PulseServer points PULSE_SERVER at itself. Default
 * devices are moved with pactl while a source runs, to see whether it follows.
 */
#include <gtest/gtest.h>

#include <pulse/def.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "core/Capture/ChunkRing.hpp"
#include "platform/Capture/PulseAudioSource.hpp"
#include "platform/Capture/tests/PulseServer.hpp"
#include "platform/Capture/tests/Recording.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::platform {
namespace {

using testing::PulseServer;
using testing::Recording;

// Collects what a source reports, with a bounded wait.
class Events {
 public:
  AudioSource::EventHandler handler() {
    return [this](const SourceEvent& event) {
      std::lock_guard guard(mutex_);
      events_.push_back(event);
      changed_.notify_all();
    };
  }
  // Searches everything reported so far, so the order of events does not matter and one that came
  // before the call counts. For the same reason it cannot tell a second equal event from the
  // first.
  bool waitFor(const SourceEvent& wanted) {
    std::unique_lock guard(mutex_);
    return changed_.wait_for(guard, std::chrono::seconds(60),
                             [&] { return std::find(events_.begin(), events_.end(), wanted) != events_.end(); });
  }
  std::vector<SourceEvent> all() {
    std::lock_guard guard(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<SourceEvent> events_;
};

// The returned function refers to the recording, which therefore has to live until the source has
// stopped pushing.
ChunkPush into(Recording& recording) {
  return [&recording](double at, double rate, std::span<const float> s) { return recording.push(at, rate, s); };
}

TEST(SystemAudioSourceTest, RecordsWhatTheComputerPlaysAndFollowsANewDefaultOutput) {
  PulseServer pulse;
  ASSERT_TRUE(pulse.ready()) << pulse.log();
  Recording recording;
  Events events;
  SystemAudioSource source;
  const auto format = source.startPushing(into(recording), 512, events.handler());
  ASSERT_TRUE(format.has_value()) << format.error().status;
  EXPECT_EQ(*format, (SourceFormat{48000, AudioDeviceKind::virtualDevice}));

  ASSERT_TRUE(pulse.playTone(440, 0.4, 0.6));
  ASSERT_TRUE(recording.waitForSound(0.3));

  // A new default output: its monitor is recorded from now on.
  ASSERT_TRUE(pulse.control("load-module module-null-sink sink_name=second rate=48000"));
  // The output has to be loaded before it can become the default, hence two commands in this
  // order.
  ASSERT_TRUE(pulse.control("set-default-sink second"));
  EXPECT_TRUE(events.waitFor(SourceEvent{SourceEvent::DeviceChanged{AudioDeviceKind::virtualDevice}}));
  // The first tone gave at most 0.6 s of sound: more can only come from the new output's monitor.
  ASSERT_TRUE(pulse.playTone(880, 0.4, 0.8, "second"));
  // Both tones together give up to 0.6 + 0.8 = 1.4 s, so 1.0 s is out of reach of the first alone
  // and leaves 0.4 s to lose during the move.
  EXPECT_TRUE(recording.waitForSound(1.0));
  source.stop();
  // Stopping a source that has already stopped must do no harm.
  source.stop();
}

TEST(SystemAudioSourceTest, FillsTheRecordingRingInChunksThatFitItsSlots) {
  PulseServer pulse;
  ASSERT_TRUE(pulse.ready()) << pulse.log();
  // Room for many seconds of small chunks, so that only a chunk too big for its slot, never a
  // consumer starved on a busy machine, could be dropped.
  auto ring = std::make_shared<ChunkRing>(4096, 300);

  // Starting on a ring needs both access to rings and a ring; lacking either, the source fails
  // with -1 before it records anything.
  SystemAudioSource withoutAccess{RingAccess{}};
  EXPECT_EQ(withoutAccess.start(ring, nullptr), std::unexpected(SourceFailure{-1}));
  SystemAudioSource source;
  EXPECT_EQ(source.start(nullptr, nullptr), std::unexpected(SourceFailure{-1}));
  ASSERT_TRUE(source.start(ring, nullptr).has_value());

  // The session's side: drain the ring as its beat would.
  Recording recording;
  // Written by the test thread and read by the consumer, hence atomic.
  std::atomic<bool> draining = true;
  std::thread consumer([&] {
    while (draining) {
      while (auto chunk = ring->pop()) recording.push(chunk->hostSeconds, chunk->sampleRate, chunk->samples);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  ASSERT_TRUE(pulse.playTone(440, 0.4, 0.5));
  EXPECT_TRUE(recording.waitForSound(0.3));
  // The source stops first so that nothing more is pushed, then the consumer is told to finish.
  // Only after the join is the recording read, when no other thread adds to it.
  source.stop();
  draining = false;
  consumer.join();
  EXPECT_EQ(ring->takeDropped(), 0u);
  // A slot holds 300 samples, so longer blocks from the server must have been split before they
  // were pushed.
  for (const auto& chunk : recording.chunks()) EXPECT_LE(chunk.samples.size(), 300u);
}

TEST(MicrophoneSourceTest, RecordsTheDefaultInputAndReportsItsMove) {
  PulseServer pulse;
  ASSERT_TRUE(pulse.ready()) << pulse.log();
  Recording recording;
  Events events;
  MicrophoneSource source;
  // The only input of this server is the monitor of its null output.
  const auto format = source.startPushing(into(recording), 512, events.handler());
  ASSERT_TRUE(format.has_value()) << format.error().status;
  EXPECT_EQ(*format, (SourceFormat{48000, AudioDeviceKind::virtualDevice}));
  ASSERT_TRUE(pulse.playTone(440, 0.4, 0.6));
  ASSERT_TRUE(recording.waitForSound(0.3));
  EXPECT_NEAR(recording.tone(48000).hertz, 440, 15);

  ASSERT_TRUE(pulse.control("load-module module-null-sink sink_name=second rate=48000"));
  ASSERT_TRUE(pulse.control("set-default-source second.monitor"));
  // A moved default input is told in two reports, one on the input route and one on the device;
  // the test accepts them in either order.
  EXPECT_TRUE(events.waitFor(
      SourceEvent{SourceEvent::InputRouteChanged{{InputRouteChange::Device{AudioDeviceKind::virtualDevice}}}}));
  EXPECT_TRUE(events.waitFor(SourceEvent{SourceEvent::DeviceChanged{AudioDeviceKind::virtualDevice}}));
  source.stop();
  const auto told = events.all().size();
  // A second source, started now, shows when the server has told of the next move.
  Recording witnessRecording;
  Events witnessed;
  MicrophoneSource witness;
  ASSERT_TRUE(witness.startPushing(into(witnessRecording), 512, witnessed.handler()).has_value());
  // Moves the default back from second.monitor, so this is a real change that the witness must
  // report. Once it has, silence from the stopped source means more than that the news was still
  // on its way.
  ASSERT_TRUE(pulse.control("set-default-source tallowmere_test.monitor"));
  EXPECT_TRUE(witnessed.waitFor(SourceEvent{SourceEvent::DeviceChanged{AudioDeviceKind::virtualDevice}}));
  witness.stop();
  EXPECT_EQ(events.all().size(), told);  // nothing after stop
}

// A source that says it is the board's own microphone; it hears what the null output plays.
const char* boardMicrophone =
    "load-module module-remap-source master=tallowmere_test.monitor source_name=board "
    "source_properties=\"device.class=sound device.bus=pci device.form_factor=internal\"\n";

TEST(BuiltInMicrophoneSourceTest, RecordsTheMachinesOwnMicrophoneWhateverTheDefaultIs) {
  PulseServer pulse(boardMicrophone);
  ASSERT_TRUE(pulse.ready()) << pulse.log();
  // Makes another source the default, so a source that merely followed the default would report
  // virtualDevice below instead of builtIn.
  ASSERT_TRUE(pulse.control("set-default-source tallowmere_test.monitor"));
  Recording recording;
  Events events;
  BuiltInMicrophoneSource source;
  const auto format = source.startPushing(into(recording), 512, events.handler());
  ASSERT_TRUE(format.has_value()) << format.error().status;
  EXPECT_EQ(*format, (SourceFormat{48000, AudioDeviceKind::builtIn}));
  ASSERT_TRUE(pulse.playTone(440, 0.4, 0.6));
  ASSERT_TRUE(recording.waitForSound(0.3));
  EXPECT_NEAR(recording.tone(48000).hertz, 440, 15);
  source.stop();
  // The recorded device stayed where it was, so there is nothing to report.
  EXPECT_TRUE(events.all().empty());
}

TEST(PulseAudioSourceTest, AServerThatGoesAwayIsReportedAsAFailure) {
  PulseServer pulse;
  ASSERT_TRUE(pulse.ready()) << pulse.log();
  Recording recording;
  Events events;
  SystemAudioSource source;
  ASSERT_TRUE(source.startPushing(into(recording), 512, events.handler()).has_value());
  // Ends the server under a running source. The destructor calls end() again, which then finds no
  // process and does nothing.
  pulse.end();
  EXPECT_TRUE(tallowmere::testsupport::eventually([&] {
    // Matches any failure whatever its status, which waitFor could not do because it compares
    // whole events.
    return std::ranges::any_of(events.all(), [](const SourceEvent& event) {
      return std::holds_alternative<SourceEvent::Failed>(event.value);
    });
  }));
  source.stop();
}

TEST(BuiltInMicrophoneSourceTest, AMachineWithoutItsOwnMicrophoneFailsToStart) {
  PulseServer pulse;
  ASSERT_TRUE(pulse.ready()) << pulse.log();
  BuiltInMicrophoneSource source;
  Recording recording;
  // The one source of this server is a monitor, which does not count as the machine's own
  // microphone; the status is PulseAudio's own code for a missing entity.
  EXPECT_EQ(source.startPushing(into(recording), 512, nullptr), std::unexpected(SourceFailure{PA_ERR_NOENTITY}));
  // Stopping must also be allowed after a start that failed.
  source.stop();
}

}  // namespace
}  // namespace tallowmere::platform

#include "platform/Capture/LinuxCaptureEngine.hpp"
#include "platform/Capture/tests/MockLogind.hpp"

namespace tallowmere::platform {
namespace {

TEST(LinuxCaptureEngineTest, OutputKindAndBuiltInInputComeFromTheSoundServer) {
  {
    // The inner scope ends this server and restores PULSE_SERVER before the next one starts.
    PulseServer pulse;
    ASSERT_TRUE(pulse.ready()) << pulse.log();
    LinuxCaptureEngine engine;
    EXPECT_EQ(engine.outputDeviceKind(), AudioDeviceKind::virtualDevice);
    EXPECT_FALSE(engine.hasBuiltInInput());  // a null output's monitor is no microphone
  }
  {
    PulseServer pulse(boardMicrophone);
    ASSERT_TRUE(pulse.ready()) << pulse.log();
    EXPECT_TRUE(LinuxCaptureEngine().hasBuiltInInput());
    // A closed lid hides the machine's own microphone.
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.ready());
    testing::MockLogind logind;
    ASSERT_TRUE(logind.ready());
    // With the login service present and the lid not yet closed the microphone is still there, so
    // the change below is due to the lid. A new engine is asked each time, so no earlier answer
    // can be reused.
    EXPECT_TRUE(LinuxCaptureEngine().hasBuiltInInput());
    logind.setLidClosed(true);
    EXPECT_FALSE(LinuxCaptureEngine().hasBuiltInInput());
  }
  ::setenv("PULSE_SERVER", "unix:/nonexistent/tallowmere/native", 1);
  LinuxCaptureEngine engine;
  // A server that cannot be reached gives plain answers, no device and no microphone, not an
  // error.
  EXPECT_EQ(engine.outputDeviceKind(), AudioDeviceKind::none);
  EXPECT_FALSE(engine.hasBuiltInInput());
  ::unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace tallowmere::platform
