/*
 * Checks the track file writer on real files in a temporary folder: header bytes, appending and
 * finishing, what inspect reads back, and how repair changes or refuses a file. Tests build a
 * track through the writer or byte by byte, alter it or limit the room it has, then compare the
 * bytes on disk with the reported facts. Two tests provoke write errors by lowering the file size
 * limit of the whole process, so limit and signal handler must be put back before anything else
 * writes. Repair gets its free space from a function, which lets tests choose the number.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>

#include "base/Files.hpp"
#include "core/Capture/CAFWriter.hpp"

namespace {

using tallowmere::CAFWriter;
namespace files = base::files;
using files::Path;

// The failure `repair` gives a file that is not a readable track.
bool cafWriterTestsSaysNoTrack(const files::FileError& error) { return error.code == EBADMSG; }

// Gives every test a new folder and removes it with its contents afterwards, so tests can reuse
// names such as microphone.caf without meeting each other's files.
class CAFWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp puts the chosen name over the X's in place, so this must be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/tallowmere-caf-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  base::Bytes bytes(const Path& path) { return files::readFile(path).value(); }

  // Reads `size` bytes, highest first; `at` throws when the file is too short. With 8 bytes of
  // 0xff the result is -1, but shorter fields are not sign-extended: two bytes 0xff 0xff give
  // 65535.
  static std::int64_t bigEndian(const base::Bytes& b, std::size_t at, int size = 8) {
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i) v = (v << 8) | b.at(at + i);
    return static_cast<std::int64_t>(v);
  }

  // A track as a crash leaves it: the header with data size -1 and `frames` samples, plus extra bytes.
  Path unfinished(const char* name, double rate, std::int64_t frames, std::size_t extraBytes = 0) {
    Path path = folder_ / name;
    auto writer = CAFWriter::create(path, rate).value();
    EXPECT_TRUE(writer->appendSilence(frames));
    // Destroying the writer without calling finish is what leaves the data size open; it also ends
    // the writer's use of the file before the bytes are replaced below.
    writer.reset();
    if (extraBytes) {
      auto content = bytes(path);
      // A value other than 0 keeps the extra bytes distinct from the zeros of silence.
      content.insert(content.end(), extraBytes, 0x7f);
      EXPECT_TRUE(files::writeAtomically(path, base::ByteView(content)));
    }
    return path;
  }

  // Answers 2^40 bytes for every path, far more than the growths tested here need, so free space
  // is not what makes repair refuse.
  static CAFWriter::FreeSpace plenty() {
    return [](const Path&) { return std::optional<std::int64_t>(std::int64_t{1} << 40); };
  }

  Path folder_;
};

// The offsets follow from the layout: 8 bytes of file header, 12 of "desc" chunk header, 32 of
// description, 12 of "data" chunk header and 4 of edit count make 68. The description therefore
// starts at 20 and the data size lies at 56.
TEST_F(CAFWriterTest, ANewFileIsTheSixtyEightByteHeaderWithTheDataSizeOpen) {
  auto path = folder_ / "microphone.caf";
  auto writer = CAFWriter::create(path, 48'000).value();
  auto b = bytes(path);
  ASSERT_EQ(b.size(), 68u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "caff");
  EXPECT_EQ(bigEndian(b, 4, 2), 1);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "desc");
  EXPECT_EQ(bigEndian(b, 12), 32);
  EXPECT_EQ(std::bit_cast<double>(static_cast<std::uint64_t>(bigEndian(b, 20))), 48'000.0);
  EXPECT_EQ(std::string(b.begin() + 28, b.begin() + 32), "lpcm");
  EXPECT_EQ(bigEndian(b, 32, 4), 2);
  EXPECT_EQ(bigEndian(b, 36, 4), 2);
  EXPECT_EQ(bigEndian(b, 40, 4), 1);
  EXPECT_EQ(bigEndian(b, 44, 4), 1);
  EXPECT_EQ(bigEndian(b, 48, 4), 16);
  EXPECT_EQ(std::string(b.begin() + 52, b.begin() + 56), "data");
  // -1 says that the samples run to the end of the file, so a track stays readable while its final
  // length is unknown.
  EXPECT_EQ(bigEndian(b, 56), -1);
  EXPECT_EQ(bigEndian(b, 64, 4), 0);
  // The facts not named here keep their defaults, which must match the writer's own format: one
  // channel, 16-bit integers, little-endian, samples from byte 68.
  EXPECT_EQ(CAFWriter::inspect(path), (CAFWriter::Facts{48'000, 0}));
}

TEST_F(CAFWriterTest, CreatingReplacesAnExistingFileAndDoesNotWriteThroughALink) {
  auto target = folder_ / "elsewhere.txt";
  ASSERT_TRUE(files::writeAtomically(target, std::string_view("keep me")));
  auto path = folder_ / "system.caf";
  // The track's name already exists as a link. Opening it for writing in the usual way would
  // follow the link and overwrite the text file, so create has to replace the link itself.
  std::filesystem::create_symlink(target, path);
  auto writer = CAFWriter::create(path, 44'100).value();
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  EXPECT_EQ(files::readText(target), "keep me");
  EXPECT_EQ(bytes(path).size(), 68u);
}

TEST_F(CAFWriterTest, SamplesAreWrittenLittleEndianAndFinishWritesTheDataSize) {
  auto path = folder_ / "microphone.caf";
  auto writer = CAFWriter::create(path, 48'000).value();
  // Values whose two bytes differ, so a swapped order shows: -2 is 0xfffe and must be stored as fe
  // ff, 0x1234 as 34 12.
  const std::int16_t samples[] = {1, -2, 0x1234};
  ASSERT_TRUE(writer->append(samples));
  ASSERT_TRUE(writer->appendSilence(48'000 - 3));
  EXPECT_EQ(writer->framesWritten(), 48'000);
  ASSERT_TRUE(writer->finish());
  auto b = bytes(path);
  ASSERT_EQ(b.size(), 68u + 96'000u);
  EXPECT_EQ((std::vector<std::uint8_t>(b.begin() + 68, b.begin() + 74)),
            (std::vector<std::uint8_t>{0x01, 0x00, 0xfe, 0xff, 0x34, 0x12}));
  // The size counts the 4 bytes of the edit count too: 48,000 frames * 2 + 4 = 96,004.
  EXPECT_EQ(bigEndian(b, 56), 96'004);
  EXPECT_EQ(CAFWriter::inspect(path), (CAFWriter::Facts{48'000, 48'000}));
}

TEST_F(CAFWriterTest, SilenceIsCountedByTheFramesAskedForAndNothingBelowOne) {
  struct Case {
    std::int64_t frames;
    std::int64_t expected;
  };
  // Silence goes out in pieces of 16,384 frames: 40,000 takes two whole pieces and a rest of
  // 7,232, while 16,384 is exactly one. Zero and negative counts must succeed and write nothing.
  for (Case c : {Case{40'000, 40'000}, Case{16'384, 16'384}, Case{1, 1}, Case{0, 0}, Case{-5, 0}}) {
    auto path = folder_ / "track.caf";
    auto writer = CAFWriter::create(path, 16'000).value();
    ASSERT_TRUE(writer->appendSilence(c.frames));
    EXPECT_EQ(writer->framesWritten(), c.expected) << c.frames;
    // The size is read while the writer is still open and unfinished, so frames counted as written
    // must already be in the file.
    EXPECT_EQ(bytes(path).size(), static_cast<std::size_t>(68 + 2 * c.expected)) << c.frames;
  }
}

TEST_F(CAFWriterTest, AFailedWriteKeepsThePiecesBeforeItAndLeavesNoHalfFrame) {
  auto path = folder_ / "microphone.caf";
  auto writer = CAFWriter::create(path, 48'000).value();
  // The process may not grow a file past the first silence piece and a little more.
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Growing past the limit raises SIGXFSZ, which ends the process by default. Once it is ignored,
  // the write fails with EFBIG instead and the writer can report it.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Leaves 1,001 bytes after the first piece, which is 500 frames and one odd byte. The second
  // piece can thus be written in part, and the writer has to cut that part off again to end at
  // 16,384 frames.
  small.rlim_cur = 68 + 16'384 * 2 + 1001;
  ::setrlimit(RLIMIT_FSIZE, &small);
  auto silence = writer->appendSilence(40'000);
  const std::int16_t samples[2000] = {};
  // These 4,000 bytes do not fit into the 1,001 left either, so a second failure in a row must
  // also leave count and file unchanged.
  auto append = writer->append(samples);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  // Checked only after limit and handler are restored, because a failing ASSERT returns from the
  // test and would leave both changed for the tests after it.
  ASSERT_FALSE(silence);
  EXPECT_TRUE(silence.error().code == EFBIG);
  ASSERT_FALSE(append);
  EXPECT_EQ(writer->framesWritten(), 16'384);
  EXPECT_EQ(bytes(path).size(), 68u + 16'384u * 2);
  // The writer can be used again once writing works.
  ASSERT_TRUE(writer->append(samples));
  EXPECT_EQ(writer->framesWritten(), 16'384 + 2'000);
}

TEST_F(CAFWriterTest, InspectAnswersNothingForWhatIsNotAReadableTrack) {
  auto withRate = [&](const char* name, double rate) {
    Path path = folder_ / name;
    auto b = bytes(unfinished(name, 48'000, 10));
    std::uint64_t raw = std::bit_cast<std::uint64_t>(rate);
    // Puts the rate into the 8 bytes at offset 20, lowest byte last, because the header is
    // big-endian. The rest of the file stays a valid track, so the rate alone decides the answer.
    for (int i = 7; i >= 0; --i, raw >>= 8) b[20 + i] = static_cast<std::uint8_t>(raw & 0xff);
    EXPECT_TRUE(files::writeAtomically(path, base::ByteView(b)));
    return path;
  };
  auto shortFile = folder_ / "short.caf";
  auto b = bytes(unfinished("short.caf", 48'000, 0));
  b.pop_back();
  ASSERT_TRUE(files::writeAtomically(shortFile, base::ByteView(b)));
  auto notCaf = folder_ / "riff.caf";
  b = bytes(unfinished("riff.caf", 48'000, 10));
  std::memcpy(b.data(), "RIFF", 4);
  ASSERT_TRUE(files::writeAtomically(notCaf, base::ByteView(b)));
  auto link = folder_ / "link.caf";
  // The link leads to a good track, so the refusal comes from its being a link; the last check of
  // this test shows that the same file is readable under its real name.
  std::filesystem::create_symlink(unfinished("real.caf", 48'000, 10), link);

  struct Case {
    const char* what;
    Path path;
  };
  for (const Case& c : {
           Case{"67 bytes", shortFile},
           Case{"no caff", notCaf},
           Case{"rate 0", withRate("zero.caf", 0)},
           Case{"negative rate", withRate("negative.caf", -48'000)},
           Case{"rate not a number", withRate("nan.caf", std::nan(""))},
           Case{"rate infinite", withRate("inf.caf", std::numeric_limits<double>::infinity())},
           Case{"rate far too small", withRate("tiny.caf", 0.001)},
           Case{"rate far too large", withRate("huge.caf", 1e12)},
           Case{"symbolic link", link},
           Case{"missing", folder_ / "missing.caf"},
           Case{"a folder", folder_},
       }) {
    EXPECT_EQ(CAFWriter::inspect(c.path), std::nullopt) << c.what;
    // is_regular_file follows links, so the link takes part in the comparison, while the missing
    // path and the folder have no bytes to compare.
    auto before = std::filesystem::is_regular_file(c.path) ? bytes(c.path) : base::Bytes{};
    auto repaired = CAFWriter::repair(c.path, 5, plenty());
    ASSERT_FALSE(repaired) << c.what;
    EXPECT_TRUE(cafWriterTestsSaysNoTrack(repaired.error())) << c.what;
    if (std::filesystem::is_regular_file(c.path)) {
      EXPECT_EQ(bytes(c.path), before) << c.what;
    }
  }
  EXPECT_EQ(CAFWriter::inspect(folder_ / "real.caf"), (CAFWriter::Facts{48'000, 10}));
}

TEST_F(CAFWriterTest, RepairBringsTheFileToExactlyTheFramesAsked) {
  struct Case {
    const char* what;
    std::int64_t framesOnDisk;
    std::size_t extraBytes;
    std::int64_t target;
    std::size_t expectedSize;
  };
  // With one extra byte, 201 bytes follow the header: 100 frames and a half. Growing to 150 frames
  // adds 50 * 2 zeros behind that byte, giving 68 + 201 + 100 = 369, while the data size says 300
  // + 4. The odd byte becomes the low half of frame 101, and the last zero lies outside the
  // counted samples.
  for (const Case& c : {
           Case{"same count cuts the odd byte", 100, 1, 100, 68 + 200},
           Case{"growing keeps the odd byte and appends after it", 100, 1, 150, 68 + 201 + 100},
           Case{"shortening", 100, 0, 40, 68 + 80},
           Case{"to zero", 100, 0, 0, 68},
           Case{"growing an empty track", 0, 0, 480'000, 68 + 960'000},
       }) {
    auto path = unfinished("track.caf", 48'000, c.framesOnDisk, c.extraBytes);
    EXPECT_EQ(CAFWriter::inspect(path)->frames, c.framesOnDisk) << c.what;
    ASSERT_TRUE(CAFWriter::repair(path, c.target, plenty())) << c.what;
    auto b = bytes(path);
    EXPECT_EQ(b.size(), c.expectedSize) << c.what;
    EXPECT_EQ(bigEndian(b, 56), c.target * 2 + 4) << c.what;
    EXPECT_EQ(CAFWriter::inspect(path)->frames, c.target) << c.what;
    if (c.target > c.framesOnDisk) {
      EXPECT_EQ(b.back(), 0) << c.what;
    }
  }
}

TEST_F(CAFWriterTest, AGrowthThatFailsPartWayLeavesTheFileAsItWas) {
  // A disk that fills while the padding is written: a recovery that runs again later must measure
  // the audio that was received, not the zeros of the failed attempt.
  struct Case {
    const char* what;
    std::int64_t framesOnDisk;
    std::size_t extraBytes;
    std::int64_t target;
    std::size_t roomForBytes;  // what the file may grow by before writing fails
  };
  // Growing from 100 to 1,000,000 frames needs 1,999,800 bytes, more than any room given here. The
  // second case has room for 1 MiB and 10 bytes, so a failure after completed pieces must undo
  // those as well.
  for (const Case& c : {
           Case{"fails within the first piece", 100, 0, 1'000'000, 1'001},
           Case{"fails after a whole piece", 100, 0, 1'000'000, 1024 * 1024 + 10},
           Case{"a half frame stays before the padding", 100, 1, 1'000'000, 4'000},
       }) {
    auto path = unfinished("system.caf", 48'000, c.framesOnDisk, c.extraBytes);
    auto before = bytes(path);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = before.size() + c.roomForBytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
    auto result = CAFWriter::repair(path, c.target, plenty());
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error().code, EFBIG) << c.what;
    // The whole file is compared, header included, so the data size must still read -1 as well as
    // the padding being gone.
    EXPECT_EQ(bytes(path), before) << c.what;
    EXPECT_EQ(CAFWriter::inspect(path)->frames, c.framesOnDisk) << c.what;
  }
}

TEST_F(CAFWriterTest, RepairRefusesToGrowAFileIntoTheLastFreeSpace) {
  auto path = unfinished("system.caf", 48'000, 100);
  auto before = bytes(path);
  struct Case {
    const char* what;
    std::optional<std::int64_t> free;
    bool grows;
  };
  // Going from 100 to 200 frames takes 200 bytes. With the reserve plus 100 free, growth would eat
  // 100 bytes of the reserve and is refused; with 10,000 above it, 9,800 remain. Unknown free
  // space counts as none.
  for (const Case& c : {
           Case{"free space unknown", std::nullopt, false},
           Case{"would cut into the reserve", CAFWriter::repairReserveBytes + 100, false},
           Case{"room to spare", CAFWriter::repairReserveBytes + 10'000, true},
       }) {
    // Starts every case from the same 100 frames, whatever the case before it did to the file.
    ASSERT_TRUE(files::writeAtomically(path, base::ByteView(before)));
    auto result = CAFWriter::repair(path, 200, [&](const Path&) { return c.free; });
    EXPECT_EQ(result.has_value(), c.grows) << c.what;
    if (!c.grows) {
      EXPECT_TRUE(result.error().isNoSpace()) << c.what;
      EXPECT_EQ(bytes(path), before) << c.what;
    } else {
      EXPECT_EQ(bytes(path).size(), 68u + 400u) << c.what;
    }
  }
  // Shortening never needs room.
  ASSERT_TRUE(files::writeAtomically(path, base::ByteView(before)));
  EXPECT_TRUE(CAFWriter::repair(path, 50, [](const Path&) { return std::optional<std::int64_t>(0); }));
}

}  // namespace

namespace {

// A CAF of linear PCM as other programs write it: the description, chunks of their own before
// the samples, a data size (or -1) and what follows the samples.
struct ForeignTrack {
  const char* what;
  std::uint32_t flags;  // 1: floating point, 2: little-endian
  std::uint32_t channels;
  std::uint32_t bits;
  std::size_t sampleBytes;
  // For 800 bytes of samples a closed size is 804. A test may also give a size that contradicts
  // the bytes present, since it is written as it stands.
  std::int64_t dataSize = -1;  // as the header says, edit count included
  bool chunkBefore = false;    // a "free" chunk between the description and the samples
  std::size_t trailingBytes = 0;
  // Must be set where channels * bits / 8 gives no usable number: no channels give 0, and 12 bits
  // give 1 by integer division, so a bad packet size could hide the reason being tested.
  std::uint32_t bytesPerPacket = 0;  // 0: as the format needs
  const char* formatID = "lpcm";
};

base::Bytes foreignTrackBytes(const ForeignTrack& t) {
  base::Bytes b;
  auto put = [&](std::uint64_t v, int size) {
    for (int i = size - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // Copies exactly four characters, so shorter codes need filling up, as in "aac ".
  auto text = [&](const char* s) { b.insert(b.end(), s, s + 4); };
  text("caff");
  put(1, 2);
  put(0, 2);
  text("desc");
  put(32, 8);
  put(std::bit_cast<std::uint64_t>(44'100.0), 8);
  text(t.formatID);
  put(t.flags, 4);
  put(t.bytesPerPacket ? t.bytesPerPacket : t.channels * t.bits / 8, 4);
  put(1, 4);
  put(t.channels, 4);
  put(t.bits, 4);
  if (t.chunkBefore) {
    // The chunk takes 12 bytes of header and 10 of content, which moves the samples from byte 68
    // to 68 + 22 = 90.
    text("free");
    put(10, 8);
    b.insert(b.end(), 10, 0);
  }
  text("data");
  put(static_cast<std::uint64_t>(t.dataSize), 8);
  put(0, 4);  // edit count
  b.insert(b.end(), t.sampleBytes + t.trailingBytes, 0x11);
  return b;
}

}  // namespace

// Another computer's track is read by its own description: its frames are its samples' bytes over
// a frame's bytes, never the program's own 2 bytes a frame after a 68-byte header; and it is not
// repaired as one of the program's own.
TEST_F(CAFWriterTest, InspectReadsEachTracksOwnFormat) {
  struct Case {
    ForeignTrack track;
    std::optional<std::int64_t> frames;  // nothing: not a readable track
    std::int64_t channels = 1;
    std::int64_t bits = 16;
    bool isFloat = false;
    // Stays false for 8-bit samples even without the little-endian flag, as a single byte has no
    // order.
    bool isBigEndian = false;
    std::int64_t dataOffset = 68;
  };
  // Frames are whole ones within both the data size and the file: 804 - 4 = 800 bytes at 8 a frame
  // give 100 and leave out the 50 trailing bytes, a size of 4,000,004 over 400 real bytes still
  // gives 100 at 4 a frame, and 804 bytes at 8 a frame drop the last half.
  const Case cases[] = {
      {{"mono 16-bit, data to the end", 2, 1, 16, 200}, 100},
      {{"stereo 16-bit", 2, 2, 16, 400}, 100, 2},
      {{"mono 8-bit", 0, 1, 8, 100}, 100, 1, 8},
      {{"stereo 24-bit big-endian", 0, 2, 24, 600}, 100, 2, 24, false, true},
      {{"stereo 32-bit float", 3, 2, 32, 800}, 100, 2, 32, true},
      {{"mono 64-bit float", 3, 1, 64, 800}, 100, 1, 64, true},
      {{"a chunk before the samples", 3, 2, 32, 800, -1, true}, 100, 2, 32, true, false, 68 + 22},
      {{"a data size, and a chunk after the samples", 3, 2, 32, 800, 804, false, 50}, 100, 2, 32, true},
      {{"a data size past the end of the file", 2, 2, 16, 400, 4'000'004}, 100, 2},
      {{"half a frame at the end", 3, 2, 32, 804}, 100, 2, 32, true},
      {{"compressed", 2, 1, 16, 200, -1, false, 0, 0, "aac "}, std::nullopt},
      {{"no channels", 2, 0, 16, 200, -1, false, 0, 2}, std::nullopt},
      {{"a packet that is not a frame", 2, 2, 16, 400, -1, false, 0, 2}, std::nullopt},
      {{"12-bit samples", 2, 1, 12, 200, -1, false, 0, 2}, std::nullopt},
      {{"16-bit float", 3, 1, 16, 200}, std::nullopt},
      {{"a data size below its edit count", 2, 2, 16, 400, 2}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto path = folder_ / "foreign.caf";
    ASSERT_TRUE(files::writeAtomically(path, base::ByteView(foreignTrackBytes(c.track))));
    const auto facts = CAFWriter::inspect(path);
    if (!c.frames) {
      EXPECT_EQ(facts, std::nullopt) << c.track.what;
      continue;
    }
    ASSERT_TRUE(facts.has_value()) << c.track.what;
    EXPECT_EQ(*facts, (CAFWriter::Facts{44'100, *c.frames, c.channels, c.bits, c.isFloat, c.isBigEndian, c.dataOffset}))
        << c.track.what;
    // A foreign file can have the program's own layout, and repair may then accept it, so refusal
    // is expected only for the others, and with their bytes untouched.
    if (!facts->isProgramsOwn()) {
      const auto before = bytes(path);
      auto repaired = CAFWriter::repair(path, 5, plenty());
      ASSERT_FALSE(repaired) << c.track.what;
      EXPECT_TRUE(cafWriterTestsSaysNoTrack(repaired.error())) << c.track.what;
      EXPECT_EQ(bytes(path), before) << c.track.what;
    }
  }
}
