/*
 * Drives a RecordingSession through its audio life with fake sources, a hand-moved clock, a fake
 * disk and a fake sleep guard, then compares the tracks, the saved details, the snapshot and the
 * log with exact expectations. Sound is pushed into a source's ring with a host time; it reaches
 * the track files at a later tick() or at finish(). Time moves when a test advances the clock, so
 * pushes, advances and ticks must come in the order the scenario means. Tests with a case table
 * call startAfresh() and set a new FakeEngine before make(), so that counts of starts belong to
 * one case.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "core/Capture/CAFWriter.hpp"
#include "core/Capture/CapturePermissions.hpp"
#include "core/Capture/ChunkRing.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Capture/SourceFormat.hpp"
#include "core/Capture/tests/RecordingSessionFixture.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "packages/logging/Log.hpp"

namespace {

using namespace sessiontest;

// The table separates a source that is switched off from one that is on but silent: both give a
// track of zeros, and the cause of the first silence is what tells them apart.
TEST_F(RecordingSessionTest, TheStartMakesBothTracksAtTheRightRatesWithTheirFirstCauses) {
  struct Case {
    const char* name;
    bool microphone, system;
    // What the fake microphone answers when it is started: a format, or a failure carrying a
    // status number.
    std::expected<SourceFormat, SourceFailure> microphoneStart;
    double microphoneRate, systemRate;
    std::vector<Source> atStart;
    Cause microphoneCause, systemCause;
  };
  // The microphone's track takes the rate the source reports, 16,000 here, if the source is on,
  // starts and reports a rate above 0. In the other cases the track is made at 48,000; with both
  // sources off the fake's 16,000 is never used.
  const std::vector<Case> cases{
      {"microphone only",
       true,
       false,
       SourceFormat{16'000, AudioDeviceKind::usb},
       16'000,
       48'000,
       {Source::microphone},
       Cause::lateFirstSound,
       Cause::sourceOff},
      {"both off",
       false,
       false,
       SourceFormat{16'000, AudioDeviceKind::usb},
       48'000,
       48'000,
       {},
       Cause::sourceOff,
       Cause::sourceOff},
      {"microphone fails to start",
       true,
       true,
       std::unexpected(SourceFailure{7}),
       48'000,
       48'000,
       {Source::microphone, Source::system},
       Cause::lateFirstSound,
       Cause::lateFirstSound},
      {"microphone reports rate 0",
       true,
       false,
       SourceFormat{0, AudioDeviceKind::builtIn},
       48'000,
       48'000,
       {Source::microphone},
       Cause::lateFirstSound,
       Cause::sourceOff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    engine_ = std::make_shared<FakeEngine>();
    engine_->microphone->result = c.microphoneStart;
    auto session = make();
    // Five seconds between make() and start() keep the two moments apart, so a startedAt taken
    // when the session was made would fail the comparison with startWall.
    advance(5);
    const auto startWall = clock_->now();
    ASSERT_TRUE(session->start(c.microphone, c.system).has_value());
    ASSERT_TRUE(fs::is_directory(folder_)) << "missing parent folders are made";
    EXPECT_EQ(CAFWriter::inspect(folder_ / "microphone.caf")->sampleRate, c.microphoneRate);
    EXPECT_EQ(CAFWriter::inspect(folder_ / "system.caf")->sampleRate, c.systemRate);
    auto written = DetailsStore::read(folder_);
    ASSERT_TRUE(written.has_value()) << "the first details are on disk";
    EXPECT_EQ(written->sourcesAtStart, c.atStart);
    EXPECT_EQ(written->startedAt.date(), startWall);
    EXPECT_EQ(written->createdAt, written->startedAt);
    EXPECT_TRUE(guard_->held);
    // A microphone that fails does not fail the start: start() succeeded above, and the status, 7
    // in this table, is found in the log line.
    if (!c.microphoneStart) {
      EXPECT_NE(lineText("capture.source_error").find("status=7"), std::string::npos);
    }
    // No sound is pushed in these 2 s, so the microphone's track is one single silence from start
    // to finish and the recording is 2 s long.
    advance(2);
    const auto final = session->finish(RecordingDetails::EndReason::finished);
    ASSERT_EQ(final.tracks.size(), 2u);
    ASSERT_EQ(final.tracks[0].silences.size(), 1u);
    EXPECT_EQ(final.tracks[0].silences[0].cause, c.microphoneCause);
    EXPECT_EQ(final.tracks[1].silences[0].cause, c.systemCause);
    EXPECT_EQ(final.length, Seconds(2));
    EXPECT_FALSE(guard_->held);
  }
}

// The two cases fail at different depths of start(): before a source has run, and after the
// microphone is already running and has to be stopped again.
TEST_F(RecordingSessionTest, AStartThatFailsStopsWhatItStartedAndReleasesTheSleepGuard) {
  struct Case {
    const char* name;
    const char* blocked;  // a folder put where this file must go
    bool detailsFailure;
  };
  const std::vector<Case> cases{{"system track cannot be made", "system.caf", false},
                                {"details cannot be written", "details.json", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    engine_ = std::make_shared<FakeEngine>();
    engine_->screenAllowed = ScreenPermission::allowed;
    auto session = make();
    // A directory standing at the file's path makes creating that file fail. The child inside
    // keeps it from being removed as an empty directory.
    fs::create_directories(folder_ / c.blocked / "inside");
    auto started = session->start(true, false, true, false);
    ASSERT_FALSE(started.has_value());
    EXPECT_EQ(started.error().details.has_value(), c.detailsFailure);
    // With details.json blocked the start gives up before the microphone, so 0 starts. With
    // system.caf blocked the microphone has started once by then, which is why the next check that
    // it no longer runs matters.
    EXPECT_EQ(engine_->microphone->starts, c.detailsFailure ? 0 : 1) << "the first details come before any source";
    EXPECT_FALSE(engine_->microphone->running) << "no source keeps recording after a failed start";
    EXPECT_FALSE(engine_->screen->fake.running);
    EXPECT_EQ(engine_->screen->fake.starts, 0) << "the screen starts after the tracks";
    EXPECT_FALSE(DetailsStore::read(folder_).has_value()) << "no recording is left for a scan to find";
    EXPECT_FALSE(fs::exists(folder_ / "microphone.caf"));
    EXPECT_FALSE(guard_->held);
    EXPECT_FALSE(logged("capture.started"));
  }
}

// Chunks carry host times, and the session places them by their distance from the start, whatever
// the moment of the beat that drains them.
TEST_F(RecordingSessionTest, BeatsDrainTheRingsIntoTracksInRecordingTimeAndFinishEndsThemTogether) {
  auto session = make();
  const double start = host();
  ASSERT_TRUE(session->start(true, true));
  // Microphone from 1.2 s, system audio from 0.7 s; a chunk from before the start is dropped.
  push(*engine_->microphone, start - 0.5, 0.3);
  // This chunk covers 1.2 s to 2.2 s and the system's covers 0.7 s to 2.2 s, so both tracks reach
  // the same end from different beginnings.
  push(*engine_->microphone, start + 1.2, 1.0);
  push(*engine_->system, start + 0.7, 1.5);
  advance(2.3);
  session->tick();
  const auto lengths = session->trackLengths();
  // The beat runs at 2.3 s but the tracks end at 2.2 s: a beat writes the sound that came and does
  // not yet pad the last 0.1 s, for which a chunk may still arrive.
  EXPECT_NEAR(lengths.at(Source::microphone), 2.2, 1e-9);
  EXPECT_NEAR(lengths.at(Source::system), 2.2, 1e-9);
  // The offset is the system's first sound minus the microphone's: 0.7 - 1.2 = -0.5, negative when
  // system audio came first.
  EXPECT_EQ(session->currentDetails().firstSoundOffset, Seconds(-0.5));
  EXPECT_GT(session->snapshot().levels.at(Source::microphone), 0.5);
  advance(0.5);
  const auto final = session->finish(RecordingDetails::EndReason::finished);
  // 2.3 s up to the beat plus 0.5 s after it. Both files are brought to this length, 2.8 x 48,000
  // = 134,400 frames, though their sound stopped at 2.2 s.
  EXPECT_EQ(final.length, Seconds(2.8));
  EXPECT_EQ(final.state, RecordingDetails::State::finished);
  for (const char* name : {"microphone.caf", "system.caf"})
    EXPECT_EQ(CAFWriter::inspect(folder_ / name)->frames, 134'400) << name;
  // The 0.6 s tail nothing came for is padded and listed: zeros never pass for heard audio.
  EXPECT_EQ(final.tracks[0].silences,
            (std::vector<RecordingDetails::Silence>{{Seconds(0), Seconds(1.2), Cause::lateFirstSound},
                                                    {Seconds(2.2), Seconds(0.6), Cause::nothingReceived}}));
  EXPECT_EQ(
      final.tracks[0].devices,
      (std::vector<RecordingDetails::Device>{{Seconds(0), RecordingDetails::Device::Kind::builtIn, std::nullopt}}));
  EXPECT_FALSE(engine_->microphone->running);
  EXPECT_EQ(DetailsStore::read(folder_)->state, RecordingDetails::State::finished);
  EXPECT_EQ(session->snapshot().ending, (Ending{Ending::Kind::finished, false, std::nullopt}));
}

// Recording time is host time less the cuts: 2 s before the pause and 1.5 s after it make 3.5 s,
// while the 30 s between them survive only as the cut's wall length.
TEST_F(RecordingSessionTest, APauseStopsTheSourcesAndItsTimeIsLeftOutOfTheRecording) {
  auto session = make();
  const double start = host();
  ASSERT_TRUE(session->start(true, false));
  push(*engine_->microphone, start, 2.0);
  advance(2);
  session->pause();
  EXPECT_FALSE(engine_->microphone->running);
  EXPECT_FALSE(guard_->held);
  EXPECT_EQ(session->snapshot().activity, RecordingSession::Snapshot::Activity::paused);
  advance(30);
  EXPECT_NEAR(session->elapsed(), 2.0, 1e-9) << "recording time stands still in a cut";
  // A beat during the pause must change nothing: no restart of the silent source and no second
  // cut, as the count of 2 starts and the single cut below confirm.
  session->tick();
  session->resume();
  EXPECT_TRUE(engine_->microphone->running);
  EXPECT_EQ(engine_->microphone->starts, 2);
  EXPECT_TRUE(guard_->held);
  // The sound begins half a second after the resume, leaving a gap at 2.0 s to 2.5 s in recording
  // time. Its cause is sourceRestart, not a late first sound, because the track already holds
  // audio.
  push(*engine_->microphone, host() + 0.5, 1.0);
  advance(1.5);
  session->tick();
  const auto final = session->finish(RecordingDetails::EndReason::finished);
  EXPECT_EQ(final.length, Seconds(3.5));
  ASSERT_EQ(final.cuts.size(), 1u);
  EXPECT_EQ(final.cuts[0], (RecordingDetails::Cut{Seconds(2), Seconds(30), RecordingDetails::Cut::Cause::pause}));
  ASSERT_FALSE(final.tracks[0].silences.empty());
  EXPECT_EQ(final.tracks[0].silences[0], (RecordingDetails::Silence{Seconds(2), Seconds(0.5), Cause::sourceRestart}));
}

// A finish during a pause has to close the open cut itself. Starting the microphone just to stop
// it again would show up as a second start.
TEST_F(RecordingSessionTest, FinishingAPausedRecordingClosesTheCutWithoutRestartingSources) {
  auto session = make();
  ASSERT_TRUE(session->start(true, false));
  advance(4);
  session->pause();
  advance(120);
  const auto final = session->finish(RecordingDetails::EndReason::finished);
  EXPECT_EQ(engine_->microphone->starts, 1);
  ASSERT_EQ(final.cuts.size(), 1u);
  EXPECT_EQ(final.cuts[0].wallLength, Seconds(120));
  EXPECT_EQ(final.length, Seconds(4));
}

// The limit is strict: 5 s of sleep leave no cut, 6 s leave one. The sleep is discovered by the
// beat that follows it, as nobody calls systemWillSleep() here.
TEST_F(RecordingSessionTest, AnUnreportedSleepOfMoreThanFiveSecondsBecomesACut) {
  struct Case {
    const char* name;
    int sleptSeconds;
    bool paused;
    std::size_t cuts;
  };
  const std::vector<Case> cases{
      {"six seconds", 6, false, 1}, {"five seconds", 5, false, 0}, {"while paused", 6, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    engine_ = std::make_shared<FakeEngine>();
    auto session = make();
    ASSERT_TRUE(session->start(true, false));
    // This second and its beat put a normal beat right before the jump, so the sleep is what
    // differs at the next one.
    advance(1);
    session->tick();
    if (c.paused) session->pause();
    clock_->sleepThrough(seconds(c.sleptSeconds));
    session->tick();
    const auto details = session->currentDetails();
    // A pause that is still open is not listed among the cuts yet, so the paused case expects 0
    // here, and no system event either.
    EXPECT_EQ(details.cuts.size(), c.cuts);
    EXPECT_EQ(details.systemEvents.size(), c.cuts);
    if (c.cuts) {
      EXPECT_EQ(details.cuts[0].cause, RecordingDetails::Cut::Cause::sleep);
      EXPECT_NEAR(session->snapshot().sleptSeconds, c.sleptSeconds, 1e-6);
      EXPECT_EQ(engine_->microphone->starts, 2) << "the source starts again after the sleep";
    }
  }
}

TEST_F(RecordingSessionTest, ClockJumpsDuringAPauseWithoutABeatStayInsideThePause) {
  // No beat runs in a pause; the first beat after the resume must not take what happened to the
  // clocks in the pause for a sleep of the running recording.
  struct Case {
    const char* name;
    std::function<void(base::ManualClock&)> jump;
  };
  const std::vector<Case> cases{
      {"a sleep the system did not report", [](base::ManualClock& clock) { clock.sleepThrough(seconds(60)); }},
      {"the wall clock set a minute ahead", [](base::ManualClock& clock) { clock.setNow(clock.now() + seconds(60)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    engine_ = std::make_shared<FakeEngine>();
    auto session = make();
    ASSERT_TRUE(session->start(true, false));
    beat(*session, 1);
    session->pause();
    advance(2);
    // The jump falls after 2 s of pause and before the resume, so the first beat that could notice
    // it runs in the resumed recording.
    c.jump(*clock_);
    session->resume();
    beat(*session, 1);
    const auto final = session->finish(RecordingDetails::EndReason::finished);
    EXPECT_EQ(final.cuts.size(), 1u);
    if (!final.cuts.empty()) {
      EXPECT_EQ(final.cuts[0].cause, RecordingDetails::Cut::Cause::pause);
    }
    EXPECT_TRUE(final.systemEvents.empty());
    // Taking the jump for a sleep would restart the source once more, giving 3 starts, and would
    // add a second cut.
    EXPECT_EQ(engine_->microphone->starts, 2) << "started, then once again at the resume";
    EXPECT_EQ(session->snapshot().sleptSeconds, 0);
    EXPECT_EQ(final.length, Seconds(2));
  }
}

// Two separate timers run from the last sound: restarts begin after 3 s and repeat every 5 s,
// while the report of a lost device waits for 10 s and is made once.
TEST_F(RecordingSessionTest, ASilentMicrophoneIsRestartedAfterThreeSecondsAndReportedLostAfterTen) {
  auto session = make();
  const double start = host();
  ASSERT_TRUE(session->start(true, false));
  push(*engine_->microphone, start, 1.0);
  // 260 beats of 0.05 s make 13 s: past the loss at 11.0 s, but short of 14.0 s, when a further
  // restart would be due and the count of 3 would no longer hold.
  for (int i = 0; i < 20 * 13; ++i) {
    advance(0.05);
    session->tick();
  }
  // Silent since 1.0 s: restarted at 4.0 s and, five seconds later, at 9.0 s; lost at 11.0 s.
  EXPECT_EQ(engine_->microphone->starts, 3);
  EXPECT_TRUE(logged("capture.source_restarted"));
  EXPECT_TRUE(logged("capture.device_lost"));
  const auto details = session->currentDetails();
  ASSERT_EQ(details.errors.size(), 1u);
  EXPECT_EQ(details.errors[0].code, "capture.device_lost");
  // The loss is noticed by a beat, so it may be stamped up to one step of 0.05 s away from the
  // exact 11.0 s.
  EXPECT_NEAR(details.errors[0].at.value, 11.0, 0.06);
  EXPECT_EQ(session->snapshot().stoppedSources, std::set<Source>{Source::microphone});
  // Sound again: the gap is marked as the source having stopped and the warning goes.
  push(*engine_->microphone, host(), 0.5);
  advance(0.6);
  session->tick();
  EXPECT_TRUE(session->snapshot().stoppedSources.empty());
  const auto final = session->finish(RecordingDetails::EndReason::finished);
  bool stoppedGap = false;
  // The gap runs from 1.0 s to 13.0 s. The list is searched for the cause because the silence at
  // the end of the track is listed too.
  for (const auto& s : final.tracks[0].silences) stoppedGap = stoppedGap || s.cause == Cause::sourceStopped;
  EXPECT_TRUE(stoppedGap);
}

// One condition must lead to one report under one code: a source that cannot start is lost, a
// source that runs without delivering is silent, and a computer known to have delivered system
// audio before gives no warning.
TEST_F(RecordingSessionTest, SystemAudioThatFailsOrNeverArrivesIsReportedOnce) {
  struct Case {
    const char* name;
    bool startFails;
    bool receivedBefore;
    std::vector<std::string> codes;
  };
  const std::vector<Case> cases{
      // A failing source is tried again every 5 s, so it is reported as lost, not as silent.
      {"source fails to start", true, false, {"capture.device_lost"}},
      {"source runs but nothing arrives", false, false, {"capture.system_audio_silent"}},
      {"nothing arrives on a computer that had system audio before", false, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    engine_ = std::make_shared<FakeEngine>();
    if (c.startFails) engine_->system->result = std::unexpected(SourceFailure{-1});
    std::shared_ptr<RecordingSession> session;
    // The dependencies are filled in by hand here because hasReceivedSystemAudio has to answer
    // differently from case to case.
    RecordingSession::Dependencies deps;
    deps.engine = engine_;
    deps.clock = std::make_shared<SystemClock>(clock_);
    deps.log = log_;
    deps.sleepGuard = guard_;
    deps.disk = disk_;
    deps.utcOffset = [](base::Clock::WallTime) { return 0; };
    deps.hasReceivedSystemAudio = [received = c.receivedBefore] { return received; };
    session_ = session = RecordingSession::make(folder_, deps);
    ASSERT_TRUE(session->start(false, true));
    // 12 s are enough for the 10 s limit and for tries at 0, 5 and 10 s, hence at least 3 starts
    // of the failing source.
    for (int i = 0; i < 20 * 12; ++i) {
      advance(0.05);
      session->tick();
    }
    if (c.startFails) {
      EXPECT_GE(engine_->system->starts, 3);
    }
    std::vector<std::string> codes;
    for (const auto& e : session->currentDetails().errors) codes.push_back(e.code);
    // Comparing the whole list, not searching it, also catches a code that is reported twice or
    // next to the wrong one.
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(session->snapshot().systemAudioSeemsRefused, !c.startFails && !c.receivedBefore);
  }
}

// make(5) gives a countdown of 5 s. Reaching the maximum does not end the recording but starts
// that countdown; when it runs out the recording ends, here at 10 + 20 + 5 = 35 s.
TEST_F(RecordingSessionTest, TheMaximumStartsACountdownThatEndsTheRecordingUnlessExtended) {
  auto session = make(5);
  ASSERT_TRUE(session->start(true, false));
  session->setMaximum(10);
  auto beatUntil = [&](double t) {
    // The check for an ending lets beatUntil(100) return when the recording ends near 35 s instead
    // of waiting for a time it will not reach.
    while (session->elapsed() < t && !session->snapshot().ending) {
      advance(0.05);
      session->tick();
    }
  };
  beatUntil(10);
  auto details = session->currentDetails();
  ASSERT_TRUE(details.maximumSeconds.has_value());
  EXPECT_NEAR(details.maximumSeconds->value, 10, 0.051);
  // Time moves without a beat, so the seconds left must be worked out from the clock when the
  // snapshot is taken, not stored by the last tick.
  advance(0.5);
  ASSERT_TRUE(session->snapshot().limit.has_value());
  EXPECT_EQ(session->snapshot().limit->secondsLeft, 5) << "4.5 s left, rounded up";
  session->extend(0);
  EXPECT_TRUE(session->currentDetails().maximumSeconds.has_value()) << "extending by nothing changes nothing";
  // The 20 s are added to the maximum of 10 s, not to the present 10.5 s: the new maximum is 30 s.
  // Counted from now, the recording would end at 35.5 s and miss the upper bound of 35.1 below.
  session->extend(20);
  details = session->currentDetails();
  EXPECT_FALSE(details.maximumSeconds.has_value());
  ASSERT_EQ(details.extensions.size(), 1u);
  EXPECT_FALSE(session->snapshot().limit.has_value());
  beatUntil(29.9);
  EXPECT_FALSE(session->snapshot().ending.has_value());
  beatUntil(100);
  EXPECT_EQ(session->snapshot().ending, (Ending{Ending::Kind::finishedAtMaximum, true, std::nullopt}));
  const auto final = session->currentDetails();
  EXPECT_EQ(final.endReason, RecordingDetails::EndReason::maximum);
  EXPECT_GE(final.length.value, 35.0);
  EXPECT_LT(final.length.value, 35.1);
}

// Exactly 50,000,000 free bytes still go on; one byte less ends the recording. No finish() is
// called, so the beat alone must stop the source and write the final details.
TEST_F(RecordingSessionTest, LowDiskSpaceEndsTheRecordingAtHousekeeping) {
  struct Case {
    std::int64_t free;
    bool stops;
  };
  for (const auto& c : std::vector<Case>{{50'000'000, false}, {49'999'999, true}}) {
    SCOPED_TRACE(c.free);
    startAfresh();
    engine_ = std::make_shared<FakeEngine>();
    disk_->free = c.free;
    auto session = make();
    ASSERT_TRUE(session->start(true, false));
    // Free space is looked at by housekeeping, which is due at 10 s, and not at the start: start()
    // succeeds even with too little space.
    advance(10);
    session->tick();
    EXPECT_EQ(session->snapshot().ending.has_value(), c.stops);
    if (c.stops) {
      const auto details = DetailsStore::read(folder_);
      EXPECT_EQ(details->endReason, RecordingDetails::EndReason::diskFull);
      ASSERT_FALSE(details->errors.empty());
      EXPECT_EQ(details->errors.back().code, "capture.disk_full");
      EXPECT_FALSE(engine_->microphone->running);
    }
  }
}

// Each way of stopping must stop the source first and drain its ring afterwards. Draining first
// would lose the chunk that arrives during the stop, and the track would be padded with zeros in
// its place.
TEST_F(RecordingSessionTest, AudioASourceHandsOverWhileItStopsReachesTheTrack) {
  struct Case {
    const char* name;
    std::function<void(RecordingSession&)> stop;
  };
  const std::vector<Case> cases{
      {"at the end", [](RecordingSession&) {}},
      {"at a pause", [](RecordingSession& session) { session.pause(); }},
      {"at a sleep", [](RecordingSession& session) { session.systemWillSleep(); }},
      {"switched off", [](RecordingSession& session) { session.setSource(Source::microphone, false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    engine_ = std::make_shared<FakeEngine>();
    auto session = make();
    const double start = host();
    ASSERT_TRUE(session->start(true, false));
    push(*engine_->microphone, start, 1.0);
    advance(1.0);
    session->tick();
    // The last tenth of a second comes out of the capture thread as the source stops.
    engine_->microphone->lastWords = [start](ChunkRing& ring) {
      // 4,800 frames at 48,000 a second are the 0.1 s from 1.0 s to 1.1 s, the same stretch the
      // clock is advanced by before the stop.
      ASSERT_TRUE(ring.push(start + 1.0, 48'000, std::vector<float>(4'800, 0.25f)));
    };
    advance(0.1);
    c.stop(*session);
    const auto final = session->finish(RecordingDetails::EndReason::finished);
    EXPECT_EQ(final.tracks.at(0).length, Seconds(1.1));
    const auto bytes = base::files::readFile(folder_ / "microphone.caf").value();
    // 68 bytes come before the audio, then two bytes for each of 1.1 x 48,000 = 52,800 frames.
    ASSERT_EQ(bytes.size(), 68u + 2u * 52'800u);
    // 0.25 in 16 bits, little-endian, where the last chunk belongs.
    const int at = 68 + 2 * 50'000;
    // Frame 50,000 lies inside the last chunk, which fills frames 48,000 to 52,799. 0.25 x 32,767
    // = 8,191.75 is stored as 8191; padding would read 0.
    EXPECT_EQ(bytes[at] | (bytes[at + 1] << 8), 8191) << "the last audio is kept, not padded over with silence";
  }
}

// Lets the process grow no file past `bytes` while it lives: a disk that takes no more audio.
class FileSizeLimit {
 public:
  // Going past the limit raises SIGXFSZ, which ends the process by default. Ignoring it first
  // turns the event into a failed write that the session can see. The limit holds for the whole
  // process, so the object should live just around the calls under test.
  explicit FileSizeLimit(rlim_t bytes) : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // Starting from the old values keeps the hard limit. A process without privileges may raise
    // its soft limit back up to the hard one, but could not undo a lowered hard limit.
    rlimit small = old_;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  // The limit goes back before the handler, so there is no moment at which a write could meet the
  // small limit with the default action in force.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, handler_);
  }

 private:
  rlimit old_{};
  void (*handler_)(int);
};

// finish() must not cover up a failed write: whether the failure came at an earlier beat or in its
// own last drain, the ending stays stopped and the error is listed once.
TEST_F(RecordingSessionTest, AWriteThatFailsEndsTheRecordingOnceAsStoppedAlsoWhenItComesWhileFinishing) {
  struct Case {
    const char* name;
    bool beatFirst;  // the failing chunks reach the track at a beat, not at the finish
  };
  for (const auto& c : {Case{"at a beat", true}, Case{"in the finish's last drain", false}}) {
    SCOPED_TRACE(c.name);
    startAfresh();
    engine_ = std::make_shared<FakeEngine>();
    // The capture.finished lines are counted below and must be those of this case.
    forget();
    auto session = make();
    const double start = host();
    ASSERT_TRUE(session->start(true, false));
    // The microphone's track takes one second of audio; three seconds wait in the ring.
    push(*engine_->microphone, start, 3.0);
    advance(3);
    RecordingDetails final;
    {
      // 96,068 bytes: the 68 before the audio plus one second of 48,000 two-byte frames. The much
      // smaller details.json still fits, so the reason for the ending can be saved while the limit
      // holds.
      FileSizeLimit limit(68 + 48'000 * 2);
      if (c.beatFirst) session->tick();
      // After a failing beat the recording has already ended, so this call must return the details
      // of that ending and neither replace the reason nor log a second finish.
      final = session->finish(RecordingDetails::EndReason::finished);
    }
    const Ending stopped{Ending::Kind::stopped, false, RecordingSession::StopReason::writeFailed};
    EXPECT_EQ(session->snapshot().ending, stopped) << "the failure is not reported as a finish";
    EXPECT_EQ(final.endReason, RecordingDetails::EndReason::writeFailed);
    EXPECT_EQ(DetailsStore::read(folder_)->endReason, RecordingDetails::EndReason::writeFailed);
    EXPECT_EQ(std::count_if(final.errors.begin(), final.errors.end(),
                            [](const auto& e) { return e.code == "capture.write_failed"; }),
              1);
    EXPECT_EQ(linesOf("capture.finished").size(), 1u);
    // The track keeps the second it took, and its header says so.
    EXPECT_EQ(final.tracks.at(0).length, Seconds(1.0));
    EXPECT_EQ(CAFWriter::inspect(folder_ / "microphone.caf")->frames, 48'000);
  }
}

// Removing details.json is what makes the folder stop counting as a recording; the track files
// stay, properly closed, and later calls must not write the details again.
TEST_F(RecordingSessionTest, ADiscardedRecordingStopsEverythingAndIsNoLongerARecordingFolder) {
  auto session = make();
  const double start = host();
  ASSERT_TRUE(session->start(true, true));
  push(*engine_->microphone, start, 1.0);
  advance(1);
  session->tick();
  session->discard();
  EXPECT_FALSE(engine_->microphone->running);
  EXPECT_FALSE(engine_->system->running);
  EXPECT_FALSE(guard_->held);
  EXPECT_FALSE(fs::exists(folder_ / "details.json")) << "a scan must not find it again";
  // The track files are closed with their real sizes.
  auto bytes = base::files::readFile(folder_ / "microphone.caf").value();
  std::int64_t size = 0;
  // Bytes 56 to 63 hold the size of the audio data chunk as a 64-bit number, highest byte first,
  // so each step shifts the earlier bytes up by 8 bits.
  for (int i = 0; i < 8; ++i) size = (size << 8) | bytes.at(56 + i);
  // One second of two-byte frames is 96,000 bytes; the other 4 are the edit count, which CAF
  // places before the audio and includes in the chunk's size, giving 96,004.
  EXPECT_EQ(size, 48'000 * 2 + 4);
  EXPECT_EQ(session->snapshot().ending, (Ending{Ending::Kind::discarded, false, std::nullopt}));
  // A second discard and a finish after it must do nothing. The state remains recording because a
  // discard does not mark the details as finished.
  session->discard();
  const auto final = session->finish(RecordingDetails::EndReason::finished);
  EXPECT_EQ(final.state, RecordingDetails::State::recording) << "nothing ends a discarded recording again";
  // A change that comes after the discard (a late rename) writes no details back.
  session->edit([](RecordingDetails& details) { details.title = "Late title"; });
  EXPECT_FALSE(fs::exists(folder_ / "details.json")) << "a late change must not bring the recording back";
}

}  // namespace
