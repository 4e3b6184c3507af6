/*
 * A test double stands in for the audio hardware, and these tests call its event callback, fill
 * its ring and move the host clock by hand to see how a recording session reacts. Events go in
 * through the callback and audio through the ring with its own start time; most tests then run the
 * session's beat before they look at the outcome. Outcomes are read from the snapshot, the
 * details, the log lines and the running flag and counters of the double. Tests that loop over
 * cases start afresh for each one, so log lines and counts from one case don't leak into the next.
 * One test needs no session and checks tables of usage values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "core/Capture/RecordingUsageEvents.hpp"
#include "core/Capture/SourceEvent.hpp"
#include "core/Capture/tests/RecordingSessionFixture.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "testsupport/Eventually.hpp"

namespace {

using namespace sessiontest;
using Kind = RecordingDetails::Device::Kind;
using Reason = RecordingDetails::Device::Reason;

// Helpers for handing an event to a source as its own callback would, and for reading a field out
// of a log line.
class SessionSourcesTest : public RecordingSessionTest {
 protected:
  // Calls the session's callback directly on the calling thread. The source must have one at that
  // moment. The assertion returns from this helper only, so a test that sends an event after the
  // source has stopped keeps its own copy of the callback instead.
  void send(FakeSource& source, SourceEvent event) {
    ASSERT_TRUE(source.onEvent) << "the source is not running";
    source.onEvent(event);
  }
  // Returns everything after the first "key=" up to the end of the line, not just the one value,
  // so callers cut it to the length they compare. The key must be in the line.
  std::string value(const marlowgate::LogLine& line, const std::string& key) const {
    return line.text().substr(line.text().find(key + "=") + key.size() + 1);
  }
};

TEST(RecordingUsageEventsTest, SourcesLengthsAndMinutesTakeTheirValues) {
  struct Sources {
    bool microphone, system, screen, camera;
    std::string_view text;
  };
  // The system sound is the fallback name: without a microphone the text starts with "system" even
  // when no source is on at all. Screen and camera are then appended in that order, as in
  // "both_screen_camera".
  const std::vector<Sources> sources{
      {true, false, false, false, "microphone"},
      {false, true, false, false, "system"},
      {false, false, false, false, "system"},
      {true, true, false, false, "both"},
      {true, false, true, false, "microphone_screen"},
      {false, true, true, false, "system_screen"},
      {true, true, true, false, "both_screen"},
      {true, false, false, true, "microphone_camera"},
      {false, false, false, true, "system_camera"},
      {true, true, false, true, "both_camera"},
      {true, false, true, true, "microphone_screen_camera"},
      {false, true, true, true, "system_screen_camera"},
      {true, true, true, true, "both_screen_camera"},
  };
  for (const auto& c : sources)
    EXPECT_EQ(usage::token(RecordingUsageEvents::recordedSources(c.microphone, c.system, c.screen, c.camera)).text(),
              c.text)
        << c.text;

  struct Length {
    double seconds;
    std::string_view bucket;
    std::int64_t minutes;
  };
  // A bucket includes its lower bound, so 60 s is already "1_to_5_min" while 59.9 s is still
  // "under_1_min". Minutes round up, so 59.9 s counts as 1 and 61 s as 2, but exactly 3600 s stays
  // 60 and zero stays 0.
  const std::vector<Length> lengths{
      {0, "under_1_min", 0},      {59.9, "under_1_min", 1},    {60, "1_to_5_min", 1},
      {61, "1_to_5_min", 2},      {300, "5_to_15_min", 5},     {1799, "15_to_30_min", 30},
      {3599, "30_to_60_min", 60}, {3600, "60_to_120_min", 60}, {7200, "over_120_min", 120},
  };
  for (const auto& c : lengths) {
    EXPECT_EQ(usage::token(usage::lengthBucket(c.seconds)).text(), c.bucket) << c.seconds;
    EXPECT_EQ(usage::wholeMinutes(c.seconds), c.minutes) << c.seconds;
  }
}

TEST_F(SessionSourcesTest, SwitchingASourceOffAndOnIsRecordedAndItsGapNoted) {
  auto session = make();
  const double start = host();
  ASSERT_TRUE(session->start(true, true));
  push(*engine_->microphone, start, 4.0);
  advance(4);
  session->setSource(Source::file, false);
  session->setSource(Source::system, true);
  EXPECT_TRUE(session->currentDetails().sourceSwitches.empty()) << "no lane, or no change: nothing";
  EXPECT_FALSE(logged("capture.source_switched"));

  session->setSource(Source::microphone, false);
  EXPECT_FALSE(engine_->microphone->running);
  advance(3);
  session->setSource(Source::microphone, true);
  EXPECT_TRUE(engine_->microphone->running);
  // Audio has to come after the switch so that the track goes on past the gap. This second starts
  // at 7 s, and the 3 s between it and the 4 s written before become one silence with the cause
  // sourceOff.
  push(*engine_->microphone, host(), 1.0);
  advance(1);
  const auto final = session->finish(RecordingDetails::EndReason::finished);
  EXPECT_EQ(final.sourceSwitches,
            (std::vector<RecordingDetails::SourceSwitch>{{Seconds(4), Source::microphone, false},
                                                         {Seconds(7), Source::microphone, true}}));
  ASSERT_FALSE(final.tracks[0].silences.empty());
  // Only the last silence is compared: the stretch from the switch off at 4 s to the switch on at
  // 7 s.
  EXPECT_EQ(final.tracks[0].silences.back(), (RecordingDetails::Silence{Seconds(4), Seconds(3), Cause::sourceOff}));
  EXPECT_EQ(linesOf("capture.source_switched").size(), 2u);
}

// The owner reads the session many times a second from its own thread, mostly without waking the
// session's queue: what it reads still holds every event handed over before it, while a capture
// thread's audio keeps the queue draining as it arrives.
TEST_F(SessionSourcesTest, ASnapshotHoldsEveryEventSentBeforeItWhileAudioDrainsAsItArrives) {
  // No beat is run in this test, so the session has to drain the ring by itself. The adjustment
  // must be in place before make() builds the session.
  adjust_ = [](RecordingSession::Dependencies& d) { d.writesOnItsOwn = true; };
  auto session = make();
  ASSERT_TRUE(session->start(true, false));
  const auto ring = engine_->microphone->ring;
  const double start = host();
  constexpr int chunks = 400;  // 10 ms each
  std::thread capture([&] {
    const std::vector<float> samples(480, 0.25f);
    // A push returns false when the ring has no room, so the thread yields and tries the same
    // chunk again. All 400 chunks get in, in order, which is what lets the end of the test expect
    // the full 4 s.
    for (int i = 0; i < chunks; ++i)
      while (!ring->push(start + i * 0.01, 48'000, samples)) std::this_thread::yield();
  });
  // The kinds alternate so that a snapshot one event behind shows the wrong one: after event 1 it
  // must say usb, and a stale one would still say bluetooth.
  const AudioDeviceKind sent[] = {AudioDeviceKind::bluetooth, AudioDeviceKind::usb};
  const Kind shown[] = {Kind::bluetooth, Kind::usb};
  for (int i = 0; i < 300; ++i) {
    send(*engine_->microphone, {SourceEvent::DeviceChanged{sent[i % 2]}});
    const auto device = session->snapshot().microphoneDevice;
    ASSERT_TRUE(device.has_value()) << "event " << i;
    ASSERT_EQ(device->kind, shown[i % 2]) << "event " << i;
  }
  capture.join();
  // Joining the thread proves only that the last chunk is in the ring. The session may still be
  // writing it, so the length is polled, with a small margin for rounding.
  EXPECT_TRUE(tallowmere::testsupport::eventually([&] {
    return session->trackLengths()[Source::microphone] >= chunks * 0.01 - 1e-6;
  })) << "written: "
      << session->trackLengths()[Source::microphone] << " s";
}

// A device change becomes an entry in the details, stamped with the second it came, while a
// changed format and a muted input leave only log lines. A failure stops the source.
TEST_F(SessionSourcesTest, SourceEventsChangeTheRecordingOnlyForDeviceChangesAndFailures) {
  engine_->microphone->result = SourceFormat{48'000, AudioDeviceKind::wired};
  auto session = make();
  ASSERT_TRUE(session->start(true, false));
  advance(1);
  send(*engine_->microphone, {SourceEvent::DeviceChanged{AudioDeviceKind::bluetooth}});
  send(*engine_->microphone, {SourceEvent::InputRouteChanged{{InputRouteChange::Format{44'100.7, 2}}}});
  send(*engine_->microphone, {SourceEvent::InputMuted{true}});
  session->tick();
  auto devices = session->currentDetails();
  EXPECT_EQ(session->snapshot().microphoneDevice, (RecordingDetails::Device{Seconds(1), Kind::bluetooth, {}}));
  // The helper returns the rest of the line, so it is cut to the nine letters of "bluetooth".
  EXPECT_EQ(value(linesOf("capture.device_changed").at(0), "kind").substr(0, 9), "bluetooth");
  EXPECT_NE(lineText("capture.input_format_changed").find("rate=44100"), std::string::npos);
  EXPECT_NE(lineText("capture.input_muted").find("muted=true"), std::string::npos);

  // Copied while the source runs, because the last part of the test still has to send an event
  // after the failure has stopped the source.
  auto handler = engine_->microphone->onEvent;
  handler({SourceEvent::Failed{-50}});
  session->tick();
  EXPECT_FALSE(engine_->microphone->running);
  EXPECT_NE(lineText("capture.source_error").find("status=-50"), std::string::npos);

  // A lane switched off drops its events.
  session->setSource(Source::microphone, false);
  // The count of device lines stays at the one from the bluetooth change, which shows that this
  // event was not taken in.
  handler({SourceEvent::DeviceChanged{AudioDeviceKind::usb}});
  session->tick();
  EXPECT_EQ(linesOf("capture.device_changed").size(), 1u);
}

// Old and new source are the same test object here, so the session can tell them apart only by the
// callback the event arrives through.
TEST_F(SessionSourcesTest, AFailureReportedByASourceAlreadyReplacedLeavesItsSuccessorRunning) {
  struct Case {
    const char* name;
    std::function<void(RecordingSession&)> replace;
  };
  // No audio is pushed in any of these cases, which is why 3.1 s of beats is enough for the watch
  // to restart the source, and to do it once.
  const std::vector<Case> cases{
      {"a pause and a resume",
       [](RecordingSession& session) {
         session.pause();
         session.resume();
       }},
      {"switched off and on",
       [](RecordingSession& session) {
         session.setSource(Source::microphone, false);
         session.setSource(Source::microphone, true);
       }},
      {"restarted by the watch", [this](RecordingSession& session) { beat(session, 3.1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    engine_ = std::make_shared<FakeEngine>();
    forget();
    auto session = make();
    ASSERT_TRUE(session->start(true, false));
    advance(1);
    session->tick();
    // The old source's failure is on its way to the session while the session replaces it.
    const auto oldSource = engine_->microphone->onEvent;
    const int starts = engine_->microphone->starts;
    c.replace(*session);
    ASSERT_EQ(engine_->microphone->starts, starts + 1);
    ASSERT_TRUE(engine_->microphone->running);
    // Read after the replacement, since replacing a source may itself stop it. Any further stop
    // would come from the late failure.
    const int stops = engine_->microphone->stops;
    oldSource({SourceEvent::Failed{-50}});
    // Gives the session a beat to handle the late failure, so that the checks below don't pass
    // merely because it was still waiting.
    session->tick();
    EXPECT_TRUE(engine_->microphone->running) << "the new source goes on recording";
    EXPECT_EQ(engine_->microphone->stops, stops);
    EXPECT_FALSE(logged("capture.source_error"));
  }
}

TEST_F(SessionSourcesTest, AMicrophoneThatGoesQuietRightAfterARouteChangeFallsBackToTheBuiltInOne) {
  struct Case {
    const char* name;
    double routeChangeAt;  // host seconds after the start; the sound stops at 5 s
    AudioDeviceKind microphone;
    bool builtInInput;
    bool fallsBack;
  };
  // The fall-back needs three things at once: a route change shortly before the silence (1 s is
  // near enough, 3 s is not), a microphone other than the built-in one, and a built-in one to turn
  // to. The last three cases each take one of them away.
  const std::vector<Case> cases{
      {"earphones drop out 1 s before the silence", 4, AudioDeviceKind::bluetooth, true, true},
      {"the route changed 3 s before the silence", 2, AudioDeviceKind::bluetooth, true, false},
      {"already on the built-in microphone", 4, AudioDeviceKind::builtIn, true, false},
      {"no built-in microphone", 4, AudioDeviceKind::bluetooth, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    engine_ = std::make_shared<FakeEngine>();
    forget();
    engine_->microphone->result = SourceFormat{48'000, c.microphone};
    engine_->builtInInput = c.builtInInput;
    auto session = make();
    const double start = host();
    ASSERT_TRUE(session->start(true, false));
    push(*engine_->microphone, start, 5.0);
    beat(*session, c.routeChangeAt);
    send(*engine_->microphone, {SourceEvent::InputRouteChanged{{InputRouteChange::Device{AudioDeviceKind::none}}}});
    // Brings every case to 16 s after the start, whenever its route changed. The sound ends at 5 s
    // and the fall-back is due at 15 s, so one second is left over.
    beat(*session, 16 - c.routeChangeAt);

    EXPECT_EQ(engine_->builtIn->running, c.fallsBack);
    EXPECT_EQ(logged("capture.microphone_fell_back"), c.fallsBack);
    // The two outcomes exclude each other: a quiet microphone that can't fall back is reported as
    // lost instead.
    EXPECT_EQ(logged("capture.device_lost"), !c.fallsBack);
    const auto shot = session->snapshot();
    EXPECT_EQ(shot.fallbackSources.count(Source::microphone), c.fallsBack ? 1u : 0u);
    if (!c.fallsBack) continue;
    EXPECT_NEAR(shot.fallbackSources.at(Source::microphone), 15, 0.06) << "10 s after the sound stopped";
    EXPECT_EQ(shot.microphoneDevice->reason, Reason::fallback);
    EXPECT_EQ(shot.microphoneDevice->kind, Kind::builtIn);
    const auto line = linesOf("capture.microphone_fell_back").at(0).text();
    EXPECT_NE(line.find("from=bluetooth"), std::string::npos) << line;
    EXPECT_EQ(eventNames().back(), "error_shown");

    session->tryDefaultMicrophoneAgain();
    const auto back = session->snapshot();
    EXPECT_TRUE(back.fallbackSources.empty());
    EXPECT_EQ(back.microphoneDevice->reason, Reason::retried);
    EXPECT_EQ(back.microphoneDevice->kind, Kind::bluetooth);
    EXPECT_FALSE(engine_->builtIn->running);
    EXPECT_TRUE(engine_->microphone->running);
    session->tryDefaultMicrophoneAgain();
    // Three entries: the bluetooth microphone at the start, the built-in one of the fall-back, and
    // the bluetooth one tried again.
    EXPECT_EQ(session->currentDetails().tracks.at(0).devices.size(), 3u)
        << "a second call, not on the fall-back: nothing";
  }
}

TEST_F(SessionSourcesTest, RunsOfZerosAndTheMicrophonePeakAreLogged) {
  struct Case {
    const char* name;
    bool logsLevel;
  };
  for (const auto& c : std::vector<Case>{{"level lines off", false}, {"level lines on", true}}) {
    SCOPED_TRACE(c.name);
    startAfresh();
    engine_ = std::make_shared<FakeEngine>();
    forget();
    adjust_ = [&](RecordingSession::Dependencies& d) { d.logsMicrophoneLevel = c.logsLevel; };
    auto session = make();
    const double start = host();
    ASSERT_TRUE(session->start(true, false));
    // Sound, 1.5 s of exact zeros from 2 s, sound again; each chunk drained as it ends.
    for (int i = 0; i < 40; ++i) {
      // Chunks 20 to 34 are zero: 15 chunks of 0.1 s, so 1.5 s beginning at 2 s. The first of them
      // is drained only when it has ended, which is why the line below says 2.1 and not 2.
      const bool zero = i >= 20 && i < 35;
      push(*engine_->microphone, start + i * 0.1, 0.1, 48'000, zero ? 0.0f : 0.5f);
      advance(0.1);
      session->tick();
    }
    // Runs of zeros and peaks share one event name, so they are told apart by their fields. A run
    // gives two lines, one when it begins and one with its length when sound returns.
    const auto zeros = linesOf("capture.microphone_level");
    std::vector<std::string> zeroLines;
    int peakLines = 0;
    for (const auto& line : zeros) {
      if (line.text().find("zeros=") != std::string::npos) zeroLines.push_back(line.text());
      if (line.text().find("peak_percent=") != std::string::npos) ++peakLines;
    }
    ASSERT_EQ(zeroLines.size(), 2u);
    EXPECT_NE(zeroLines[0].find("zeros=true"), std::string::npos);
    EXPECT_NE(zeroLines[0].find("at=2.1"), std::string::npos) << zeroLines[0] << ": where the zeros were first seen";
    EXPECT_NE(zeroLines[1].find("zeros=false"), std::string::npos);
    EXPECT_NE(zeroLines[1].find("length=1.5"), std::string::npos) << zeroLines[1];
    // The setting governs the peak lines alone; the zero lines above are expected with it on or
    // off.
    if (c.logsLevel)
      EXPECT_GE(peakLines, 3);
    else
      EXPECT_EQ(peakLines, 0);
    session->finish(RecordingDetails::EndReason::finished);
  }
}

}  // namespace
