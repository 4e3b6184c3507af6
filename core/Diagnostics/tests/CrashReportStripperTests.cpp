/*
 * Checks how a diagnostics payload, given as JSON text, is reduced to reports that keep only facts
 * of a fixed form. Some tests send a whole payload through reports(), others call one step, such
 * as stacks, hangSeconds or versionText, with a value built in place. The tables put an input
 * beside what is kept of it, and nullopt there means that this value is dropped. Versions, build
 * and channel come from the context, which crashtest::context() fills with fixed values, and not
 * from the payload.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/Diagnostics/CrashReportStripper.hpp"
#include "core/Diagnostics/tests/CrashReportSamples.hpp"
#include "packages/formats/JSONValue.hpp"

namespace {

using marlowgate::JSONArray;
using marlowgate::JSONObject;
using marlowgate::JSONValue;
using tallowmere::CrashReport;
namespace Stripper = tallowmere::CrashReportStripper;

// Written in lower case on purpose: kept frames show the same id in upper case.
const char* const goodUUID = "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9";

// Expects a readable payload. An unreadable one fails the test here and gives an empty list, so
// the caller's size check fails too and does not index into nothing.
std::vector<CrashReport> strip(const std::string& payload, const std::string& build = "1204") {
  auto reports = Stripper::reports(payload, crashtest::context(build));
  EXPECT_TRUE(reports) << payload;
  return reports.value_or(std::vector<CrashReport>{});
}

// Passes each of the stripper's frame checks, so when a test changes one member and the frame
// disappears, that member is the cause.
JSONValue acceptableFrame(JSONArray subFrames = {}) {
  JSONObject frame{
      {"binaryName", "/usr/lib/libc.so.6"}, {"binaryUUID", goodUUID}, {"offsetIntoBinaryTextSegment", 100}};
  frame["subFrames"] = std::move(subFrames);  // moved, not copied: the depth test nests 300 of these
  return frame;
}

// Wraps the frames as one attributed thread, so results are found at threads[0].
JSONValue treeOf(JSONArray rootFrames) {
  return JSONObject{{"callStacks", JSONArray{JSONObject{{"threadAttributed", true},
                                                        {"callStackRootFrames", std::move(rootFrames)}}}}};
}

TEST(CrashReportStripper, OnlyJSONObjectsAreReadable) {
  // The first two are valid JSON but not objects, and they are refused just like broken text. An
  // empty object is readable and gives an empty list, which is a different answer from no value.
  for (const char* payload : {"[]", "null", "not json", "\"text\""})
    EXPECT_FALSE(Stripper::reports(payload, crashtest::context())) << payload;
  EXPECT_TRUE(strip("{}").empty());
}

TEST(CrashReportStripper, KeepsOnlyDiagnosticsOfTheRunningBuild) {
  const std::string payload = R"({"crashDiagnostics":[{"diagnosticMetaData":{"appBuildVersion":"1203",
      "appVersion":"9.9 secret","osVersion":"other"},"signal":11}]})";
  EXPECT_TRUE(strip(payload).empty());
  auto reports = strip(payload, "1203");
  ASSERT_EQ(reports.size(), 1u);
  // Versions come from the context only; the payload's own texts are dropped.
  EXPECT_EQ(reports[0].appVersion, "1.4.2");
  // The context's text is cleaned as well, which is why the slash of "GNU/Linux" is gone.
  EXPECT_EQ(reports[0].osVersion, "Debian GNULinux 12 (bookworm)");
  EXPECT_EQ(reports[0].build, 1203);
  EXPECT_EQ(reports[0].platform, "linux");
  EXPECT_EQ(reports[0].signal, 11);
  EXPECT_EQ(reports[0].reportID, crashtest::uuid("D0000000-0000-4000-8000-000000000004"));
}

TEST(CrashReportStripper, TopLevelMetadataServesEntriesWithoutTheirOwn) {
  // The first crash has no metadata and takes the build from the top level. The second names build
  // 1 itself, which wins over the top level and excludes it, and the bare 3 is skipped because it
  // is no object. The hang's 2500 ms become 2.5 seconds, and crashes come before hangs.
  auto reports = strip(R"({"diagnosticMetaData":{"appBuildVersion":"1204"},
      "crashDiagnostics":[{"signal":6},{"diagnosticMetaData":{"appBuildVersion":"1"},"signal":7},3],
      "hangDiagnostics":[{"hangDuration":"2500 ms"}]})");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].kind, CrashReport::Kind::crash);
  EXPECT_EQ(reports[0].signal, 6);
  EXPECT_EQ(reports[1].kind, CrashReport::Kind::hang);
  EXPECT_EQ(reports[1].hangSeconds, 2.5);
  EXPECT_TRUE(reports[1].stacks.empty());
}

TEST(CrashReportStripper, CodesAreWholeNumbersAndTheMetadataKeyWins) {
  struct Case {
    const char* name;
    const char* entry;  // members of the crash entry, beside metadata {"appBuildVersion":"1204" ...}
    const char* metadata;
    std::optional<std::int64_t> exceptionType;
    std::optional<std::int64_t> signal;
  };
  // 1e19 is whole but larger than the greatest signed 64-bit integer, about 9.22e18. A signal key
  // in the metadata hides the entry's own even when its value is unusable, so the text "11" gives
  // no signal although the entry has a good one.
  const Case cases[] = {
      {"a whole double", R"("exceptionType":1.0)", "", 1, std::nullopt},
      {"a text", R"("exceptionType":"1")", "", std::nullopt, std::nullopt},
      {"a fraction", R"("exceptionType":1.5)", "", std::nullopt, std::nullopt},
      {"a boolean", R"("exceptionType":true)", "", std::nullopt, std::nullopt},
      {"beyond 64 bits", R"("exceptionType":1e19)", "", std::nullopt, std::nullopt},
      {"the entry's signal", R"("signal":11)", "", std::nullopt, 11},
      {"metadata's unusable signal wins", R"("signal":11)", R"(,"signal":"11")", std::nullopt, std::nullopt},
      {"metadata's signal", R"("signal":11)", R"(,"signal":6)", std::nullopt, 6},
  };
  for (const auto& c : cases) {
    // The metadata text lands inside the metadata object right after the build, so it brings its
    // own leading comma. The last case becomes
    // {"crashDiagnostics":[{"diagnosticMetaData":{"appBuildVersion":"1204","signal":6},"signal":11}]}.
    auto reports = strip(std::string(R"({"crashDiagnostics":[{"diagnosticMetaData":{"appBuildVersion":"1204")") +
                         c.metadata + "}," + c.entry + "}]}");
    ASSERT_EQ(reports.size(), 1u) << c.name;
    EXPECT_EQ(reports[0].exceptionType, c.exceptionType) << c.name;
    EXPECT_EQ(reports[0].signal, c.signal) << c.name;
  }
}

TEST(CrashReportStripper, TerminationReasonKeepsOnlyItsFixedBeginning) {
  struct Case {
    JSONValue value;
    std::optional<std::string> kept;
  };
  // The text has to match from its first character, including upper and lower case, and is cut
  // where the pattern ends, so a path or words after the code never reach a report. Of the 18 hex
  // digits in the long code 16 are kept. After 0xZZ's prefix no hex digit follows, so only the
  // decimal 0 before the x counts.
  const Case cases[] = {
      {"Namespace SIGNAL, Code 0xb followed by words", "Namespace SIGNAL, Code 0xb"},
      {"Namespace SIGNAL, Code 11", "Namespace SIGNAL, Code 11"},
      {"Namespace SIGNAL, Code -6 /home/ada", "Namespace SIGNAL, Code -6"},
      {"Namespace Signal, Code 11", std::nullopt},
      {"Namespace SIGNAL, Code 0x0123456789abcdef01", "Namespace SIGNAL, Code 0x0123456789abcdef"},
      {"Namespace SIGNAL, Code 0xZZ", "Namespace SIGNAL, Code 0"},
      {"Namespace , Code 1", std::nullopt},
      {"namespace SIGNAL, Code 1", std::nullopt},
      {11, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Stripper::terminationReason(&c.value), c.kept) << *c.value.print(marlowgate::JSONStyle::compact);
  }
}

TEST(CrashReportStripper, HangLengthsReadAsNumbersOrTextsWithUnits) {
  struct Case {
    JSONValue value;
    std::optional<double> seconds;
  };
  // A text has to match as a whole, apart from spaces and tabs around it, and the unit's case does
  // not matter. Without a unit the number means seconds, as a plain JSON number does; 2 min gives
  // 2 * 60 = 120. Seven digits after the point and ten before it are refused, as are a point
  // without digits, an unknown unit and a negative number.
  const Case cases[] = {
      {"2500 ms", 2.5},
      {"2 min", 120.0},
      {" \t3 Seconds\t ", 3.0},
      {"1.5 sec", 1.5},
      {"3 hours", std::nullopt},
      {"2.0000001 s", std::nullopt},
      {"2.", std::nullopt},
      {"1234567890 s", std::nullopt},
      {"4", 4.0},
      {"4s", 4.0},
      {"-4 s", std::nullopt},
      {4, 4.0},
      {-4, std::nullopt},
      {"", std::nullopt},
      {true, std::nullopt},
      {2.25, 2.25},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Stripper::hangSeconds(&c.value), c.seconds) << *c.value.print(marlowgate::JSONStyle::compact);
}

TEST(CrashReportStripper, HangsShorterThanTwoSecondsOrUnreadableGiveNoReport) {
  // 1.5 seconds can be read but is too short, while the next three entries have no usable length.
  // Only the last one is left, and the others do not spoil the payload.
  auto reports = strip(R"({"diagnosticMetaData":{"appBuildVersion":"1204"},"hangDiagnostics":[
      {"hangDuration":"1.5 sec"},{"hangDuration":"3 hours"},{"hangDuration":-4},{},{"hangDuration":4}]})");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].hangSeconds, 4.0);
}

TEST(CrashReportStripper, FramesKeepPlainFileNamesAndReadableIdentities) {
  struct Case {
    const char* name;
    JSONObject frame;
    std::optional<std::string> keptName;
  };
  // Takes the frame by value, so good stays unchanged from one case to the next.
  auto with = [](JSONObject frame, const char* key, JSONValue value) {
    frame.insert_or_assign(key, std::move(value));
    return frame;
  };
  // The object belongs to a temporary value and has to be copied within this statement; a
  // reference to it would dangle.
  JSONObject good = *acceptableFrame().object();
  // A name with a space passes only if the context lists it among its own binaries, as it does
  // Tallowmere Helper. A path that ends in a slash has no file name left. An id without hyphens is
  // refused here, although a capture's module line may carry one, because it has become a
  // hyphenated UUID by the time it is in a report.
  const Case cases[] = {
      {"a path becomes its file name", good, "libc.so.6"},
      {"a foreign name with a space", with(good, "binaryName", "/home/ada/bin/Some Tool"), std::nullopt},
      {"an own name with a space", with(good, "binaryName", "/opt/Tallowmere Helper"), "Tallowmere Helper"},
      {"a folder", with(good, "binaryName", "/usr/lib/"), std::nullopt},
      {"a name of 65 bytes", with(good, "binaryName", std::string(65, 'a')), std::nullopt},
      {"a name with other bytes", with(good, "binaryName", "lib\xc3\xa9.so"), std::nullopt},
      {"no name",
       [&] {
         auto f = good;
         f.erase("binaryName");
         return f;
       }(),
       std::nullopt},
      {"an id that is no UUID", with(good, "binaryUUID", "0f1e2d3c4b5a49788695a4b3c2d1e0f9"), std::nullopt},
      {"a negative offset", with(good, "offsetIntoBinaryTextSegment", -1), std::nullopt},
      {"a fractional offset", with(good, "offsetIntoBinaryTextSegment", 1.5), std::nullopt},
  };
  for (const auto& c : cases) {
    JSONValue tree = treeOf({JSONValue(c.frame)});
    auto threads = Stripper::stacks(&tree, crashtest::context());
    ASSERT_EQ(threads.size(), 1u) << c.name;  // a thread whose frames all went is still kept
    if (!c.keptName) {
      EXPECT_TRUE(threads[0].frames.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(threads[0].frames.size(), 1u) << c.name;
    EXPECT_EQ(threads[0].frames[0].binaryName, *c.keptName) << c.name;
    EXPECT_EQ(threads[0].frames[0].binaryUUID, "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9") << c.name;
  }
}

TEST(CrashReportStripper, ADroppedFrameTakesItsNestedFramesAlong) {
  // The nested frame is acceptable by itself, so only its parent's name can remove it. It is not
  // moved up to the root, and the one root left is the second frame.
  JSONObject bad = *acceptableFrame({acceptableFrame()}).object();
  bad["binaryName"] = "Some Tool";
  JSONObject counted = *acceptableFrame().object();
  counted["address"] = 77;
  // A negative sample count costs only the count, while a negative offset costs the whole frame.
  counted["sampleCount"] = -2;
  JSONValue tree = treeOf({JSONValue(bad), JSONValue(counted)});
  auto threads = Stripper::stacks(&tree, crashtest::context());
  ASSERT_EQ(threads[0].frames.size(), 1u);
  EXPECT_TRUE(threads[0].attributed);
  EXPECT_EQ(threads[0].frames[0].address, 77);
  EXPECT_EQ(threads[0].frames[0].sampleCount, std::nullopt);
}

TEST(CrashReportStripper, LimitsBoundThreadsFramesAndDepth) {
  // 70 call stacks: 64 threads; "threadAttributed" 1 is not true.
  JSONArray callStacks(70, JSONValue(JSONObject{{"threadAttributed", 1}}));
  JSONValue many = JSONObject{{"callStacks", callStacks}};
  auto threads = Stripper::stacks(&many, crashtest::context());
  EXPECT_EQ(threads.size(), 64u);
  EXPECT_FALSE(threads[0].attributed);

  // 600 root frames: the first 512.
  JSONValue wide = treeOf(JSONArray(600, acceptableFrame()));
  EXPECT_EQ(Stripper::stacks(&wide, crashtest::context())[0].frames.size(), 512u);

  // A chain of 300 nested frames: 256 levels.
  JSONValue chain = acceptableFrame();
  // The loop starts at 1 because chain already holds one frame, so 299 wraps make 300 levels.
  for (int i = 1; i < 300; ++i) {
    JSONArray nested;
    // Moving into push_back hands over the chain built so far. A braced list would copy the whole
    // chain at each step.
    nested.push_back(std::move(chain));
    chain = acceptableFrame(std::move(nested));
  }
  JSONArray roots;
  roots.push_back(std::move(chain));
  JSONValue deep = treeOf(std::move(roots));
  int depth = 0;
  auto kept = Stripper::stacks(&deep, crashtest::context());
  // Points into kept, which has to stay alive while the loop follows the first frame of each level
  // down.
  const std::vector<CrashReport::Frame>* level = &kept[0].frames;
  while (!level->empty()) {
    ++depth;
    level = &level->front().subFrames;
  }
  EXPECT_EQ(depth, 256);

  // The budget is shared across levels: 10 roots of 60 nested frames each stop at 512 in all.
  JSONValue bushy = treeOf(JSONArray(10, acceptableFrame(JSONArray(60, acceptableFrame()))));
  auto bush = Stripper::stacks(&bushy, crashtest::context());
  std::size_t total = 0;
  for (const auto& root : bush[0].frames) total += 1 + root.subFrames.size();
  EXPECT_EQ(total, 512u);
  EXPECT_EQ(bush[0].frames.size(), 9u);
  // Frames are taken depth first, so eight roots with their 60 nested frames use 8 * 61 = 488. The
  // ninth root takes one more, which leaves 512 - 488 - 1 = 23 for its nested frames, and the
  // tenth root gets none.
  EXPECT_EQ(bush[0].frames.back().subFrames.size(), 512u - 8 * 61 - 1);
}

TEST(CrashReportStripper, VersionTextsAreCleaned) {
  struct Case {
    std::string text;
    std::string cleaned;
  };
  // Characters that are not allowed are removed without a replacement, so 1.2.3+456 closes up to
  // 1.2.3456, and both bytes of the accented letter go. If nothing is left, the text becomes
  // "unknown". The limit of 64 bytes cuts the end of a longer text.
  const Case cases[] = {
      {"1.2.3+456", "1.2.3456"},
      {"", "unknown"},
      {"+++", "unknown"},
      {"Debian GNU/Linux 12 (bookworm)", "Debian GNULinux 12 (bookworm)"},
      {"Ubuntu 24.04.1 LTS", "Ubuntu 24.04.1 LTS"},
      {std::string(70, '7'), std::string(64, '7')},
      {"caf\xc3\xa9 1.0", "caf 1.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Stripper::versionText(c.text), c.cleaned) << c.text;
}

TEST(CrashReportStripper, ContextFactsFillEveryReport) {
  // A leading plus sign is accepted and the build reads as 12.
  auto context = crashtest::context("+12");
  // Channel names are compared with their case, so "Beta" is not known and falls back to
  // "release", while "beta" below is kept.
  context.channel = "Beta";
  context.accountID = crashtest::uuid("C0000000-0000-4000-8000-000000000003");
  auto stall = Stripper::stallReport(2.5, context);
  ASSERT_TRUE(stall);
  EXPECT_EQ(stall->build, 12);
  EXPECT_EQ(stall->channel, "release");
  EXPECT_EQ(stall->accountID, context.accountID);
  EXPECT_EQ(stall->occurredAt, context.occurredAt);
  context.channel = "beta";
  // The whole text has to be a number; digits followed by a letter give 0 and not 12. A value
  // outside the signed 64-bit range gives 0 too, while the smallest value inside it is still read
  // exactly.
  context.build = "12a";
  stall = Stripper::stallReport(2.5, context);
  EXPECT_EQ(stall->channel, "beta");
  EXPECT_EQ(stall->build, 0);
  context.build = "-9223372036854775808";
  EXPECT_EQ(Stripper::stallReport(2.5, context)->build, std::numeric_limits<std::int64_t>::min());
  context.build = "9223372036854775808";
  EXPECT_EQ(Stripper::stallReport(2.5, context)->build, 0);
}

TEST(CrashReportStripper, StallsOfTwoSecondsOrMoreBecomeReportsToTheMillisecond) {
  struct Case {
    double seconds;
    std::optional<double> kept;
  };
  // The length is rounded to the nearest millisecond: 2.0004 goes down to 2.0 and 2.0006 up to
  // 2.001. Infinity is refused although it is more than two seconds, and so is a value that is not
  // a number.
  const Case cases[] = {
      {1.999, std::nullopt},
      {2.0004, 2.0},
      {2.0006, 2.001},
      {45.25, 45.25},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {std::nan(""), std::nullopt},
  };
  for (const auto& c : cases) {
    auto report = Stripper::stallReport(c.seconds, crashtest::context());
    ASSERT_EQ(report.has_value(), c.kept.has_value()) << c.seconds;
    if (!report) continue;
    EXPECT_EQ(report->kind, CrashReport::Kind::stall);
    EXPECT_EQ(report->hangSeconds, c.kept);
    EXPECT_TRUE(report->stacks.empty());
    EXPECT_FALSE(report->signal || report->exceptionType || report->terminationReason);
  }
}

}  // namespace
