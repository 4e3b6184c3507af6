/*
 * Runs AudioImporter against real files. The decoding tests write their media with mediatest into
 * the fixture's folder, pass the path to facts or decode, and check the resulting CAF twice:
 * CAFWriter::inspect for its rate and frame count, mediatest::rms for its loudness. Expected
 * lengths and levels follow from the tones the fixtures write, so changing the default tone behind
 * media() changes the numbers expected here. The tests of names, staging and start times need no
 * encoded sound.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "core/Capture/CAFWriter.hpp"
#include "core/Media/AudioImporter.hpp"
#include "core/Media/tests/MediaFixtures.hpp"
#include "core/Media/tests/MediaFolder.hpp"

namespace tallowmere {
namespace {

namespace fs = std::filesystem;
using mediatest::media;
using mediatest::MediaFile;
using mediatest::Tone;

class AudioImporterTest : public ::testing::Test {
 protected:
  // FFmpeg's log level is one setting for the whole process. Several tests feed it broken input on
  // purpose, and its complaints would bury the test output.
  void SetUp() override { av_log_set_level(AV_LOG_QUIET); }
  fs::path made(const std::string& name, const MediaFile& file) {
    const auto path = folder_.path() / name;
    // A failed write marks the test as failed but does not stop it, so the path comes back either
    // way and later checks may fail as a consequence.
    EXPECT_TRUE(mediatest::write(path, file)) << name;
    return path;
  }
  fs::path textFile(const std::string& name, const std::string& text) {
    const auto path = folder_.path() / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed on.
    std::ofstream(path) << text;
    return path;
  }
  mediatest::MediaFolder folder_;
};

TEST(AudioImporterAccepts, TheTenKindsInAnyCaseAndNothingElse) {
  const struct {
    const char* name;
    bool accepted;
  } cases[] = {
      {"Interview.M4A", true}, {"talk.aac", true},        {"Talk.MP3", true},   {"a.wav", true},
      {"b.aif", true},         {"c.AIFF", true},          {"d.caf", true},      {"e.mp4", true},
      {"f.m4v", true},         {"Team Call.MOV", true},   {"notes.txt", false}, {"clip.webm", false},
      {"README", false},       {"ends.with.dot.", false}, {"mp3", false},
  };
  // The last two names probe the edges of the dot rule: "ends.with.dot." has nothing after its
  // last dot, and "mp3" is an accepted word but has no dot, so neither has a kind.
  for (const auto& c : cases) EXPECT_EQ(AudioImporter::accepts(c.name), c.accepted) << c.name;
}

TEST_F(AudioImporterTest, StagingCopiesTheFileUnderTheIdAsSourceOfItsKind) {
  const auto chosen = textFile("Team Call.MOV", "twelve bytes");
  const auto id = base::UUID::random();
  const auto staged = AudioImporter::stage(chosen, folder_.path() / "Importing", id);
  ASSERT_TRUE(staged.has_value());
  EXPECT_EQ(staged->copy, folder_.path() / "Importing" / id.text() / "source.mov");
  EXPECT_EQ(staged->name, "Team Call.MOV");
  EXPECT_EQ(staged->kind, "mov");
  EXPECT_EQ(staged->title(), "Team Call");
  // "twelve bytes" is itself twelve characters long, and the size is read from the copy, so this
  // also shows that the whole text arrived.
  EXPECT_EQ(staged->bytes, 12);
  EXPECT_EQ(staged->fileCreated, AudioImporter::fileCreated(chosen));

  // The id is used a second time, so its folder already exists and making it again must succeed.
  // The failure then comes from copying a file that is not there, whose system code is ENOENT.
  const auto missing = AudioImporter::stage(folder_.path() / "gone.mp3", folder_.path() / "Importing", id);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().code, ENOENT);
}

TEST(AudioImporterStartTime, MetadataThenFileDateThenNow) {
  using Date = AudioImporter::Date;
  // Three different values, so that an answer taken from the wrong source cannot pass by chance.
  const Date metadata{std::chrono::seconds(100)}, file{std::chrono::seconds(200)}, now{std::chrono::seconds(300)};
  EXPECT_EQ(AudioImporter::startTime(metadata, file, now), metadata);
  EXPECT_EQ(AudioImporter::startTime(std::nullopt, file, now), file);
  EXPECT_EQ(AudioImporter::startTime(std::nullopt, std::nullopt, now), now);
}

// Every accepted kind, made here with FFmpeg, decodes to a mono 16-bit CAF at the asked rate
// holding the file's length of sound.
TEST_F(AudioImporterTest, EveryAcceptedKindDecodesToAMonoTrackOfItsLength) {
  const struct {
    const char* name;
    MediaFile file;
  } cases[] = {
      {"talk.m4a", media("ipod", "aac")},
      {"talk.aac", media("adts", "aac")},
      {"talk.mp3", media("mp3", "libmp3lame")},
      {"talk.wav", media("wav", "pcm_s16le")},
      {"talk.aif", media("aiff", "pcm_s16be")},
      {"talk.AIFF", media("aiff", "pcm_s16be", 22'050, 1)},
      {"talk.caf", media("caf", "pcm_s16le", 48'000)},
      {"talk.mp4", media("mp4", "aac")},
      {"talk.m4v", media("mp4", "aac", 48'000)},
      {"talk.mov", media("mov", "aac")},
  };
  // Each row's extension is what the importer goes by, while the muxer beside it is what really
  // wrote the bytes. The two must agree, or the row would test a refusal.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto source = made(c.name, c.file);
    const auto facts = AudioImporter::facts(source);
    ASSERT_TRUE(facts.has_value());
    // Lossy encoders work in whole frames and may add padding at the ends, so the length is
    // compared with a tolerance and not exactly.
    EXPECT_NEAR(facts->length, 2.5, 0.1);
    EXPECT_EQ(facts->sampleRate, c.file.sampleRate);
    EXPECT_TRUE(facts->hasAudio);

    const auto track = folder_.path() / (std::string(c.name) + ".caf");
    std::vector<double> reports;
    // The braces fill in just the progress callback; the cancel callback keeps its default.
    const auto frames = AudioImporter::decode(source, track, 16'000, {[&](double s) { reports.push_back(s); }});
    ASSERT_TRUE(frames.has_value());
    EXPECT_NEAR(double(*frames) / 16'000, 2.5, 0.1);
    // The comparison is exact: the count decode returns must be the very count the finished file
    // declares, even though the length itself is approximate.
    EXPECT_EQ(CAFWriter::inspect(track), (CAFWriter::Facts{16'000, *frames}));
    // A sine of amplitude 0.5 on every channel stays one of 0.5 in the mono track.
    EXPECT_NEAR(mediatest::rms(mediatest::trackSamples(track)), 0.5 / std::sqrt(2.0), 0.03);
    // For about 2.5 seconds of sound the reports come near 1 and 2, and then at the end. The last
    // equals the track's full length, so a progress display can finish there. The count is
    // asserted because the lines below index into the vector.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_GE(reports[0], 1);
    EXPECT_GE(reports[1], reports[0] + 1);
    EXPECT_DOUBLE_EQ(reports[2], double(*frames) / 16'000);
  }
}

TEST_F(AudioImporterTest, SeveralAudioTracksAreMixedIntoTheOneChannel) {
  // Both tones have the same pitch and start at phase zero, so mixing adds their amplitudes: 0.25
  // + 0.25 = 0.5 during the first second, then 0.25 alone once the shorter track has ended. With
  // different pitches the sum would not have such a simple level.
  const auto source = made("two.mov", media("mov", "pcm_s16le", 48'000, 1, {Tone{440, 0.25, 2}, Tone{440, 0.25, 1}}));
  const auto track = folder_.path() / "two.caf";
  const auto frames = AudioImporter::decode(source, track, 48'000);
  ASSERT_TRUE(frames.has_value());
  // Two seconds at 48,000 frames a second. PCM at an unchanged rate adds no padding, so the count
  // can be exact, and the split at 48,000 below falls right where the shorter tone stops.
  EXPECT_EQ(*frames, 96'000);  // as long as the longer track
  const auto samples = mediatest::trackSamples(track);
  const std::vector<float> both(samples.begin(), samples.begin() + 48'000),
      one(samples.begin() + 48'000, samples.end());
  EXPECT_NEAR(mediatest::rms(both), 0.5 / std::sqrt(2.0), 0.01);
  EXPECT_NEAR(mediatest::rms(one), 0.25 / std::sqrt(2.0), 0.01);
}

TEST_F(AudioImporterTest, TheContainerCreationDateIsTheMetadataDate) {
  MediaFile file = media("mov", "aac");
  file.creationTime = "2024-05-01T10:20:30.000000Z";
  const auto facts = AudioImporter::facts(made("dated.mov", file));
  ASSERT_TRUE(facts.has_value());
  // The Unix time of 2024-05-01 10:20:30 UTC, the same instant as the text written above.
  EXPECT_EQ(facts->created, AudioImporter::Date{std::chrono::seconds(1'714'558'830)});
  EXPECT_EQ(AudioImporter::facts(made("undated.mov", media("mov", "aac")))->created, std::nullopt);
}

TEST_F(AudioImporterTest, AContainerDateTheClockCannotHoldIsNoDate) {
  const struct {
    const char* creationTime;
    std::optional<AudioImporter::Date> created;
  } cases[] = {
      {"2262-04-11T00:00:00.000000Z", AudioImporter::Date{std::chrono::seconds(9'223'286'400)}},
      {"2262-04-12T00:00:00.000000Z", std::nullopt},
      {"9999-12-31T23:59:59.000000Z", std::nullopt},
      {"1677-09-22T00:00:00.000000Z", AudioImporter::Date{std::chrono::seconds(-9'223'286'400)}},
      {"1677-09-21T00:00:00.000000Z", std::nullopt},
      {"1000-01-01T00:00:00.000000Z", std::nullopt},
  };
  // A signed 64-bit count of nanoseconds reaches about 9,223,372,036 seconds either side of 1970.
  // Midnight on 2262-04-11 is 9,223,286,400 seconds and fits; a day later is 9,223,372,800 and
  // does not. The dates in 1677 mirror this below zero, and the years 9999 and 1000 lie far
  // outside, where an unchecked conversion would overflow.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.creationTime);
    // A CAF keeps the text as it is written (a movie's header keeps 32 bits of seconds).
    MediaFile file = media("caf", "pcm_s16le", 48'000);
    file.creationTime = c.creationTime;
    const auto facts = AudioImporter::facts(made("dated.caf", file));
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->created, c.created);
  }
}

// Two files joined end to end, the second with other channels: every frame is decoded with the
// channels it has, so the track holds both files' sound at their level.
TEST_F(AudioImporterTest, AStreamWhoseChannelsChangePartWayDecodesWhole) {
  const struct {
    const char* name;
    const char* muxer;
    const char* encoder;
  } kinds[] = {{"joined.mp3", "mp3", "libmp3lame"}, {"joined.aac", "adts", "aac"}};
  for (const auto& kind : kinds) {
    // Both orders are tried, since a decoder set up from the first frames meets an added channel
    // in one and a lost channel in the other.
    for (const auto& order : {std::pair{2, 1}, std::pair{1, 2}}) {
      SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(order.first) + " then " +
                   std::to_string(order.second) + " channels");
      const auto first = made(std::string("first.") + kind.muxer,
                              media(kind.muxer, kind.encoder, 44'100, order.first, {Tone{440, 0.5, 1.5}}));
      const auto second = made(std::string("second.") + kind.muxer,
                               media(kind.muxer, kind.encoder, 44'100, order.second, {Tone{440, 0.5, 1.5}}));
      const auto joined = folder_.path() / kind.name;
      {
        // MP3 and ADTS are runs of frames that each carry their own header, so files joined byte
        // by byte still form one stream. The inner block closes the joined file before decode
        // opens it.
        std::ofstream out(joined, std::ios::binary);
        out << std::ifstream(first, std::ios::binary).rdbuf() << std::ifstream(second, std::ios::binary).rdbuf();
      }
      const auto track = folder_.path() / "joined.caf";
      const auto frames = AudioImporter::decode(joined, track, 16'000);
      ASSERT_TRUE(frames.has_value());
      EXPECT_NEAR(double(*frames) / 16'000, 3.0, 0.15);
      const auto samples = mediatest::trackSamples(track);
      // Each window is one second long at 16,000 Hz and stays 4,000 samples, a quarter second,
      // clear of the track's edge. The first part lasts about 24,000 samples, so this window also
      // ends a quarter second before the join, and padding or a seam cannot disturb the level.
      const std::vector<float> start(samples.begin() + 4'000, samples.begin() + 20'000);
      const std::vector<float> end(samples.end() - 20'000, samples.end() - 4'000);
      EXPECT_NEAR(mediatest::rms(start), 0.5 / std::sqrt(2.0), 0.03);
      EXPECT_NEAR(mediatest::rms(end), 0.5 / std::sqrt(2.0), 0.03);
    }
  }
}

// A rate outside what a track may have is brought into that range: the file is resampled into a
// track the program reads, never written at a rate its own readers refuse.
TEST_F(AudioImporterTest, AFileAtARateNoTrackMayHaveIsResampledIntoOne) {
  const struct {
    int fileRate;
    double trackRate;
  } cases[] = {{500, 1'000}, {1'000, 1'000}, {768'000, 768'000}, {800'000, 768'000}};
  // The range runs from 1,000 to 768,000. The two middle rows sit on its ends and keep their rate;
  // 500 is raised and 800,000 lowered to the nearest end.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileRate);
    // The tone is 100 Hz because a file at 500 Hz can hold nothing above 250 Hz, so the 440 Hz
    // used elsewhere would not survive.
    const auto source = made("odd.wav", media("wav", "pcm_s16le", c.fileRate, 1, {Tone{100, 0.5, 2}}));
    const auto facts = AudioImporter::facts(source);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->sampleRate, c.fileRate);
    EXPECT_EQ(facts->trackRate, c.trackRate);
    const auto track = folder_.path() / "odd.caf";
    const auto frames = AudioImporter::decode(source, track, facts->trackRate);
    ASSERT_TRUE(frames.has_value());
    EXPECT_NEAR(double(*frames) / c.trackRate, 2.0, 0.05);
    EXPECT_EQ(CAFWriter::inspect(track), (CAFWriter::Facts{c.trackRate, *frames}));
  }
  // Asked for such a rate itself, the decoder writes nothing.
  const auto source = made("low.wav", media("wav", "pcm_s16le", 8'000, 1));
  // Each rate lies 1 outside the range. decode refuses such a rate and does not adjust it, so
  // callers should pass the trackRate that facts reports.
  for (const double rate : {999.0, 768'001.0}) {
    const auto track = folder_.path() / "refused.caf";
    EXPECT_EQ(AudioImporter::decode(source, track, rate), std::unexpected(AudioImporter::DecodeFailure::unreadable));
    EXPECT_FALSE(fs::exists(track)) << rate;
  }
}

TEST_F(AudioImporterTest, WhatIsNotSoundOfItsKindIsRefusedWithoutAnOutput) {
  const auto wav = made("real.wav", media("wav", "pcm_s16le"));
  // A playlist named like an MP3 that points at a real sound file: read as an MP3 it holds no
  // sound, and the file it names is never opened.
  const auto playlist = textFile("list.mp3", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:2.5,\n" + wav.string() +
                                                 "\nfile:" + wav.string() + "\n#EXT-X-ENDLIST\n");
  const auto wavAsMp3 = folder_.path() / "wave.mp3";
  fs::copy_file(wav, wavAsMp3);
  // Each row isolates one cause. The .ogg file holds readable WAV sound, so its name alone gets it
  // refused; wave.mp3 has an accepted name, so its bytes do.
  const struct {
    const char* what;
    fs::path source;
  } cases[] = {
      {"a playlist disguised as an MP3", playlist},
      {"a text file", textFile("notes.m4a", "not sound")},
      {"a kind that is not accepted", made("clip.ogg", media("wav", "pcm_s16le"))},
      {"WAV bytes under the name of an MP3", wavAsMp3},
      {"a file that is not there", folder_.path() / "gone.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto track = folder_.path() / "out.caf";
    const auto result = AudioImporter::decode(c.source, track, 16'000);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), AudioImporter::DecodeFailure::unreadable);
    // facts may answer for some of these files, as long as it reports no audio. The left side of
    // && keeps the right from reading an empty result.
    EXPECT_FALSE(AudioImporter::facts(c.source).has_value() && AudioImporter::facts(c.source)->hasAudio);
    // Removing a path that does not exist is no error, so every case starts without an out.caf,
    // whatever the one before it did.
    fs::remove(track);
  }
  // A rate of 0 makes no output at all.
  const auto track = folder_.path() / "never.caf";
  EXPECT_EQ(AudioImporter::decode(wav, track, 0), std::unexpected(AudioImporter::DecodeFailure::unreadable));
  EXPECT_FALSE(fs::exists(track));
}

TEST_F(AudioImporterTest, ACancelStopsBeforeTheNextWriteAndKeepsAClosedPartialTrack) {
  const auto source = made("long.wav", media("wav", "pcm_s16le", 44'100, 1, {Tone{440, 0.5, 3}}));
  const auto track = folder_.path() / "part.caf";
  int asked = 0;
  // The first two questions are answered no and the third yes, so some sound is written before the
  // stop. That makes the track longer than zero frames but shorter than the source's 3 seconds,
  // 48,000 frames.
  const auto result = AudioImporter::decode(source, track, 16'000, {[](double) {}, [&] { return ++asked > 2; }});
  EXPECT_EQ(result, std::unexpected(AudioImporter::DecodeFailure::cancelled));
  const auto facts = CAFWriter::inspect(track);
  ASSERT_TRUE(facts.has_value());
  EXPECT_GT(facts->frames, 0);
  EXPECT_LT(facts->frames, 3 * 16'000);

  const auto first = folder_.path() / "none.caf";
  // Here the very first question is answered yes. The output is still a valid CAF with its rate
  // and zero frames, unlike a refused rate, which leaves no file.
  EXPECT_EQ(AudioImporter::decode(source, first, 16'000, {[](double) {}, [] { return true; }}),
            std::unexpected(AudioImporter::DecodeFailure::cancelled));
  EXPECT_EQ(CAFWriter::inspect(first), (CAFWriter::Facts{16'000, 0}));
}

}  // namespace
}  // namespace tallowmere
