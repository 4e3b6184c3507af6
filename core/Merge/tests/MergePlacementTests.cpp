// Building a merged record beside its sources and placing it: tracks joined sample for sample,
// the sources set aside, and a failure at any step leaving the recordings folder as it was.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>

#include "core/Merge/MergeFolders.hpp"
#include "core/Merge/MergePlacement.hpp"
#include "core/Merge/TrackJoin.hpp"
#include "core/Merge/tests/MergeFixtures.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace tallowmere {
namespace {

using namespace mergetest;
using Audio = RecordingDetails::Source;

// Runs whole merges on small recordings written to disk and then reads back what lies there:
// samples, details, manifest and folder names. The fixture makes three records, and its merge()
// passes them to buildAndPlace with a trash that notes what it is given and an optional step that
// is made to fail. Later tests call RecordMerge::joinTrack directly, for foreign formats,
// rounding, damaged files and differing rates. Samples are ramps in most places, so their values
// tell which source and which position they came from. The low rate keeps the frame counts easy:
// one second is 8000 frames.
constexpr std::int64_t rate = 8'000;

class MergePlacementTest : public ::testing::Test {
 protected:
  // A: 1 s from 09:00 with a track 300 frames too long; B: 0.5 s from 09:10 with a track 1000
  // frames short and a system track of its own; C: 0.25 s from 09:20, no track.
  void SetUp() override {
    // Recordings is a subfolder, so the trash beside it never appears in a listing of the
    // recordings.
    recordings = root.path() / "Recordings";
    auto a = details(0, 1, {track(Audio::microphone, rate, 1)}, "Standup");
    auto b = details(600, 0.5, {track(Audio::microphone, rate, 0.5), track(Audio::system, rate, 0.5)});
    auto c = details(1200, 0.25);
    // Ids and folders share one order, earliest start first; request() pairs them by index.
    ids = {a.id, b.id, c.id};
    // A's samples run from 1 to 8300 and B's from 9000 to 11999. The ranges don't overlap, so a
    // value alone names its source. B's two tracks get the same samples.
    folders = {makeRecord(recordings / "2026-03-04 090000", a, ramp(1, 8'300)),
               makeRecord(recordings / "2026-03-04 091000", b, ramp(9'000, 3'000)),
               makeRecord(recordings / "2026-03-04 092000", c, {})};
    // Taken once all three records are complete, as the state a failed merge has to return to.
    before = tree(recordings);
  }

  // The count takes that many records from the front and must not exceed the three that SetUp
  // makes.
  MergeRequest request(std::size_t count = 3) const {
    MergeRequest r;
    for (std::size_t i = 0; i < count; ++i) r.folders.push_back({ids[i], folders[i]});
    r.recordings = recordings;
    r.mergeID = mergeID;
    r.mergedID = mergedID;
    r.userID = userID();
    r.now = at(3600);
    return r;
  }

  MergeOutcome merge(std::optional<MergeStep> failing = std::nullopt, std::size_t count = 3) {
    // The trash is the fixture's own object, so its list of given items can be checked afterwards.
    // Progress values are appended and not cleared between calls.
    return buildAndPlace(request(count), {trash, videos, failing, [&](std::int64_t n) { progress.push_back(n); }});
  }

  // Must stay the first member: the trash below builds its path from it during construction, and
  // being destroyed last it removes the folder after the others are done.
  TemporaryFolder root;
  fs::path recordings;
  std::vector<base::UUID> ids;
  std::vector<fs::path> folders;
  std::vector<std::string> before;
  // Names the holding folder under .merged-sources. It is fixed for a test, so a repeated merge()
  // uses the same holding folder again, while the id below becomes that of the merged record.
  base::UUID mergeID = base::UUID::random();
  base::UUID mergedID = base::UUID::random();
  FolderTrash trash{root.path() / "Trash"};
  FFmpegVideoJoiner videos;
  std::vector<std::int64_t> progress;
};

TEST_F(MergePlacementTest, JoinsEachSourceForExactlyItsLengthAndSetsTheSourcesAside) {
  auto placed = merge();
  ASSERT_TRUE(placed) << causeWord(placed.error()).text();
  EXPECT_EQ(placed->mergedFolder, recordings / "2026-03-04 090000 2");  // the earliest start's name was taken
  // 1 + 0.5 + 0.25 seconds, taken from the details and not from the tracks, whose files are longer
  // or shorter.
  EXPECT_DOUBLE_EQ(placed->length, 1.75);
  EXPECT_EQ(progress, (std::vector<std::int64_t>{1, 2, 3}));

  auto microphone = samplesOf(placed->mergedFolder / "microphone.caf");
  ASSERT_EQ(microphone.size(), 14'000u);  // 8000 + 4000 + 2000 frames
  auto a = ramp(1, 8'000);
  auto b = ramp(9'000, 3'000);
  EXPECT_TRUE(std::equal(a.begin(), a.end(), microphone.begin())) << "A cut to its length";
  EXPECT_TRUE(std::equal(b.begin(), b.end(), microphone.begin() + 8'000)) << "B right after A";
  // Silence begins at 8000 + 3000 = 11000: the 1000 frames B lacks, then 2000 for C, which has no
  // track at all.
  EXPECT_TRUE(std::all_of(microphone.begin() + 11'000, microphone.end(), [](auto s) { return s == 0; }))
      << "B padded, C silent";
  auto system = samplesOf(placed->mergedFolder / "system.caf");
  // Only B has a system track, yet the joined one is as long as the microphone's. Leading silence
  // of 8000 frames for A keeps both tracks in step.
  ASSERT_EQ(system.size(), 14'000u);
  EXPECT_TRUE(std::all_of(system.begin(), system.begin() + 8'000, [](auto s) { return s == 0; }));
  EXPECT_TRUE(std::equal(b.begin(), b.end(), system.begin() + 8'000));
  EXPECT_EQ(CAFWriter::inspect(placed->mergedFolder / "microphone.caf"), (CAFWriter::Facts{double(rate), 14'000}));

  auto merged = DetailsStore::read(placed->mergedFolder);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->id, mergedID);
  EXPECT_EQ(merged->title, "Standup");
  // Three sources meet at two joins.
  EXPECT_EQ(merged->joins->size(), 2u);
  // The fixture gave each source a working result, so the merged record must have one too.
  EXPECT_TRUE(ResultStore::read(placed->mergedFolder));

  auto holding = recordings / ".merged-sources" / mergeID.text();
  // The listing is sorted and digits come before letters, so the first source's folder precedes
  // merge.json.
  EXPECT_EQ(tree(recordings / ".merged-sources" / mergeID.text()).front(), "2026-03-04 090000");
  for (std::size_t i = 0; i < 3; ++i) {
    // Each source keeps its own folder name inside the holding folder, and its old path is
    // remembered so that a rollback can find the way home.
    EXPECT_EQ(placed->sources[i], (MergeSource{ids[i], folders[i], holding / folders[i].filename()}));
    EXPECT_FALSE(fs::exists(folders[i]));
    EXPECT_TRUE(fs::exists(placed->sources[i].aside / "details.json"));
  }
  auto manifest = MergeManifest::read(holding / "merge.json");
  ASSERT_TRUE(manifest);
  // Placing alone leaves the manifest uncommitted, although the merged folder is in place and the
  // sources are aside.
  EXPECT_EQ(*manifest, (MergeManifest{mergedID, "2026-03-04 090000 2", ids, false}));
  EXPECT_FALSE(fs::exists(holding / "building"));
}

TEST_F(MergePlacementTest, AFailureAtAnyStepLeavesTheRecordingsFolderAsItWas) {
  struct Case {
    const char* name;
    MergeStep step;
    bool mergedTrashed;
  };
  // Up to the move in, nothing of the merge stands among the recordings, so nothing goes to the
  // trash. Later the merged folder is already there and has to be trashed. Index 1 fails after the
  // first source has moved, so that one must also come back.
  const Case cases[] = {
      {"build", {MergeStep::Kind::build, 0}, false},
      {"move in", {MergeStep::Kind::moveIn, 0}, false},
      {"setting the first source aside", {MergeStep::Kind::moveAside, 0}, true},
      {"setting the second source aside", {MergeStep::Kind::moveAside, 1}, true},
  };
  for (const auto& c : cases) {
    // One fixture serves all four rows, so the list starts afresh for each. This works because
    // each failed merge puts the folder back for the next row.
    trash.given.clear();
    auto outcome = merge(c.step);
    ASSERT_FALSE(outcome) << c.name;
    EXPECT_EQ(outcome.error(), MergeFailure::files) << c.name;
    // The earlier listing has no .merged-sources, so the holding folder must be gone as well.
    EXPECT_EQ(tree(recordings), before) << c.name;
    EXPECT_EQ(trash.given.size(), c.mergedTrashed ? 1u : 0u) << c.name;
  }
}

TEST_F(MergePlacementTest, RefusesBeforeWritingAnythingWhenASourceCannotBeRead) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    MergeFailure failure;
  };
  // The rows spoil B or C, never the first source, so a merge that started writing before it had
  // checked them all would leave traces. The failure kind tells whether details, sound or movie
  // was at fault.
  const Case cases[] = {
      {"details unreadable", [&] { fs::remove(folders[1] / "details.json"); }, MergeFailure::files},
      {"a listed track missing", [&] { fs::remove(folders[1] / "system.caf"); }, MergeFailure::audio},
      {"a kept screen video whose movie is missing",
       [&] {
         auto d = *DetailsStore::read(folders[2]);
         // A default Screen in the details counts as a kept video, and no movie file was ever
         // written for it.
         d.screen = RecordingDetails::Screen{};
         ASSERT_TRUE(DetailsStore::write(d, folders[2], userID()));
       },
       MergeFailure::video},
      {"a length that is no number",
       [&] {
         auto d = *DetailsStore::read(folders[2]);
         // A negative length can be written and read back, so it is the merge that has to refuse
         // it.
         d.length.value = -1;
         ASSERT_TRUE(DetailsStore::write(d, folders[2], userID()));
       },
       MergeFailure::files},
  };
  for (const auto& c : cases) {
    TemporaryFolder copy;
    // Saved before the damage and outside the recordings, to give the next row intact sources.
    fs::copy(recordings, copy.path() / "saved", fs::copy_options::recursive);
    c.spoil();
    // Listed after the damage, so the comparison shows what the merge did and not what the row
    // removed.
    auto spoiled = tree(recordings);
    auto outcome = merge();
    ASSERT_FALSE(outcome) << c.name;
    EXPECT_EQ(outcome.error(), c.failure) << c.name;
    EXPECT_EQ(tree(recordings), spoiled) << c.name;
    // The folder is cleared first because a plain recursive copy reports an error on files that
    // already exist.
    fs::remove_all(recordings);
    fs::copy(copy.path() / "saved", recordings, fs::copy_options::recursive);
  }
}

// Sources that all wait for their transcription make a record that waits too: its audio joined,
// no working result or transcript made up for it, the sources set aside as in any merge.
TEST_F(MergePlacementTest, SourcesNoneOfWhichWasTranscribedMakeARecordThatWaitsForItsTranscription) {
  // fs::remove returns true only if there was something to remove, which also proves that the
  // fixture had written a result.
  for (const auto& folder : folders) ASSERT_TRUE(fs::remove(folder / ResultStore::fileName));
  auto placed = merge();
  ASSERT_TRUE(placed) << causeWord(placed.error()).text();
  EXPECT_EQ(samplesOf(placed->mergedFolder / "microphone.caf").size(), 14'000u);
  EXPECT_FALSE(fs::exists(placed->mergedFolder / ResultStore::fileName));
  EXPECT_FALSE(fs::exists(placed->mergedFolder / TranscriptStore::fileName));
  auto merged = DetailsStore::read(placed->mergedFolder);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->state, RecordingDetails::State::finished);
  for (const auto& source : placed->sources) EXPECT_TRUE(fs::exists(source.aside)) << "kept for an undo";
}

TEST_F(MergePlacementTest, RollBackKeepsASourceWhoseHomeWasTakenAndTheMergedFolderWithIt) {
  auto placed = merge();
  ASSERT_TRUE(placed);
  fs::create_directories(folders[1]);  // a new folder took the second source's name
  // The false return says that not all sources got home. One blocked source doesn't stop the
  // others: the first and third are back in place, and the second waits in the holding folder.
  EXPECT_FALSE(rollBack(placed->mergedFolder, placed->sources, trash));
  EXPECT_TRUE(fs::exists(folders[0] / "details.json"));
  EXPECT_TRUE(fs::exists(placed->sources[1].aside));
  EXPECT_TRUE(fs::exists(folders[2] / "details.json"));
  // The merged folder may go to the trash only once each source is home again; until then it stays
  // and the trash gets nothing.
  EXPECT_TRUE(fs::exists(placed->mergedFolder));
  EXPECT_TRUE(trash.given.empty());

  // fs::remove takes a directory only when it is empty, so this also shows that nothing was moved
  // into the newcomer.
  fs::remove(folders[1]);
  // A second call with the same list finishes the job: sources already at home do not count as
  // failures.
  EXPECT_TRUE(rollBack(placed->mergedFolder, placed->sources, trash));
  EXPECT_EQ(trash.given, (std::vector<fs::path>{placed->mergedFolder}));
}

// A track of another computer in a format of its own: linear samples, all of them `value` of full
// scale on every channel.
struct MergeForeignFormat {
  const char* what;
  std::uint32_t channels;
  // Bits of one sample on one channel, not of a whole frame.
  std::uint32_t bits;
  // A float of 32 bits is written as a float, and a float of another size as a 64-bit double.
  bool isFloat;
};

// Writes a CAF file byte by byte, since CAFWriter makes just the program's own format. An existing
// file is replaced. For whole-number formats the value must stay below 1, as full scale itself
// doesn't fit a signed sample.
void writeMergeForeignTrack(const fs::path& file, const MergeForeignFormat& format, std::int64_t frames, double value) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  // CAF header fields are big-endian: big(1, 2) puts out 00 01. The samples go through the
  // little-endian twin below, which must agree with the flag in the description.
  auto big = [&](std::uint64_t v, int size) {
    for (int i = size - 1; i >= 0; --i) out.put(char(std::uint8_t(v >> (8 * i))));
  };
  auto little = [&](std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) out.put(char(std::uint8_t(v >> (8 * i))));
  };
  // Stereo 32-bit gives 2 * 32 / 8 = 8 bytes a frame.
  const std::uint32_t frameBytes = format.channels * format.bits / 8;
  out.write("caff", 4);
  big(1, 2);
  big(0, 2);
  out.write("desc", 4);
  // The size of the description that follows: two fields of 8 and 4 bytes, then five of 4, which
  // makes 32.
  big(32, 8);
  big(std::bit_cast<std::uint64_t>(double(rate)), 8);
  out.write("lpcm", 4);
  // Bit 0 marks floats and bit 1 little-endian, so floats carry 3 and whole numbers 2.
  big((format.isFloat ? 1 : 0) | 2, 4);  // little-endian samples
  big(frameBytes, 4);
  big(1, 4);
  big(format.channels, 4);
  big(format.bits, 4);
  out.write("data", 4);
  // The chunk's size includes the 4-byte edit count written next. For 4000 stereo 32-bit frames it
  // is 4 + 32,000.
  big(std::uint64_t(4 + frames * frameBytes), 8);
  big(0, 4);
  // Counts single samples, so a stereo frame takes two rounds. At 0.5 a 16-bit sample is 0.5 *
  // 32768 = 16384 and an 8-bit one 64.
  for (std::int64_t n = 0; n < frames * format.channels; ++n) {
    if (format.isFloat && format.bits == 32)
      little(std::bit_cast<std::uint32_t>(float(value)), 4);
    else if (format.isFloat)
      little(std::bit_cast<std::uint64_t>(value), 8);
    else
      little(std::uint64_t(std::int64_t(std::llround(value * double(1 << (format.bits - 1))))), int(format.bits / 8));
  }
}

// A track at the merge's own rate in a format that is not the program's is decoded, never copied
// as if its bytes were 16-bit mono samples: its sound and its length come through.
TEST(MergeTrackJoin, ATrackOfAnotherFormatAtTheSameRateIsDecodedIntoTheProgramsOwn) {
  const MergeForeignFormat formats[] = {
      {"stereo 32-bit float", 2, 32, true},
      {"mono 8-bit", 1, 8, false},
      {"stereo 16-bit", 2, 16, false},
      {"mono 64-bit float", 1, 64, true},
  };
  for (const auto& format : formats) {
    SCOPED_TRACE(format.what);
    TemporaryFolder root;
    auto foreign = details(0, 0.5, {track(Audio::microphone, rate, 0.5)});
    auto own = details(10, 0.25, {track(Audio::microphone, rate, 0.25)});
    std::vector<RecordMerge::Source> sources{
        {foreign, {}, {}, makeRecord(root.path() / "foreign", foreign, {}, false)},
        {own, {}, {}, makeRecord(root.path() / "own", own, ramp(7, 2'000), false)}};
    // Must come after makeRecord, which wrote an empty track in the program's own format under
    // this name. The 4000 frames fill the stated half second exactly.
    writeMergeForeignTrack(sources[0].folder / "microphone.caf", format, 4'000, 0.5);
    ASSERT_TRUE(RecordMerge::joinTrack(Audio::microphone, sources, rate, root.path() / "joined.caf"));
    // 4000 frames from the foreign track and 2000 from the own one. Stereo must not double the
    // count, nor wider samples stretch it.
    EXPECT_EQ(CAFWriter::inspect(root.path() / "joined.caf"), (CAFWriter::Facts{double(rate), 6'000}));
    const auto joined = samplesOf(root.path() / "joined.caf");
    ASSERT_EQ(joined.size(), 6'000u);
    // 16384 is half of full scale in 16 bits, and 164 allows about one percent of deviation.
    // Asking for more than 3900 of 4000 leaves room for the decoder's edges.
    const auto halfScale = std::count_if(joined.begin(), joined.begin() + 4'000,
                                         [](std::int16_t s) { return std::abs(s - 16'384) <= 164; });
    EXPECT_GT(halfScale, 3'900) << "the foreign track's half-scale sound, not its bytes read as samples";
    EXPECT_EQ(joined[4'000], 7) << "the next source starts on its first sample";
  }
}

TEST(MergeTrackJoin, EachSourceTakesItsLengthInWholeFramesRoundedHalfAwayFromZero) {
  struct Case {
    double seconds;
    std::int64_t frames;
  };
  // 220.5 is the telling case: rounding half to even would give 220.
  const Case cases[] = {{0.002, 88}, {0.005, 221}, {0.001, 44}, {0, 0}};  // 88.2, 220.5, 44.1 frames
  for (const auto& c : cases) EXPECT_EQ(RecordMerge::framesOf(c.seconds, 44'100), c.frames) << c.seconds;

  TemporaryFolder root;
  std::vector<RecordMerge::Source> sources;
  // Both tracks hold 500 frames, more than either length needs, so the details decide where each
  // is cut. The number of sources so far serves as folder name.
  for (double length : {0.002, 0.005}) {
    auto folder = root.path() / std::to_string(sources.size());
    auto d = details(double(sources.size()), length, {track(Audio::microphone, 44'100, length)});
    sources.push_back({d, std::nullopt, std::nullopt, makeRecord(folder, d, ramp(1, 500), false)});
  }
  ASSERT_TRUE(RecordMerge::joinTrack(Audio::microphone, sources, 44'100, root.path() / "joined.caf"));
  auto joined = samplesOf(root.path() / "joined.caf");
  // Each source is rounded by itself and the whole counts are then added, 309 in all.
  ASSERT_EQ(joined.size(), 88u + 221u);
  EXPECT_EQ(joined[88], 1);  // the second source starts on its first sample
}

TEST(MergeTrackJoin, ATrackCutInsideASampleNeverShiftsTheNextSource) {
  TemporaryFolder root;
  auto first = details(0, 0.5, {track(Audio::microphone, rate, 0.5)});
  auto second = details(10, 0.5, {track(Audio::microphone, rate, 0.5)});
  auto a = root.path() / "a";
  auto b = root.path() / "b";
  makeRecord(a, first, {}, false);
  makeRecord(b, second, ramp(100, 4'000), false);
  {
    // A crash left A's header without a size and half a sample at its end.
    auto writer = CAFWriter::create(a / "microphone.caf", double(rate));
    ASSERT_TRUE(writer);
    // The writer goes out of scope without finish(), and it has to be gone before the stray byte
    // is added behind its samples.
    ASSERT_TRUE((*writer)->append(ramp(1, 1'000)));
  }
  // One byte is half of a 16-bit sample.
  std::ofstream(a / "microphone.caf", std::ios::app | std::ios::binary).put('\x7f');
  std::vector<RecordMerge::Source> sources{{first, {}, {}, a}, {second, {}, {}, b}};
  ASSERT_TRUE(RecordMerge::joinTrack(Audio::microphone, sources, rate, root.path() / "joined.caf"));
  auto joined = samplesOf(root.path() / "joined.caf");
  ASSERT_EQ(joined.size(), 8'000u);
  // The last whole sample of A survives: the ramp starts at 1, so index 999 holds 1000. The odd
  // byte is dropped and silence fills A's place up to 4000.
  EXPECT_EQ(joined[999], 1'000);
  EXPECT_EQ(joined[1'000], 0);
  EXPECT_EQ(joined[3'999], 0);
  // Had the stray byte been copied, B's samples would all be off by one byte and this value would
  // be wrong.
  EXPECT_EQ(joined[4'000], 100);
  EXPECT_EQ(joined[7'999], 100 + 3'999);
}

TEST(MergeTrackJoin, ATrackAtAnotherRateIsConvertedThroughATemporaryFileThatGoes) {
  TemporaryFolder root;
  auto low = details(0, 1, {track(Audio::microphone, 16'000, 1)});
  auto high = details(10, 0.5, {track(Audio::microphone, 48'000, 0.5)});
  std::vector<std::int16_t> tone(16'000);
  // A square wave of 32 samples a period, 500 Hz at this rate, low enough to come through the
  // conversion well.
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = std::int16_t(i % 32 < 16 ? 8'000 : -8'000);
  std::vector<RecordMerge::Source> sources{
      {low, {}, {}, makeRecord(root.path() / "low", low, tone, false)},
      {high, {}, {}, makeRecord(root.path() / "high", high, ramp(5, 24'000), false)}};
  auto out = root.path() / "merged";
  fs::create_directories(out);
  ASSERT_TRUE(RecordMerge::joinTrack(Audio::microphone, sources, 48'000, out / "microphone.caf"));
  // One second at 16000 becomes 48,000 frames, and the half second already at the target rate adds
  // 24,000.
  EXPECT_EQ(CAFWriter::inspect(out / "microphone.caf"), (CAFWriter::Facts{48'000, 72'000}));
  // The converted copy must not remain beside the result, where it would become part of the merged
  // record's folder.
  EXPECT_EQ(tree(out), (std::vector<std::string>{"microphone.caf"}));
  auto joined = samplesOf(out / "microphone.caf");
  // The limit is half the tone's height, and more than half of the 48,000 frames must pass it, so
  // the check doesn't depend on the converter's exact output.
  auto loud = std::count_if(joined.begin(), joined.begin() + 48'000, [](auto s) { return std::abs(s) > 4'000; });
  EXPECT_GT(loud, 24'000) << "the converted tone is there, not silence";
  // Conversion yields exactly its share of frames, so the second source starts where it should.
  EXPECT_EQ(joined[48'000], 5);
}

}  // namespace
}  // namespace tallowmere
