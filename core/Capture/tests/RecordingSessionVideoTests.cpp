#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include <thread>

#include "core/Capture/CameraDevice.hpp"
#include "core/Capture/CapturePermissions.hpp"
#include "core/Capture/PixelBuffer.hpp"
#include "core/Capture/ScreenFormat.hpp"
#include "core/Capture/SourceFormat.hpp"
#include "core/Capture/tests/RecordingSessionFixture.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "testsupport/Eventually.hpp"

namespace {

using namespace sessiontest;
using OffCause = RecordingDetails::OffStretch::Cause;
using OffStretch = RecordingDetails::OffStretch;
using ScreenState = RecordingSession::ScreenState;
using CameraState = RecordingSession::CameraState;

// The presentation times of a movie's pictures, in 1/600 s.
std::vector<std::int64_t> pictureTimes(const fs::path& path) {
  AVFormatContext* format = nullptr;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const int opened = avformat_open_input(&format, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  std::vector<std::int64_t> times;
  if (opened < 0) return times;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(format, packet) >= 0) {
    times.push_back(packet->pts);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&format);
  return times;
}

// The luma at the centre of every picture of a movie, in showing order.
std::vector<int> centreLuma(const fs::path& path) {
  std::vector<int> luma;
  AVFormatContext* format = nullptr;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const int opened = avformat_open_input(&format, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return luma;
  if (avformat_find_stream_info(format, nullptr) < 0) {
    avformat_close_input(&format);
    return luma;
  }
  const AVCodec* h264 = avcodec_find_decoder(format->streams[0]->codecpar->codec_id);
  AVCodecContext* codec = avcodec_alloc_context3(h264);
  avcodec_parameters_to_context(codec, format->streams[0]->codecpar);
  avcodec_open2(codec, h264, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto take = [&] {
    while (avcodec_receive_frame(codec, frame) >= 0)
      luma.push_back(frame->data[0][(frame->height / 2) * frame->linesize[0] + frame->width / 2]);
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
  return luma;
}

class SessionVideoTest : public RecordingSessionTest {
 protected:
  void SetUp() override {
    RecordingSessionTest::SetUp();
    av_log_set_level(AV_LOG_ERROR);
  }
  // Beats every `step` seconds for `seconds`, the screen showing a new picture at each.
  void film(RecordingSession& session, double seconds, double step = 0.5) {
    for (int i = 0; i < int(std::lround(seconds / step)); ++i) {
      if (engine_->screen->fake.running) engine_->screen->fake.show(host());
      if (engine_->camera->fake.running) engine_->camera->fake.show(host());
      advance(step);
      session.tick();
    }
  }
};

// A desktop's screen-share service or a camera may take seconds to start or stop. The audio that
// comes meanwhile must still be drained: a ring holds no more than 127 chunks.
TEST_F(SessionVideoTest, AudioIsDrainedWhileAVideoSourceTakesLongToStartOrStop) {
  enum class Step { screenAtStart, screenSwitchedOn, cameraSwitchedOn, screenSwitchedOff };
  struct Case {
    const char* name;
    Step step;
  };
  const std::vector<Case> cases{{"the screen on from the start", Step::screenAtStart},
                                {"the screen switched on while recording", Step::screenSwitchedOn},
                                {"the camera switched on while recording", Step::cameraSwitchedOn},
                                {"the screen switched off while recording", Step::screenSwitchedOff}};
  constexpr int chunks = 160;  // more than a ring holds
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    engine_ = std::make_shared<FakeEngine>();
    engine_->screenAllowed = ScreenPermission::allowed;
    engine_->cameraAllowed = CameraPermission::allowed;
    adjust_ = [](RecordingSession::Dependencies& d) { d.writesOnItsOwn = true; };  // beats on its own timer
    auto session = make();
    auto& screen = engine_->screen->fake;
    auto& camera = engine_->camera->fake;
    auto gate = std::make_shared<Gate>();
    const double begun = host();
    if (c.step != Step::screenAtStart) {
      ASSERT_TRUE(session->start(true, false, c.step == Step::screenSwitchedOff, false));
    }
    // 10 ms chunks at about real rate, from the moment the video source holds until it is done.
    int refused = 0;
    double pushedUntil = 0;
    std::thread microphone([&] {
      gate->waitUntilReached();
      auto ring = engine_->microphone->ring;
      const std::vector<float> tone(480, 0.25f);
      for (int i = 0; i < chunks; ++i) {
        const double at = host();
        if (!ring->push(at, 48'000, tone)) ++refused;
        advance(0.01);
        std::this_thread::sleep_for(milliseconds(8));
      }
      pushedUntil = host();
      gate->open();
    });
    switch (c.step) {
      case Step::screenAtStart:
        screen.startGate = gate;
        EXPECT_TRUE(session->start(true, false, true, false));
        break;
      case Step::screenSwitchedOn:
        screen.startGate = gate;
        session->setScreen(true);
        break;
      case Step::cameraSwitchedOn:
        camera.startGate = gate;
        session->setCamera(true);
        break;
      case Step::screenSwitchedOff:
        screen.stopGate = gate;
        session->setScreen(false);
        break;
    }
    microphone.join();
    EXPECT_EQ(c.step == Step::cameraSwitchedOn ? camera.running : screen.running, c.step != Step::screenSwitchedOff)
        << "the switch took effect";
    session->tick();
    EXPECT_EQ(refused, 0);
    EXPECT_FALSE(logged("capture.overrun"));
    EXPECT_NEAR(session->trackLengths().at(Source::microphone), pushedUntil - begun, 0.001) << "every chunk written";
    session->finish(RecordingDetails::EndReason::finished);
    forget();
  }
}

TEST_F(SessionVideoTest, APictureHandedOverBeforeTheStartReturnedIsInTheMovie) {
  engine_->screenAllowed = ScreenPermission::allowed;
  engine_->screen->fake.pictureDuringStart = host();
  auto session = make();
  ASSERT_TRUE(session->start(false, false, true, false));
  beat(*session, 1);  // nothing new on the screen
  session->finish(RecordingDetails::EndReason::finished);
  const auto times = pictureTimes(folder_ / "screen.mp4");
  ASSERT_EQ(times.size(), 16u) << "the one picture, shown at every slot of 1 s at 15 a second";
  EXPECT_EQ(times.front(), 0);
}

// A source that hands over only pictures that changed: each new picture is fed at its slot, the
// last one again only every fragment's length (so a still screen costs no encoding, and the movie
// on disk reaches that close to the present), and the movie holds it until the finish.
TEST_F(SessionVideoTest, AScreenThatHandsOverOnlyChangesIsEncodedOnlyWhenItChangedOrAFragmentIsDue) {
  struct Case {
    const char* what;
    bool changesOnly;
    std::vector<double> shown;             // seconds into the recording a new picture comes
    std::vector<std::int64_t> movieSlots;  // the slots (of 1/15 s) the movie holds pictures at
  };
  std::vector<std::int64_t> everySlot;
  for (std::int64_t slot = 0; slot <= 75; ++slot) everySlot.push_back(slot);
  const std::vector<Case> cases = {
      {"one picture, then a still screen for 5 s", true, {0}, {0, 30, 60}},
      {"pictures at 0 s and at 2.5 s", true, {0, 2.5}, {0, 30, 38, 68}},
      {"a source that hands over pictures at its rate: every slot", false, {0}, everySlot},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startAfresh();
    engine_->screenAllowed = ScreenPermission::allowed;
    engine_->screen->changesOnly = c.changesOnly;
    auto session = make();
    const double start = host();
    ASSERT_TRUE(session->start(false, false, true, false));
    std::size_t next = 0;
    for (int i = 0; i < 100; ++i) {
      if (next < c.shown.size() && host() - start >= c.shown[next] - 1e-9) engine_->screen->fake.show(host()), ++next;
      advance(0.05);
      session->tick();
    }
    const auto final = session->finish(RecordingDetails::EndReason::finished);
    std::vector<std::int64_t> slots;
    for (const auto at : pictureTimes(folder_ / "screen.mp4")) slots.push_back(at / 40);
    EXPECT_EQ(slots, c.movieSlots);
    ASSERT_TRUE(final.screen.has_value());
    EXPECT_EQ(final.screen->length, Seconds(5));
  }
}

// A screen's picture is taken before it is grabbed and scaled, and reaches the session later than
// its time: every picture of a moving screen still goes into the movie, at its own slot, whether
// it comes before the beat that reaches its slot or after it.
TEST_F(SessionVideoTest, AMovingScreenWhosePicturesComeLateIsWrittenAtEverySlot) {
  struct Case {
    const char* what;
    double takenBeforeSlot;  // seconds before its slot a picture is taken
    double comesAfter;       // seconds after it is taken that it reaches the session
  };
  const Case cases[] = {
      {"pictures that come at once", 0.005, 0.0},
      {"pictures that come 30 ms late, past the beat", 0.005, 0.03},
      {"pictures that come 90 ms late, past the next slot", 0.02, 0.09},
  };
  constexpr int slotsShown = 45;  // three seconds at 15 a second
  std::vector<std::int64_t> everySlot;
  for (std::int64_t slot = 1; slot <= slotsShown; ++slot) everySlot.push_back(slot);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startAfresh();
    engine_->screenAllowed = ScreenPermission::allowed;
    engine_->screen->changesOnly = true;
    auto session = make();
    const double start = host();
    ASSERT_TRUE(session->start(false, false, true, false));
    int next = 1;  // the slot of the next picture to come
    for (int step = 1; step <= 400; ++step) {
      advance(0.01);
      const double taken = start + next / 15.0 - c.takenBeforeSlot;
      if (next <= slotsShown && host() >= taken + c.comesAfter - 1e-9) engine_->screen->fake.show(taken), ++next;
      if (step % 5 == 0) session->tick();  // a beat every 50 ms
    }
    (void)session->finish(RecordingDetails::EndReason::finished);
    std::vector<std::int64_t> slots;
    for (const auto at : pictureTimes(folder_ / "screen.mp4")) slots.push_back(at / 40);
    // The first picture of the movie is the source's own at its start (slot 0), and a fragment's
    // repeat of the last picture two seconds after it.
    std::erase_if(slots, [](std::int64_t slot) { return slot == 0 || slot > slotsShown; });
    EXPECT_EQ(slots, everySlot);
  }
}

TEST_F(SessionVideoTest, AStartThatComesBackAfterTheRecordingEndedIsStoppedAndLeavesNoMovie) {
  engine_->screenAllowed = ScreenPermission::allowed;
  disk_->free = 1'000'000;  // the first housekeeping ends the recording
  adjust_ = [](RecordingSession::Dependencies& d) { d.writesOnItsOwn = true; };
  auto session = make();
  ASSERT_TRUE(session->start(true, false, false, false));
  auto& screen = engine_->screen->fake;
  auto gate = std::make_shared<Gate>();
  screen.startGate = gate;
  std::thread person([&] { session->setScreen(true); });
  gate->waitUntilReached();
  advance(10);
  EXPECT_TRUE(tallowmere::testsupport::eventually([&] { return logged("capture.finished"); }))
      << "the beat ended the recording while the screen was starting";
  gate->open();
  person.join();
  EXPECT_EQ(screen.starts, 1);
  EXPECT_FALSE(screen.running) << "stopped as soon as its start came back";
  EXPECT_EQ(screen.stops, 1);
  const auto shot = session->snapshot();
  ASSERT_TRUE(shot.ending.has_value());
  EXPECT_EQ(shot.ending->stopReason, RecordingSession::StopReason::diskFull);
  EXPECT_FALSE(session->currentDetails().screen.has_value());
  EXPECT_FALSE(DetailsStore::read(folder_)->screen.has_value());
  EXPECT_FALSE(fs::exists(folder_ / "screen.mp4"));
}

TEST_F(SessionVideoTest, TheScreenStartsOnlyWithItsPermission) {
  struct Case {
    const char* name;
    std::optional<double> grantedAt;  // seconds after the start
    std::optional<double> startedAt;
  };
  const std::vector<Case> cases{
      {"granted before the start", 0, 0},
      {"granted at 7 s: found by the check every 5 s", 7, 10},
      {"never granted", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    engine_ = std::make_shared<FakeEngine>();
    if (c.grantedAt == 0.0) engine_->screenAllowed = ScreenPermission::allowed;
    auto session = make();
    ASSERT_TRUE(session->start(true, false, true, false));
    if (c.grantedAt == 0.0) {
      const auto first = DetailsStore::read(folder_);
      ASSERT_TRUE(first->screen.has_value()) << "the details hold the screen once the start returns";
      EXPECT_EQ(first->screen->displayWidth, 1280);
      EXPECT_EQ(first->screen->width, 64);
      EXPECT_EQ(first->screen->height, 36);
      EXPECT_EQ(first->screen->imagesPerSecond, 15);
      EXPECT_EQ(first->screen->codec, "h264");
      EXPECT_TRUE(first->screen->onAtStart);
    } else {
      EXPECT_FALSE(fs::exists(folder_ / "screen.mp4"));
      EXPECT_EQ(session->snapshot().screen, (ScreenState{true, true, std::nullopt, 0}));
    }
    for (int i = 0; i < 24; ++i) {
      if (c.grantedAt && i * 0.5 >= *c.grantedAt) engine_->screenAllowed = ScreenPermission::allowed;
      film(*session, 0.5, 0.05);
    }
    const auto details = session->currentDetails();
    ASSERT_EQ(details.screen.has_value(), c.startedAt.has_value());
    if (c.startedAt) {
      EXPECT_NEAR(details.screen->startedAt.value, *c.startedAt, 0.051);
      EXPECT_FALSE(session->snapshot().screen->waitingForPermission);
    }
    session->finish(RecordingDetails::EndReason::finished);
  }
}

TEST_F(SessionVideoTest, TheMovieKeepsOneGridOfRecordingSecondsAcrossAnOffStretch) {
  engine_->screenAllowed = ScreenPermission::allowed;
  auto session = make();
  ASSERT_TRUE(session->start(true, false, false, false));
  EXPECT_FALSE(session->snapshot().screen.has_value()) << "never on, never started";
  advance(10.02);
  session->tick();
  session->setScreen(true);
  film(*session, 9.5);
  advance(0.48);  // to 20 s
  session->tick();
  session->setScreen(false);
  EXPECT_FALSE(engine_->screen->fake.running);
  advance(11.5);  // to 31.5 s
  session->tick();
  session->setScreen(true);
  film(*session, 3.5);  // to 35 s, then nothing new: the last picture is repeated
  advance(1);
  const auto final = session->finish(RecordingDetails::EndReason::finished);

  ASSERT_TRUE(final.screen.has_value());
  EXPECT_EQ(final.screen->startedAt, Seconds(10.02));
  EXPECT_FALSE(final.screen->onAtStart);
  EXPECT_EQ(final.screen->offStretches, (std::vector<OffStretch>{{Seconds(20), Seconds(11.5), OffCause::switchedOff}}));
  EXPECT_EQ(final.screen->length, Seconds(36 - 10.02));
  EXPECT_GT(final.screen->bytes, 0);
  EXPECT_EQ(engine_->screen->fake.starts, 2) << "one file for both stretches";

  const auto times = pictureTimes(folder_ / "screen.mp4");
  ASSERT_FALSE(times.empty());
  EXPECT_EQ(times.front(), std::llround(10.02 * 600)) << "movie time is recording time";
  // Every picture lies on 10.02 + n/15 s, and the pictures after the gap start at slot 323.
  std::size_t afterGap = 0;
  for (std::size_t i = 0; i < times.size(); ++i) {
    const double n = (double(times[i]) / 600 - 10.02) * 15;
    EXPECT_NEAR(n, std::round(n), 0.02) << i;
    if (afterGap == 0 && times[i] > 21 * 600) afterGap = i;
  }
  ASSERT_GT(afterGap, 0u);
  EXPECT_EQ(times[afterGap], std::llround((10.02 + 323 / 15.0) * 600));
  EXPECT_GE(times.back(), 35 * 600) << "the last picture is repeated to the end";
}

// A screen that grabs by its own clock takes its pictures between two slots, so it is told where
// the slots lie in host time at every start: after a switch, after a pause (whose cut moves host
// time against recording time), always on the grid of the video's first start.
TEST_F(SessionVideoTest, EachStartOfTheScreenIsToldWhereTheSlotsLieInHostTime) {
  engine_->screenAllowed = ScreenPermission::allowed;
  auto session = make();
  const double start = host();
  ASSERT_TRUE(session->start(true, false, false, false));
  advance(10.02);
  session->tick();
  session->setScreen(true);  // the grid: 10.02 + n / 15 in recording time
  film(*session, 2);
  session->setScreen(false);
  advance(9.5);
  session->tick();
  session->setScreen(true);
  film(*session, 2);
  session->pause();
  advance(20);  // a cut of 20 s: host time runs 20 s ahead of recording time from here
  session->resume();
  film(*session, 1);
  (void)session->finish(RecordingDetails::EndReason::finished);

  const auto& aligned = engine_->screen->alignedTo;
  ASSERT_EQ(aligned.size(), 3u);
  const double cuts[] = {0, 0, 20};
  for (std::size_t i = 0; i < aligned.size(); ++i) {
    SCOPED_TRACE(i);
    const double slot = (aligned[i] - start - cuts[i] - 10.02) * 15;  // in slots from the grid's start
    EXPECT_NEAR(slot, std::round(slot), 1e-3) << "on the grid";
    EXPECT_GE(slot, -1e-3);
  }
}

TEST_F(SessionVideoTest, EachSlotShowsTheNewestPictureTakenAtOrBeforeIt) {
  engine_->screenAllowed = ScreenPermission::allowed;
  auto session = make();
  ASSERT_TRUE(session->start(false, false, true, false));
  // 30 pictures at 60 a second, each a flat grey of its own, then nothing for half a second.
  auto grey = [](int i) { return 8 * i + 8; };
  const double start = host();
  for (int i = 0; i < 60; ++i) {
    if (i < 30) {
      auto pixels = std::make_shared<PixelBuffer>();
      pixels->width = 64;
      pixels->height = 36;
      pixels->bytesPerRow = 64 * 4;
      pixels->bytes.assign(std::size_t(pixels->bytesPerRow) * 36, std::uint8_t(grey(i)));
      engine_->screen->fake.onImage(ScreenImage{pixels, start + i / 60.0});
    }
    if (i % 4 == 0) session->tick();  // a beat at every slot, just after its picture came
    advance(1 / 60.0);
  }
  session->finish(RecordingDetails::EndReason::finished);

  const auto luma = centreLuma(folder_ / "screen.mp4");
  ASSERT_EQ(luma.size(), 16u) << "slots 0 to 15 of 1 s at 15 a second";
  // Which picture a decoded grey is: the one whose own grey, as luma, lies nearest.
  auto picture = [&](int y) {
    int best = 0;
    for (int i = 1; i < 30; ++i)
      if (std::abs(16 + grey(i) * 219 / 255 - y) < std::abs(16 + grey(best) * 219 / 255 - y)) best = i;
    return best;
  };
  for (int slot = 0; slot < 16; ++slot)
    EXPECT_EQ(picture(luma[std::size_t(slot)]), std::min(4 * slot, 29)) << "slot " << slot;
}

TEST_F(SessionVideoTest, OnlyThe64NewestWaitingPicturesAreKept) {
  engine_->screenAllowed = ScreenPermission::allowed;
  auto session = make();
  ASSERT_TRUE(session->start(false, false, true, false));
  // 100 pictures at 60 a second arrive before any beat: the 36 oldest (up to 0.583 s) are gone,
  // so the first slots have no picture and the movie begins with slot 9 (0.6 s).
  const double start = host();
  for (int i = 0; i < 100; ++i) engine_->screen->fake.show(start + i / 60.0);
  advance(1.7);
  session->finish(RecordingDetails::EndReason::finished);
  const auto times = pictureTimes(folder_ / "screen.mp4");
  ASSERT_FALSE(times.empty());
  EXPECT_EQ(times.front(), 9 * 40);
}

TEST_F(SessionVideoTest, ACameraTakenByAnotherProgramOrUnpluggedLeavesOffStretchesAndGoesOn) {
  engine_->cameraAllowed = CameraPermission::allowed;
  adjust_ = [](RecordingSession::Dependencies& d) { d.cameraDevice = "cam-1"; };
  auto session = make();
  ASSERT_TRUE(session->start(true, false, false, true));
  EXPECT_EQ(engine_->camera->fake.cameraAskedFor, std::optional<std::string>("cam-1"));
  EXPECT_TRUE(logged("capture.camera_started"));
  film(*session, 5);
  engine_->camera->fake.onEvent({CameraEvent::InUse{true}});
  session->tick();
  film(*session, 3);
  EXPECT_TRUE(session->snapshot().camera->inUse);
  engine_->camera->fake.onEvent({CameraEvent::InUse{false}});
  session->tick();
  film(*session, 2);  // to 10 s
  // Unplugged at 10 s; starts fail while it is away, silently; back at 17 s.
  engine_->camera->fake.result = std::unexpected(SourceFailure{-1});
  engine_->camera->fake.onEvent({CameraEvent::Lost{}});
  session->tick();
  film(*session, 7);
  engine_->camera->fake.result =
      CameraFormat{CameraDevice{"cam-1", "Desk camera", CameraKind::external, false}, 64, 36};
  film(*session, 5);
  const auto final = session->finish(RecordingDetails::EndReason::finished);

  ASSERT_TRUE(final.camera.has_value());
  ASSERT_EQ(final.camera->offStretches.size(), 2u);
  EXPECT_EQ(final.camera->offStretches[0], (OffStretch{Seconds(5), Seconds(3), OffCause::failed}));
  EXPECT_EQ(final.camera->offStretches[1].at, Seconds(10));
  EXPECT_EQ(final.camera->offStretches[1].cause, OffCause::failed);
  EXPECT_NEAR(final.camera->offStretches[1].length.value, 10, 0.01)
      << "tried at 10 s and 15 s, found by the check at 20 s";
  EXPECT_TRUE(logged("capture.camera_in_use"));
  EXPECT_FALSE(logged("capture.camera_failed")) << "no failure lines while the camera is away";
  std::vector<std::string> reasons;
  for (const auto& line : linesOf("capture.camera_stopped")) reasons.push_back(line.text());
  ASSERT_EQ(reasons.size(), 3u);
  EXPECT_NE(reasons[0].find("in_use"), std::string::npos);
  EXPECT_NE(reasons[1].find("camera_lost"), std::string::npos);
  EXPECT_NE(reasons[2].find("finished"), std::string::npos);
  EXPECT_EQ(pictureTimes(folder_ / "camera.mp4").front(), 0);
}

TEST_F(SessionVideoTest, LowDiskSpaceStopsTheCameraFirstAndThenTheScreen) {
  struct Case {
    std::int64_t free;
    bool cameraStops, screenStops;
  };
  const std::vector<Case> cases{{2'500'000'000, false, false},
                                {2'400'000'000, true, false},
                                {2'000'000'000, true, false},
                                {1'900'000'000, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.free);
    startAfresh();
    engine_ = std::make_shared<FakeEngine>();
    engine_->screenAllowed = ScreenPermission::allowed;
    engine_->cameraAllowed = CameraPermission::allowed;
    disk_->free = c.free;
    auto session = make();
    forget();
    ASSERT_TRUE(session->start(false, false, true, true));
    film(*session, 10);
    const auto shot = session->snapshot();
    EXPECT_EQ(shot.camera->stopped, c.cameraStops ? std::optional(OffCause::diskFull) : std::nullopt);
    EXPECT_EQ(shot.screen->stopped, c.screenStops ? std::optional(OffCause::diskFull) : std::nullopt);
    EXPECT_EQ(logged("capture.camera_disk_full"), c.cameraStops);
    EXPECT_EQ(logged("capture.screen_disk_full"), c.screenStops);
    EXPECT_FALSE(shot.ending.has_value()) << "the audio goes on";
    const auto final = session->finish(RecordingDetails::EndReason::finished);
    if (c.cameraStops) {
      EXPECT_EQ(final.camera->offStretches, (std::vector<OffStretch>{{Seconds(10), Seconds(0), OffCause::diskFull}}))
          << "stopped for good: the stretch runs to the end";
      EXPECT_EQ(final.errors.front().code, "capture.camera_disk_full");
    }
  }
}

TEST_F(SessionVideoTest, AScreenThatFailsIsStoppedForGoodAndNotStartedBySwitching) {
  engine_->screenAllowed = ScreenPermission::allowed;
  auto session = make();
  ASSERT_TRUE(session->start(false, true, true, false));
  film(*session, 4);
  engine_->screen->fake.onEvent({ScreenEvent::Failed{-3801}});
  session->tick();
  film(*session, 1);
  const auto lines = linesOf("capture.screen_failed");
  ASSERT_EQ(lines.size(), 2u) << "once with the status, once from the stop";
  EXPECT_NE(lines[0].text().find("status=-3801"), std::string::npos);
  session->setScreen(false);
  session->setScreen(true);
  film(*session, 6);
  EXPECT_EQ(engine_->screen->fake.starts, 1);
  EXPECT_EQ(session->snapshot().screen,
            (ScreenState{true, false, OffCause::failed, std::int64_t(fs::file_size(folder_ / "screen.mp4"))}));
  const auto final = session->finish(RecordingDetails::EndReason::finished);
  EXPECT_EQ(final.screen->offStretches, (std::vector<OffStretch>{{Seconds(4), Seconds(7), OffCause::failed}}));
  std::vector<std::string> events = eventNames();
  EXPECT_EQ(events.front(), "recording_started");
  EXPECT_NE(std::find(events.begin(), events.end(), "screen_recording_stopped"), events.end());
  EXPECT_EQ(events.back(), "recording_finished");
}

TEST_F(SessionVideoTest, APauseStopsTheVideoAndTheSnapshotShowsItWithoutLevels) {
  engine_->screenAllowed = ScreenPermission::allowed;
  auto session = make();
  const double start = host();
  ASSERT_TRUE(session->start(true, false, true, false));
  push(*engine_->microphone, start, 2.0);
  film(*session, 2.1, 0.05);
  auto shot = session->snapshot();
  EXPECT_EQ(shot.activity, RecordingSession::Snapshot::Activity::recording);
  EXPECT_GT(shot.levels.at(Source::microphone), 0);
  EXPECT_EQ(shot.levels.count(Source::system), 0u) << "a source that is off has no level";
  advance(0.3);
  EXPECT_EQ(session->snapshot().levels.at(Source::microphone), 0) << "no chunk for 0.3 s: level 0";
  session->pause();
  EXPECT_FALSE(engine_->screen->fake.running);
  shot = session->snapshot();
  EXPECT_EQ(shot.activity, RecordingSession::Snapshot::Activity::paused);
  EXPECT_TRUE(shot.levels.empty());
  ASSERT_TRUE(shot.screen.has_value());
  EXPECT_TRUE(shot.screen->isOn);
  advance(20);
  session->resume();
  EXPECT_TRUE(engine_->screen->fake.running) << "the cut's end starts the screen again";
  EXPECT_EQ(engine_->screen->fake.starts, 2);
  session->discard();
  EXPECT_FALSE(engine_->screen->fake.running);
  EXPECT_EQ(eventNames().back(), "recording_discarded");
  EXPECT_TRUE(fs::exists(folder_ / "screen.mp4")) << "left unfinished for the owner to remove";
}

TEST_F(SessionVideoTest, ASleepingDisplayLeavesOneOffStretchUntilItWakes) {
  engine_->screenAllowed = ScreenPermission::allowed;
  auto session = make();
  ASSERT_TRUE(session->start(false, false, true, false));
  film(*session, 10);
  session->displayDidSleep();
  EXPECT_FALSE(engine_->screen->fake.running);
  // While the display sleeps the source cannot start: every try of the 5 s check is logged.
  engine_->screen->fake.result = std::unexpected(SourceFailure{-3817});
  film(*session, 6);
  EXPECT_EQ(linesOf("capture.screen_failed").size(), 2u) << "tried at 10.5 s and 15.5 s";
  engine_->screen->fake.result = ScreenFormat{1280, 720, 64, 36};
  session->displayDidWake();
  EXPECT_TRUE(engine_->screen->fake.running);
  film(*session, 2);
  const auto final = session->finish(RecordingDetails::EndReason::finished);
  EXPECT_EQ(final.screen->offStretches, (std::vector<OffStretch>{{Seconds(10), Seconds(6), OffCause::displayAsleep}}));
  EXPECT_FALSE(final.screen->isOff(9.9));
  EXPECT_TRUE(final.screen->isOff(12));
  EXPECT_FALSE(final.screen->isOff(16.5));
}

TEST_F(SessionVideoTest, TheEndOfAPauseStartsAScreenWhosePermissionCameMeanwhile) {
  auto session = make();
  ASSERT_TRUE(session->start(true, false, true, false));
  film(*session, 2);
  session->pause();
  engine_->screenAllowed = ScreenPermission::allowed;
  advance(1);
  session->resume();
  EXPECT_TRUE(engine_->screen->fake.running);
  const auto details = session->currentDetails();
  ASSERT_TRUE(details.screen.has_value());
  EXPECT_EQ(details.screen->startedAt, Seconds(2)) << "the recording time at the pause";
  EXPECT_TRUE(details.screen->onAtStart);
  session->finish(RecordingDetails::EndReason::finished);
}

}  // namespace

namespace {

// A meeting program takes the camera: the lane drops its pictures and waits for it back.
// Switching the camera off meanwhile must still stop it, or the camera would film again as soon
// as that program lets go, with nothing in the details to say so.
TEST_F(SessionVideoTest, ACameraSwitchedOffWhileAnotherProgramHoldsItStopsAndFilmsNothing) {
  engine_->cameraAllowed = CameraPermission::allowed;
  auto session = make();
  ASSERT_TRUE(session->start(false, false, false, true));
  auto& camera = engine_->camera->fake;
  film(*session, 2);
  camera.onEvent({CameraEvent::InUse{true}});
  session->tick();
  film(*session, 1);  // to 3 s
  session->setCamera(false);
  EXPECT_FALSE(camera.running) << "switched off is off, whoever held the camera";
  // The other program lets go; a source still running says so and goes on filming.
  camera.onEvent({CameraEvent::InUse{false}});
  session->tick();
  film(*session, 3);  // to 6 s, switched off all along
  const auto final = session->finish(RecordingDetails::EndReason::finished);
  const auto times = pictureTimes(folder_ / "camera.mp4");
  ASSERT_FALSE(times.empty());
  EXPECT_LE(times.back(), 2 * 600) << "no picture after the camera was taken and then switched off";
  ASSERT_TRUE(final.camera.has_value());
  EXPECT_EQ(final.camera->offStretches, (std::vector<OffStretch>{{Seconds(2), Seconds(4), OffCause::failed}}))
      << "dark from the moment it was taken to the end";
}

// A fresh start of the camera after a cut holds the camera itself: what the source before it
// said about another program is over, and its pictures go into the movie.
TEST_F(SessionVideoTest, ACameraAnotherProgramHeldFilmsAgainOnceStartedAfterACut) {
  struct Case {
    const char* name;
    bool sleep;
  };
  const std::vector<Case> cases{{"paused and resumed", false}, {"asleep and awake", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    engine_ = std::make_shared<FakeEngine>();
    engine_->cameraAllowed = CameraPermission::allowed;
    auto session = make();
    ASSERT_TRUE(session->start(false, false, false, true));
    auto& camera = engine_->camera->fake;
    film(*session, 2);
    camera.onEvent({CameraEvent::InUse{true}});
    session->tick();
    film(*session, 1);  // to 3 s
    if (c.sleep) {
      session->systemWillSleep();
      advance(1);
      session->systemDidWake();
    } else {
      session->pause();
      advance(1);
      session->resume();
    }
    film(*session, 8);  // the beat's check starts the camera again at 4 s; to 11 s
    EXPECT_EQ(camera.starts, 2);
    EXPECT_TRUE(camera.running);
    EXPECT_FALSE(session->snapshot().camera->inUse);
    const auto final = session->finish(RecordingDetails::EndReason::finished);
    const auto times = pictureTimes(folder_ / "camera.mp4");
    ASSERT_FALSE(times.empty());
    EXPECT_GE(times.back(), 10 * 600) << "the fresh camera's pictures are in the movie";
    ASSERT_TRUE(final.camera.has_value());
    ASSERT_EQ(final.camera->offStretches.size(), 1u);
    EXPECT_EQ(final.camera->offStretches[0].at, Seconds(2));
    EXPECT_NEAR(final.camera->offStretches[0].length.value, 2, 0.01);
  }
}

}  // namespace

namespace {

// An encoder slower than the grid asks of it (here a 4K movie at 120 pictures a second; a slow
// computer at the sharpest quality is the same) may cost pictures, never audio: the beat must go
// on draining the rings, which hold no more than 127 chunks.
TEST_F(SessionVideoTest, AudioIsDrainedWhileTheEncoderCannotKeepUp) {
  engine_->screenAllowed = ScreenPermission::allowed;
  engine_->screen->fake.result = ScreenFormat{3840, 2160, 3840, 2160};
  engine_->screen->fake.pictureDuringStart = host();  // then the same picture at every slot
  adjust_ = [](RecordingSession::Dependencies& d) {
    d.writesOnItsOwn = true;  // beats on its own timer
    d.screenQuality.imagesPerSecond = 120;
  };
  auto session = make();
  const double begun = host();
  ASSERT_TRUE(session->start(true, false, true, false));
  // 10 ms chunks at about real rate, for longer than a ring holds.
  auto ring = engine_->microphone->ring;
  const std::vector<float> tone(480, 0.25f);
  int refused = 0;
  for (int i = 0; i < 300; ++i) {
    if (!ring->push(host(), 48'000, tone)) ++refused;
    advance(0.01);
    std::this_thread::sleep_for(milliseconds(8));
  }
  const double pushedUntil = host();
  session->tick();
  EXPECT_EQ(refused, 0);
  EXPECT_FALSE(logged("capture.overrun"));
  EXPECT_NEAR(session->trackLengths().at(Source::microphone), pushedUntil - begun, 0.001) << "every chunk written";
  session->finish(RecordingDetails::EndReason::finished);
  EXPECT_FALSE(pictureTimes(folder_ / "screen.mp4").empty()) << "the movie goes on with the pictures it could take";
}

}  // namespace
