/*
 * Passes text captures of a crash and a hang through CrashCapture::read, turns each result into a
 * payload and hands that to CrashReportStripper, so the assertions cover the text reader and the
 * report builder as one chain. The two sample texts serve both halves: the reading tests parse
 * them or edited copies, and the collector tests write them as files into a temporary folder.
 * Those tests then run CrashCollector over the folder with a real subscriber and look at the
 * returned number, the store and the files left behind. A change to the capture format has to be
 * matched in the sample texts.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/Files.hpp"
#include "core/Diagnostics/CrashCapture.hpp"
#include "core/Diagnostics/CrashCollector.hpp"
#include "core/Diagnostics/CrashPayloadSubscriber.hpp"
#include "core/Diagnostics/CrashReportStore.hpp"
#include "core/Diagnostics/tests/CrashReportSamples.hpp"
#include "packages/logging/Log.hpp"

namespace {

using tallowmere::CrashCapture;
using tallowmere::CrashReport;

// Frame lines name their module by its number, and the numbers may have gaps, here 0 and 3.
// Offsets and addresses are hex without a prefix, while the time, the signal and the code are
// decimal. The frame with dashes belongs to no module and has only an address.
const char* const segfaultCapture =
    "capture 1\n"
    "kind crash\n"
    "build 1204\n"
    "time 1772357400250\n"
    "signal 11\n"
    "code 1\n"
    "module 0 9f3c11aa22bb33cc44dd55ee66ff778899001122 tallowmere\n"
    "module 3 abcdef libc.so.6\n"
    "thread 1\n"
    "frame 0 1a2b 55550001a2b\n"
    "frame - - 7fff00000010\n"
    "frame 3 29d90 7f0000029d90\n"
    "end\n";

// Three samples of a hang: two in the same place, one a level deeper.
const char* const hangCapture =
    "capture 1\n"
    "kind hang\n"
    "build 1204\n"
    "time 1772357400250\n"
    "hang 3120\n"
    "module 0 9f3c11aa22bb33cc44dd55ee66ff7788 Tallowmere Helper\n"
    "thread 1\n"
    "sample\n"
    "frame 0 200 5000200\n"
    "frame 0 100 5000100\n"
    "sample\n"
    "frame 0 200 5000200\n"
    "frame 0 100 5000100\n"
    "sample\n"
    "frame 0 300 5000300\n"
    "frame 0 200 5000200\n"
    "frame 0 100 5000100\n"
    "end\n";

// A refused payload marks the test as failed here but still yields an empty list, so callers
// assert the size before they index.
std::vector<CrashReport> stripped(const CrashCapture& capture) {
  auto reports = tallowmere::CrashReportStripper::reports(capture.payload(), crashtest::context());
  EXPECT_TRUE(reports);
  return reports.value_or(std::vector<CrashReport>{});
}

TEST(CrashCapture, ACrashBecomesOneReportOfItsKnownFramesInnermostFirst) {
  auto capture = CrashCapture::read(segfaultCapture);
  ASSERT_TRUE(capture);
  // This is the number on the code line. The number on the signal line reaches the report twice:
  // as its signal, 11, and in hex as the 0xb of the termination reason.
  EXPECT_EQ(capture->signalCode, 1);
  EXPECT_EQ(capture->endedAt().millisecondsSince1970, 1772357400250);
  auto reports = stripped(*capture);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].signal, 11);
  EXPECT_EQ(reports[0].terminationReason, "Namespace SIGNAL, Code 0xb");
  EXPECT_FALSE(reports[0].exceptionType || reports[0].exceptionCode);
  ASSERT_EQ(reports[0].stacks.size(), 1u);
  const auto& frames = reports[0].stacks[0].frames;
  ASSERT_EQ(frames.size(), 2u);  // the address outside every module is left out
  EXPECT_EQ(frames[0].binaryName, "tallowmere");
  // The module's id has 40 hex digits. The first 32 form the UUID and the last eight, 99001122,
  // are cut off.
  EXPECT_EQ(frames[0].binaryUUID, "9F3C11AA-22BB-33CC-44DD-55EE66FF7788");
  EXPECT_EQ(frames[0].offset, 0x1a2b);
  EXPECT_EQ(frames[0].address, 0x55550001a2b);
  EXPECT_EQ(frames[1].binaryName, "libc.so.6");
  EXPECT_EQ(frames[1].binaryUUID, "ABCDEF00-0000-0000-0000-000000000000");  // a short id is padded
}

TEST(CrashCapture, AHangsSamplesMergeIntoATreeThatCountsThem) {
  auto capture = CrashCapture::read(hangCapture);
  ASSERT_TRUE(capture);
  auto reports = stripped(*capture);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, CrashReport::Kind::hang);
  EXPECT_EQ(reports[0].hangSeconds, 3.12);
  const auto& roots = reports[0].stacks[0].frames;
  // Each sample lists its innermost frame first, so the tree grows from the last line of each
  // sample: 0x100 is outermost in all three and becomes the one root. 0x200 lies under it three
  // times, and 0x300 was seen only in the deeper sample.
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0].binaryName, "Tallowmere Helper");  // an own name keeps its space
  EXPECT_EQ(roots[0].offset, 0x100);
  EXPECT_EQ(roots[0].sampleCount, 3);
  ASSERT_EQ(roots[0].subFrames.size(), 1u);
  EXPECT_EQ(roots[0].subFrames[0].sampleCount, 3);
  ASSERT_EQ(roots[0].subFrames[0].subFrames.size(), 1u);
  EXPECT_EQ(roots[0].subFrames[0].subFrames[0].offset, 0x300);
  EXPECT_EQ(roots[0].subFrames[0].subFrames[0].sampleCount, 1);
}

// A hang as deep as a runaway recursion: one sample of `depth` frames, outermost at offset 1.
std::string deepHang(std::size_t depth) {
  std::string text =
      "capture 1\nkind hang\nbuild 1204\ntime 1772357400250\nhang 3120\nmodule 0 9f3c tallowmere\n"
      "thread 1\nsample\n";
  // Counting down writes the innermost frame first, as the format wants, and stopping at 1 keeps
  // the unsigned counter from wrapping. The decimal digits are read back as hex, so "600" becomes
  // 0x600; that does not matter, because the test compares only the offset of frame 1.
  for (std::size_t frame = depth; frame >= 1; --frame) text += "frame 0 " + std::to_string(frame) + " 5000000\n";
  return text + "end\n";
}

// An empty list has depth 0, and a frame adds one level to the deepest of its nested lists.
std::size_t treeDepth(const std::vector<CrashReport::Frame>& frames) {
  std::size_t deepest = 0;
  for (const auto& frame : frames) deepest = std::max(deepest, 1 + treeDepth(frame.subFrames));
  return deepest;
}

// The report keeps the outermost frames that its reader can take back, and no stack is too deep
// to be reported at all.
TEST(CrashCapture, AHangTooDeepForTheReportKeepsItsOutermostFrames) {
  // These depths lie far below the limit, on it, one above it and far above it. The expected
  // depths are 2, 252, 252 and 252, and the root stays at offset 1 because the cut takes the
  // innermost end.
  for (std::size_t depth : {2, 252, 253, 600}) {
    auto capture = CrashCapture::read(deepHang(depth));
    ASSERT_TRUE(capture);
    auto reports = stripped(*capture);
    ASSERT_EQ(reports.size(), 1u) << depth;
    const auto& roots = reports[0].stacks.at(0).frames;
    ASSERT_EQ(roots.size(), 1u) << depth;
    EXPECT_EQ(roots[0].offset, 1) << depth;
    EXPECT_EQ(treeDepth(roots), std::min<std::size_t>(depth, 252)) << depth;
  }
}

// The moment a capture names is read only where the clock can hold it; elsewhere the capture
// keeps 1970, as for a time that does not read at all.
TEST(CrashCapture, ATimeBeyondTheClockIsNoTime) {
  // 9223372036854 is the largest whole number of milliseconds whose nanoseconds still fit into a
  // signed 64-bit integer; one more would overflow, and the same holds on the negative side.
  // 9223372036854775807 fits as a number but not as a time, and the twenty nines do not even fit
  // as a number.
  const std::pair<std::string, std::int64_t> cases[] = {
      {"1772357400250", 1772357400250},
      {"-1000", -1000},
      {"9223372036854", 9223372036854},
      {"9223372036855", 0},
      {"-9223372036855", 0},
      {"9223372036854775807", 0},
      {"99999999999999999999", 0},
      {"soon", 0},
  };
  for (const auto& [time, milliseconds] : cases) {
    std::string text(segfaultCapture);
    // 13 is the length of the time being replaced; the new text may be shorter or longer.
    text.replace(text.find("1772357400250"), 13, time);
    auto capture = CrashCapture::read(text);
    ASSERT_TRUE(capture) << time;
    EXPECT_EQ(capture->endedAt().millisecondsSince1970, milliseconds) << time;
  }
}

TEST(CrashCapture, ReadsWhatAHandlerCutShortLeftAndRefusesWhatIsNoCapture) {
  struct Case {
    const char* name;
    std::string text;
    bool reads;
    std::size_t frames;
  };
  // The text ends right before the third frame line, so it lacks the end line too. Its size is
  // also the position of that line in the whole capture, which the broken-line case below uses to
  // turn "frame 3" into "frame x 3".
  std::string cutShort(segfaultCapture);
  cutShort.resize(cutShort.find("frame 3"));
  // The whole capture counts 3 frames, not the 2 of its report, because the frame outside the
  // modules is dropped only later. The last text is written as two literals because a hex escape
  // takes in every hex digit that follows, and the E of ELF is one.
  const Case cases[] = {
      {"a whole capture", segfaultCapture, true, 3},
      {"cut before the last frame", cutShort, true, 2},
      {"a broken frame line", std::string(segfaultCapture).replace(cutShort.size(), 5, "frame x"), true, 2},
      {"empty", "", false, 0},
      {"only the opening line", "capture 1\n", false, 0},
      {"another format", "capture 2\nkind crash\n", false, 0},
      {"not a capture",
       "\x7f"
       "ELF",
       false, 0},
  };
  for (const auto& c : cases) {
    auto capture = CrashCapture::read(c.text);
    ASSERT_EQ(capture.has_value(), c.reads) << c.name;
    if (!capture) continue;
    // A crash capture has no sample line, yet its frames are found as the thread's first sample.
    ASSERT_EQ(capture->threads.size(), 1u) << c.name;
    EXPECT_EQ(capture->threads[0].samples.at(0).size(), c.frames) << c.name;
  }
}

// Reports every level as disabled and discards what it is given, so a test run leaves nothing in
// the system's log.
class QuietCollectorSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

class CrashCollectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/tallowmere-crash-collector-XXXXXX";
    dataFolder_ = ::mkdtemp(pattern);
    std::filesystem::create_directories(pending());
  }
  void TearDown() override { std::filesystem::remove_all(dataFolder_); }

  std::filesystem::path pending() const { return dataFolder_ / tallowmere::CrashCollector::folderName; }
  void put(const std::string& name, const std::string& text) {
    ASSERT_TRUE(base::files::writeAtomically(pending() / name, std::string_view(text)));
  }
  // Makes a new subscriber for each call over the store that store_ holds at that moment, so
  // repeated calls share nothing but the store, the log and the folder.
  int collect(bool allowed) {
    tallowmere::CrashPayloadSubscriber subscriber({[allowed] { return allowed; },
                                                   [](const marlowgate::Timestamp&) {
                                                     auto context = crashtest::context();
                                                     // The shared context gives out one fixed id, and the
                                                     // store replaces a report whose id it already has.
                                                     // With that id, two captures would end as one file
                                                     // and the count would be 1 instead of 2.
                                                     context.makeID = base::UUID::random;
                                                     return context;
                                                   },
                                                   store_, log_, nullptr});
    return tallowmere::CrashCollector::collect(pending(), "capture-running", subscriber);
  }

  std::filesystem::path dataFolder_;
  // dataFolder_ is still empty when members are initialised, because SetUp fills it later. Tests
  // therefore put a store over the real folder in place before they call collect.
  std::shared_ptr<tallowmere::CrashReportStore> store_ =
      std::make_shared<tallowmere::CrashReportStore>(std::filesystem::path("/nonexistent"), base::UUID{});
  std::shared_ptr<marlowgate::Log> log_ = std::make_shared<marlowgate::Log>(
      marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; }, nullptr,
      std::make_shared<QuietCollectorSystemLog>());
};

TEST_F(CrashCollectorTest, CollectsEveryEarlierCaptureOnceAndLeavesTheRunningOne) {
  store_ = std::make_shared<tallowmere::CrashReportStore>(dataFolder_, base::UUID{});
  put("capture-1", segfaultCapture);
  put("capture-2", hangCapture);
  put("capture-3", "");  // a run that ended without a crash but never closed its capture
  put("capture-4", "garbage");
  put("capture-running", "");
  // Only the crash and the hang count, one report each. The empty and the garbage capture add
  // nothing but are deleted as well, so they are not tried again at the next start.
  EXPECT_EQ(collect(true), 2);
  EXPECT_EQ(store_->count(), 2);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(pending())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"capture-running"});
  EXPECT_EQ(collect(true), 0);
}

TEST_F(CrashCollectorTest, WithoutConsentCapturesGoUnread) {
  store_ = std::make_shared<tallowmere::CrashReportStore>(dataFolder_, base::UUID{});
  put("capture-1", segfaultCapture);
  EXPECT_EQ(collect(false), 0);
  EXPECT_EQ(store_->count(), 0);
  // The capture is deleted although nothing was stored, so consent given later does not bring this
  // crash back.
  EXPECT_FALSE(std::filesystem::exists(pending() / "capture-1"));
}

}  // namespace
