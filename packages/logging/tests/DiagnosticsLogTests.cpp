/*
 * Builds DiagnosticsLog sections from a Log and checks which lines and values they keep, how many
 * lines they count as left out, and the JSON they give. Tests that need earlier lines write the
 * kept file first and then open a Log over it; others use a Log without a kept log, whose section
 * has no lines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "packages/formats/JSONLinesFile.hpp"
#include "packages/logging/DiagnosticsLayout.hpp"
#include "packages/logging/DiagnosticsLog.hpp"
#include "packages/logging/KeptLog.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/tests/LogTestSupport.hpp"

namespace {

using marlowgate::DiagnosticsLog;
using marlowgate::JSONArray;
using marlowgate::JSONObject;
using marlowgate::JSONValue;
using marlowgate::LogLevel;
using marlowgate::LogLine;

const base::UUID user = *base::UUID::fromText("11111111-2222-4333-8444-555555555555");

class DiagnosticsLogTest : public logging_test::TempFolderTest {
 protected:
  std::filesystem::path path() const { return folder_ / "kept-log.jsonl"; }
  // Call this before logOverFile(), so that the lines are in place when the log opens. A failed
  // ASSERT leaves only this helper, not the test that called it.
  void writeFile(const std::vector<LogLine>& lines) {
    ASSERT_TRUE(
        marlowgate::JSONLinesFile::replace(lines, path(), marlowgate::JSONLinesKind<LogLine>{"kept-log", 1, {}}, user));
  }
  std::unique_ptr<marlowgate::Log> logOverFile() {
    // A subsystem made here, so that make_unique only forwards a finished FixedText.
    return std::make_unique<marlowgate::Log>(
        marlowgate::FixedText("app.tallowmere"), std::make_shared<marlowgate::KeptLog>(path(), user),
        [] { return marlowgate::Timestamp{}; }, nullptr, std::make_shared<logging_test::RecordingSystemLog>());
  }
};

LogLine lineOf(const char* category, const char* code, JSONObject values = {}) {
  LogLine line;
  // Milliseconds since 1970 and the offset from UTC in seconds: 22:13:20.123 UTC, written as
  // 23:13:20.123+01:00.
  line.time = {1'700'000'000'123, 3600};
  line.category = category;
  line.level = LogLevel::notice;
  line.code = code;
  line.values = std::move(values);
  return line;
}

TEST_F(DiagnosticsLogTest, WithoutAKeptLogThereAreNoLinesAndTheStateIsTheCallers) {
  marlowgate::Log log(
      "app.tallowmere", nullptr, [] { return marlowgate::Timestamp{}; }, nullptr,
      std::make_shared<logging_test::RecordingSystemLog>());
  log.info("sync", "sync.passes");
  // The flag alone decides the state. The line logged above was not kept anywhere, and it does not
  // count as left out either.
  for (bool kept : {true, false}) {
    DiagnosticsLog section(log, kept);
    EXPECT_EQ(section.state.text(), kept ? "kept" : "this_run_only");
    EXPECT_TRUE(section.lines.empty());
    EXPECT_EQ(section.linesLeftOut, 0);
  }
}

TEST_F(DiagnosticsLogTest, LinesWithAForeignCategoryOrCodeAreLeftOutAndCountedRefusedValuesOnlyDropThemselves) {
  writeFile({
      lineOf("storage", "storage.scanned", {{"count", JSONValue(4)}}),
      lineOf("Storage", "storage.scanned"),
      lineOf("storage", "Ann's recording"),
      lineOf("storage", "storage.saved", {{"path", JSONValue("/home/ann/x")}, {"kind", JSONValue("kept_log")}}),
      lineOf("", "storage.scanned"),
  });
  auto log = logOverFile();
  DiagnosticsLog section(*log, true);
  // The category "Storage" has a capital, the code "Ann's recording" has spaces and the last
  // category is empty, so those three lines go. The line with the path stays and loses only that
  // value.
  EXPECT_EQ(section.linesLeftOut, 3);
  ASSERT_EQ(section.lines.size(), 2u);
  EXPECT_EQ(section.lines[0].code.text(), "storage.scanned");
  EXPECT_EQ(section.lines[0].level.text(), "notice");
  EXPECT_EQ(section.lines[0].values.values, (JSONObject{{"count", JSONValue(4)}}));
  EXPECT_EQ(section.lines[1].code.text(), "storage.saved");
  EXPECT_EQ(section.lines[1].values.values, (JSONObject{{"kind", JSONValue("kept_log")}}));
  EXPECT_EQ(section.lines[1].time, (marlowgate::Timestamp{1'700'000'000'123, 3600}));

  auto json = section.json();
  EXPECT_EQ(*json.member("lines")->array()->at(0).member("time"), JSONValue("2023-11-14T23:13:20.123+01:00"));
  EXPECT_EQ(*json.member("linesLeftOut"), JSONValue(3));
  EXPECT_EQ(*json.member("state"), JSONValue("kept"));
}

TEST_F(DiagnosticsLogTest, TakesAtMostTheNewest2000Lines) {
  std::vector<LogLine> lines;
  for (int n = 1; n <= 2500; ++n) lines.push_back(lineOf("sync", "sync.passes", {{"n", JSONValue(n)}}));
  writeFile(lines);
  auto log = logOverFile();
  DiagnosticsLog section(*log, true);
  ASSERT_EQ(section.lines.size(), 2000u);
  // Of 2500 lines the newest 2000 stay, so 1 to 500 go and the section runs from 501 to 2500,
  // oldest first.
  EXPECT_EQ(section.lines.front().values.values.at("n"), JSONValue(501));
  EXPECT_EQ(section.lines.back().values.values.at("n"), JSONValue(2500));
}

// A kept log left to a newer version keeps this run's lines in memory, where a line may hold a
// value the file could never have taken (a length that is not a number).
TEST_F(DiagnosticsLogTest, AValueWithoutAJSONFormDropsOnlyItselfAndTheSectionIsStillWritten) {
  {
    // The enclosing block closes the stream, and so flushes it, before the log opens the file.
    // Version 2 is above the 1 that writeFile() uses, while kind and user match, so only the
    // version sets this file apart.
    std::ofstream newer(path());
    newer << R"({"formatVersion":2,"kind":"kept-log","userID":"11111111-2222-4333-8444-555555555555"})"
          << "\n";
  }
  auto log = logOverFile();
  // If the log wrote to disk, the lines below would not test the case held in memory, so the test
  // stops here.
  ASSERT_FALSE(log->keptLog()->isWritingToDisk());
  using marlowgate::LogValue;
  log->info("storage", "storage.scanned", {{"count", LogValue::count(2)}});
  log->info("engine", "engine.part_sent",
            {{"seconds", LogValue::seconds(std::numeric_limits<double>::quiet_NaN())}, {"part", LogValue::count(7)}});
  log->info("engine", "engine.completed", {{"seconds", LogValue::seconds(std::numeric_limits<double>::infinity())}});

  DiagnosticsLog section(*log, false);
  ASSERT_EQ(section.lines.size(), 3u);
  // Dropped values are not counted here, only whole lines. The line whose sole value was infinite
  // remains, with no values.
  EXPECT_EQ(section.linesLeftOut, 0);
  EXPECT_EQ(section.lines[1].values.values, (JSONObject{{"part", JSONValue(7)}}));
  EXPECT_TRUE(section.lines[2].values.isEmpty());

  auto text = marlowgate::DiagnosticsLayout::text({}, {marlowgate::diagnosticsItem("log", section)});
  auto read = JSONValue::parse(text);
  ASSERT_TRUE(read) << text;
  // A section that cannot be encoded reads null, so asking for an object, and not only for valid
  // JSON, shows that the bad values were gone before encoding.
  ASSERT_TRUE(read->member("log")->object()) << text;
  EXPECT_EQ(read->member("log")->member("lines")->array()->size(), 3u);
}

// A file with one opening member and a log section without lines, byte for byte.
TEST(DiagnosticsLayout, ALogSectionSitsOneLevelInWithItsKeysSorted) {
  marlowgate::Log log(
      "app.tallowmere", nullptr, [] { return marlowgate::Timestamp{}; }, nullptr,
      std::make_shared<logging_test::RecordingSystemLog>());
  const std::string text = marlowgate::DiagnosticsLayout::text({{"formatVersion", JSONValue(33)}},
                                                               {{"log", DiagnosticsLog(log, false).json()}});
  // Top-level names are followed by " : " and nested ones by ": ". "lines" sorts before
  // "linesLeftOut" because it is its prefix.
  EXPECT_EQ(text,
            "{\n"
            "  \"formatVersion\" : 33,\n"
            "  \"log\" : {\n"
            "    \"lines\": [],\n"
            "    \"linesLeftOut\": 0,\n"
            "    \"state\": \"this_run_only\"\n"
            "  }\n"
            "}\n");
}

}  // namespace
