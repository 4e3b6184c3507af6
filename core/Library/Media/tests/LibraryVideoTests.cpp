/*
 * Tests stills, sound facts and the removal of a recording's videos against real files. writeMovie
 * encodes a movie whose grey levels number its pictures, and pictureNumber reads that number back
 * from a saved PNG, so a test can tell which picture was taken. The fixture gives record 1 its
 * screen and camera blocks but no files; each test writes the files it needs. The removal tests
 * use filler in place of a movie.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "core/Capture/PixelBuffer.hpp"
#include "core/Capture/ScreenFormat.hpp"
#include "core/Capture/ScreenQualitySet.hpp"
#include "core/Capture/ScreenWriter.hpp"
#include "core/Events/LibraryEvents.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/Media/MediaUsageEvents.hpp"
#include "core/Library/Media/RecordedVideo.hpp"
#include "core/Library/Media/StillFrame.hpp"
#include "core/Library/Media/tests/LibraryMediaFixture.hpp"
#include "core/Media/AudioImporter.hpp"

namespace tallowmere::library {
namespace {

// A screen movie of pictures every half second from 0.4 s to 5.9 s; picture k is a flat grey of
// 20 + 15k. Movie time is recording time.
void writeMovie(const std::filesystem::path& url) {
  auto writer =
      ScreenWriter::create(url, ScreenFormat{160, 120, 160, 120}, ScreenQualitySet::of(ScreenQuality::balanced), 10);
  ASSERT_TRUE(writer.has_value());
  for (int k = 0; k < 12; ++k) {
    auto picture = std::make_shared<PixelBuffer>();
    picture->width = 160;
    picture->height = 120;
    picture->bytesPerRow = 160 * 4;
    picture->bytes.assign(std::size_t(160 * 4 * 120), std::uint8_t(20 + 15 * k));
    bool appended = false;
    // A picture that append does not take is offered again with the same time, so k and the movie
    // time stay in step; 200 refusals fail the test.
    for (int tries = 0; tries < 200 && !appended; ++tries) appended = (*writer)->append(picture, 0.4 + 0.5 * k);
    ASSERT_TRUE(appended);
  }
  // The last picture starts at 0.4 + 0.5 * 11 = 5.9 s, and this end gives it the same half second
  // as the others.
  ASSERT_TRUE((*writer)->finish(6.4));
}

// Which picture of the movie a PNG shows, by its grey; -1 when it does not decode.
int pictureNumber(const base::Bytes& png) {
  const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_PNG);
  AVCodecContext* codec = avcodec_alloc_context3(decoder);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int number = -1;
  if (avcodec_open2(codec, decoder, nullptr) >= 0 && av_new_packet(packet, int(png.size())) >= 0) {
    std::copy(png.begin(), png.end(), packet->data);
    if (avcodec_send_packet(codec, packet) >= 0 && avcodec_receive_frame(codec, frame) >= 0) {
      // The centre pixel, found by linesize because rows can be padded; the step of 4 is the bytes
      // of one pixel.
      const std::uint8_t* middle = frame->data[0] + (frame->height / 2) * frame->linesize[0] + (frame->width / 2) * 4;
      // Rounding absorbs small shifts from encoding: a grey of 67 gives 47 / 15 = 3.13, still
      // picture 3.
      number = int(std::lround((middle[1] - 20) / 15.0));
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  return number;
}

// Record 1 with a screen block and a camera block in its details and both video flags in its row.
// The files are left out, so a test decides which of them exist.
class LibraryVideoTest : public LibraryMediaTest {
 protected:
  void SetUp() override {
    av_log_set_level(AV_LOG_QUIET);
    LibraryMediaTest::SetUp();
    auto d = details();
    RecordingDetails::Screen screen;
    screen.width = 160;
    screen.height = 120;
    // 40 minutes, which fits the thirtyToSixty bucket expected of the removal event; the movie
    // from writeMovie is only 6.4 s long.
    screen.length = Seconds(2400);
    screen.startedAt = Seconds(0.4);
    screen.onAtStart = true;
    // Off from 4 s for 1 s, so playheads at 4.2 and 4.5 fall inside it.
    screen.offStretches = {{Seconds(4), Seconds(1), RecordingDetails::OffStretch::Cause::switchedOff}};
    d.screen = screen;
    d.camera = RecordingDetails::Camera{};
    EXPECT_TRUE(DetailsStore::write(d, folder(1), app->env.identifiers.userID));
    auto s = app->snapshot;
    s.records[0].hasVideo = true;
    s.records[0].hasCameraVideo = true;
    app->publish(s);
    model->openRecord().reopen();
  }

  // Saves a still and waits for its outcome, which comes back through the main queue.
  StillOutcome saveStill() {
    std::optional<StillOutcome> outcome;
    model->media().saveStill([&](StillOutcome o) { outcome = o; });
    // The outcome arrives only while this thread drains the queue, so a plain wait would never see
    // it. The 60 s limit turns a lost outcome into a test failure instead of a hang.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!outcome && std::chrono::steady_clock::now() < giveUp) {
      main.drain();
      if (!outcome) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(outcome.has_value());
    return outcome.value_or(StillOutcome::failed);
  }
  void play(double at) { app->fixturePlayer.open(id(1), folder(1), 1200, at, std::nullopt); }
};

TEST_F(LibraryVideoTest, AStillIsThePictureAtThePlayheadEnteredAtThePlayheadTime) {
  writeMovie(folder(1) / "screen.mp4");
  // SetUp opened the record before the movie existed, so it is reopened for the still to be
  // offered.
  model->openRecord().reopen();
  ASSERT_TRUE(model->media().offersStill());
  std::vector<base::Bytes> saved;
  auto heardStillWasSaved = model->media().stillWasSaved.listen([&](const base::Bytes& png) { saved.push_back(png); });
  // Picture 3 starts at 0.4 + 1.5 = 1.9 s and picture 4 at 2.4 s, so a playhead at 2.0 shows
  // picture 3. The entry keeps the playhead's time, not the picture's: 0.1 stays 0.1 though the
  // first picture starts at 0.4.
  const struct {
    const char* what;
    std::optional<double> playhead;  // none: the player holds another record
    int picture;
    double time;
  } cases[] = {
      {"a picture well inside the movie", 2.0, 3, 2.0},
      {"before the first picture: the first", 0.1, 0, 0.1},
      {"the player on another record: second 0, the video's start", std::nullopt, 0, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.playhead)
      play(*c.playhead);
    else
      app->fixturePlayer.close();
    ASSERT_EQ(saveStill(), StillOutcome::saved);
    // Stills add up over the cases, so the newest entry is the last one and the event carries the
    // running count 1, 2, 3.
    ++n;
    const auto entry = details().images.back();
    EXPECT_EQ(entry.kind, RecordingDetails::Image::Kind::still);
    EXPECT_EQ(entry.time, Seconds(c.time));
    EXPECT_EQ(entry.fileName, entry.id.text() + ".png");
    const auto png = base::files::readFile(folder(1) / "images" / entry.fileName);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(pictureNumber(*png), c.picture);
    EXPECT_EQ(saved.back(), *png);
    EXPECT_EQ(events().back(), seen(MediaUsageEvents::stillSaved(n)));
  }
  EXPECT_EQ(model->media().stillsSaved, 3);
  EXPECT_EQ(logged("images.kept"), 3);
}

TEST_F(LibraryVideoTest, AStillWhereTheScreenWasOffIsRefusedForAWhile) {
  writeMovie(folder(1) / "screen.mp4");
  model->openRecord().reopen();
  // The movie does have a picture here, number 8 from 4.4 s, so the refusal comes from the off
  // stretch in the details.
  play(4.5);
  EXPECT_EQ(saveStill(), StillOutcome::notRecorded);
  EXPECT_TRUE(*model->media().stillRefused);
  play(4.2);
  EXPECT_EQ(saveStill(), StillOutcome::notRecorded);
  EXPECT_FALSE(std::filesystem::exists(folder(1) / "images"));
  // Each refusal starts its own timer, and the second does not take back the first; only the
  // newest may clear stillRefused.
  ASSERT_EQ(app->timers.size(), 2u);
  EXPECT_EQ(app->timers[0].delay, LibraryMedia::stillLineLingers);
  app->timers[0].action();  // the first refusal's end: the second still shows
  EXPECT_TRUE(*model->media().stillRefused);
  app->timers[1].action();
  EXPECT_FALSE(*model->media().stillRefused);
}

TEST_F(LibraryVideoTest, NoStillWithoutAScreenMovie) {
  EXPECT_FALSE(model->media().offersStill());  // the block is there, the file is not
  play(2);
  // Asking without an offer ends in failed rather than notRecorded, as 2 s lies outside the off
  // stretch, and leaves a log code but no image entry.
  EXPECT_EQ(saveStill(), StillOutcome::failed);
  EXPECT_EQ(codes(), std::vector<std::string>{"images.write_failed"});
  EXPECT_TRUE(details().images.empty());
}

TEST_F(LibraryVideoTest, TheMovieWithoutSoundHasFactsButNoAudio) {
  writeMovie(folder(1) / "screen.mp4");
  const auto facts = AudioImporter::facts(folder(1) / "screen.mp4");
  ASSERT_TRUE(facts.has_value());
  EXPECT_FALSE(facts->hasAudio);
  EXPECT_EQ(facts->sampleRate, 0);
  // Measured from the file, not taken from the 2400 s in the details.
  EXPECT_NEAR(facts->length, 6.4, 0.2);
  EXPECT_EQ(AudioImporter::decode(folder(1) / "screen.mp4", root / "out.caf", 16'000),
            std::unexpected(AudioImporter::DecodeFailure::unreadable));
}

TEST_F(LibraryVideoTest, RemovalIsOfferedOnlyForAVideoThatIsThereAndIdle) {
  std::ofstream(folder(1) / "screen.mp4") << "movie";
  const auto withRow = [&](const std::function<void(RecordRow&)>& change) {
    auto s = app->snapshot;
    change(s.records[0]);
    app->publish(s);
  };
  // Only an unreachable folder gives disabled, and it does so for the camera too, whose file is
  // absent; the other obstacles in this table make the offer absent.
  const struct {
    const char* what;
    std::function<void()> arrange;
    ScreenRemovalOffer screen;
    ScreenRemovalOffer camera;  // its file is never there
  } cases[] = {
      {"a present video", [] {}, ScreenRemovalOffer::available, ScreenRemovalOffer::absent},
      {"two records selected",
       [&] {
         model->openRecord().selectRecords({id(1), id(2)});
       },
       ScreenRemovalOffer::absent, ScreenRemovalOffer::absent},
      {"a folder that cannot be reached",
       [&] { withRow([](RecordRow& r) { r.availability = RecordRow::Availability::unreachable; }); },
       ScreenRemovalOffer::disabled, ScreenRemovalOffer::disabled},
      {"a missing folder", [&] { withRow([](RecordRow& r) { r.availability = RecordRow::Availability::missing; }); },
       ScreenRemovalOffer::absent, ScreenRemovalOffer::absent},
      {"no video in the row", [&] { withRow([](RecordRow& r) { r.hasVideo = r.hasCameraVideo = false; }); },
       ScreenRemovalOffer::absent, ScreenRemovalOffer::absent},
      {"being recorded now",
       [&] {
         app->running = id(1);
         app->activity = RecordingActivity::recording(5);
       },
       ScreenRemovalOffer::absent, ScreenRemovalOffer::absent},
      {"being transcribed", [&] { app->transcribing = id(1); }, ScreenRemovalOffer::absent, ScreenRemovalOffer::absent},
      {"being imported", [&] { withRow([](RecordRow& r) { r.state = RecordRow::State::importing; }); },
       ScreenRemovalOffer::absent, ScreenRemovalOffer::absent},
  };
  const auto kept = app->snapshot;
  for (const auto& c : cases) {
    // Undoes the last case's changes to snapshot, selection and activity, so that each case starts
    // from the same idle record.
    app->publish(kept);
    model->openRecord().select(id(1));
    app->running.reset();
    app->activity = RecordingActivity::none();
    app->transcribing.reset();
    app->importing.reset();
    c.arrange();
    EXPECT_EQ(model->media().removalOffer(RecordedVideo::screen, id(1)), c.screen) << c.what;
    EXPECT_EQ(model->media().removalOffer(RecordedVideo::camera, id(1)), c.camera) << c.what;
  }
  app->publish(kept);
  model->openRecord().select(id(1));
  // The 5 bytes of "movie"; with no file the size is none, not 0.
  EXPECT_EQ(model->media().recordingBytes(RecordedVideo::screen, id(1)), 5);
  EXPECT_EQ(model->media().recordingBytes(RecordedVideo::camera, id(1)), std::nullopt);
  EXPECT_EQ(model->media().recordingBytes(RecordedVideo::screen, id(2)), std::nullopt);
}

TEST_F(LibraryVideoTest, RemovingTheScreenVideoDeletesItNotesItAndCountsIt) {
  // resize_file needs an existing file, so an empty one is made first.
  std::ofstream(folder(1) / "screen.mp4") << "";
  std::filesystem::resize_file(folder(1) / "screen.mp4", 150'000'000);  // sparse: no disk taken
  std::ofstream(folder(1) / "camera.mp4") << "camera";
  std::ofstream(folder(1) / "audio.caf") << "audio";
  // Playback is running when the video goes, so the removal has to take the player out of playing.
  play(10);
  app->fixturePlayer.play();

  EXPECT_TRUE(model->media().removeRecording(RecordedVideo::screen, id(1)));
  EXPECT_FALSE(std::filesystem::exists(folder(1) / "screen.mp4"));
  EXPECT_TRUE(std::filesystem::exists(folder(1) / "camera.mp4"));
  EXPECT_TRUE(std::filesystem::exists(folder(1) / "audio.caf"));
  EXPECT_NE(app->fixturePlayer.state(), LibraryPlayer::State::playing);
  const auto d = details();
  // The screen block outlives its file: removedAt marks the removal and bytesFreed keeps the size.
  // The camera's block is untouched.
  ASSERT_TRUE(d.screen.has_value());
  EXPECT_TRUE(d.screen->removedAt.has_value());
  EXPECT_EQ(d.screen->bytesFreed, 150'000'000);
  EXPECT_FALSE(d.camera->removedAt.has_value());
  EXPECT_EQ(model->media().screenRecordingsRemoved, 1);
  EXPECT_EQ(model->media().screenBytesFreed, 150'000'000);
  EXPECT_EQ(logged("screen.removed"), 1);
  EXPECT_EQ(events().back(),
            seen(events::screenRecordingRemoved(usage::LengthBucket::thirtyToSixty, usage::SizeBucket::under500MB)));
  EXPECT_FALSE(model->media().offersStill());

  EXPECT_FALSE(model->media().removeRecording(RecordedVideo::screen, id(1)));  // nothing left to offer
  EXPECT_EQ(model->media().screenRecordingsRemoved, 1);

  EXPECT_TRUE(model->media().removeRecording(RecordedVideo::camera, id(1)));
  EXPECT_FALSE(std::filesystem::exists(folder(1) / "camera.mp4"));
  EXPECT_EQ(details().camera->bytesFreed, 6);
  EXPECT_EQ(model->media().cameraRecordingsRemoved, 1);
  EXPECT_EQ(events().back(), seen(MediaUsageEvents::cameraRecordingRemoved()));
}

}  // namespace
}  // namespace tallowmere::library
