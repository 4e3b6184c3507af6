#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <limits>

#include "base/Files.hpp"
#include "core/Capture/CAFWriter.hpp"

namespace {

using tallowmere::CAFWriter;
namespace files = base::files;
using files::Path;

class CAFWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-caf-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  base::Bytes bytes(const Path& path) { return files::readFile(path).value(); }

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
    writer.reset();
    if (extraBytes) {
      auto content = bytes(path);
      content.insert(content.end(), extraBytes, 0x7f);
      EXPECT_TRUE(files::writeAtomically(path, base::ByteView(content)));
    }
    return path;
  }

  static CAFWriter::FreeSpace plenty() {
    return [](const Path&) { return std::optional<std::int64_t>(std::int64_t{1} << 40); };
  }

  Path folder_;
};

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
  EXPECT_EQ(bigEndian(b, 56), -1);
  EXPECT_EQ(bigEndian(b, 64, 4), 0);
  EXPECT_EQ(CAFWriter::inspect(path), (CAFWriter::Facts{48'000, 0}));
}

TEST_F(CAFWriterTest, CreatingReplacesAnExistingFileAndDoesNotWriteThroughALink) {
  auto target = folder_ / "elsewhere.txt";
  ASSERT_TRUE(files::writeAtomically(target, std::string_view("keep me")));
  auto path = folder_ / "system.caf";
  std::filesystem::create_symlink(target, path);
  auto writer = CAFWriter::create(path, 44'100).value();
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  EXPECT_EQ(files::readText(target), "keep me");
  EXPECT_EQ(bytes(path).size(), 68u);
}

TEST_F(CAFWriterTest, SamplesAreWrittenLittleEndianAndFinishWritesTheDataSize) {
  auto path = folder_ / "microphone.caf";
  auto writer = CAFWriter::create(path, 48'000).value();
  const std::int16_t samples[] = {1, -2, 0x1234};
  ASSERT_TRUE(writer->append(samples));
  ASSERT_TRUE(writer->appendSilence(48'000 - 3));
  EXPECT_EQ(writer->framesWritten(), 48'000);
  ASSERT_TRUE(writer->finish());
  auto b = bytes(path);
  ASSERT_EQ(b.size(), 68u + 96'000u);
  EXPECT_EQ((std::vector<std::uint8_t>(b.begin() + 68, b.begin() + 74)),
            (std::vector<std::uint8_t>{0x01, 0x00, 0xfe, 0xff, 0x34, 0x12}));
  EXPECT_EQ(bigEndian(b, 56), 96'004);
  EXPECT_EQ(CAFWriter::inspect(path), (CAFWriter::Facts{48'000, 48'000}));
}

TEST_F(CAFWriterTest, SilenceIsCountedByTheFramesAskedForAndNothingBelowOne) {
  struct Case {
    std::int64_t frames;
    std::int64_t expected;
  };
  for (Case c : {Case{40'000, 40'000}, Case{16'384, 16'384}, Case{1, 1}, Case{0, 0}, Case{-5, 0}}) {
    auto path = folder_ / "track.caf";
    auto writer = CAFWriter::create(path, 16'000).value();
    ASSERT_TRUE(writer->appendSilence(c.frames));
    EXPECT_EQ(writer->framesWritten(), c.expected) << c.frames;
    EXPECT_EQ(bytes(path).size(), static_cast<std::size_t>(68 + 2 * c.expected)) << c.frames;
  }
}

TEST_F(CAFWriterTest, AFailedWriteKeepsThePiecesBeforeItAndLeavesNoHalfFrame) {
  auto path = folder_ / "microphone.caf";
  auto writer = CAFWriter::create(path, 48'000).value();
  // The process may not grow a file past the first silence piece and a little more.
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 68 + 16'384 * 2 + 1001;
  ::setrlimit(RLIMIT_FSIZE, &small);
  auto silence = writer->appendSilence(40'000);
  const std::int16_t samples[2000] = {};
  auto append = writer->append(samples);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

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
    auto before = std::filesystem::is_regular_file(c.path) ? bytes(c.path) : base::Bytes{};
    auto repaired = CAFWriter::repair(c.path, 5, plenty());
    ASSERT_FALSE(repaired) << c.what;
    EXPECT_TRUE(CAFWriter::isCorruptFile(repaired.error())) << c.what;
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
  for (const Case& c : {
           Case{"free space unknown", std::nullopt, false},
           Case{"would cut into the reserve", CAFWriter::repairReserveBytes + 100, false},
           Case{"room to spare", CAFWriter::repairReserveBytes + 10'000, true},
       }) {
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
