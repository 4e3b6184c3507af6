/*
 * Tests a log file that stays bounded by cutting itself back to its newest lines. A typical test
 * puts numbered lines on disk, opens a KeptLog on the same path, appends more, calls flush and
 * reads the file back as numbers, so a lost, repeated or misplaced line shows as a wrong number.
 * Appended lines may reach the file after append returns, so flush or the destructor has to come
 * before the file is inspected. Other tests open files that cannot be continued, such as a newer
 * version, another kind or broken content.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "packages/formats/FormatEnvelope.hpp"
#include "packages/formats/JSONLinesFile.hpp"
#include "packages/logging/KeptLog.hpp"
#include "packages/logging/tests/LogTestSupport.hpp"

namespace {

using marlowgate::FormatFailure;
using marlowgate::KeptLog;
using marlowgate::LogLevel;
using marlowgate::LogLine;
using marlowgate::LogValue;
using State = KeptLog::Opening::State;

const base::UUID keptUser = *base::UUID::fromText("11111111-2222-4333-8444-555555555555");

// Line n of a run: its number is its only value, so order and identity can be checked.
LogLine numbered(std::int64_t n) {
  // The time rises with n as well, one millisecond a line: numbered(5) is stamped
  // 1'700'000'000'005.
  return LogLine({1'700'000'000'000 + n, 0}, "storage", LogLevel::info, "storage.scanned", {{"n", LogValue::count(n)}});
}

// Only for lines that carry an integer n, as those from numbered do: the result is dereferenced
// unchecked.
std::int64_t numberOf(const LogLine& line) { return *line.values.at("n").integer(); }

class KeptLogFile : public logging_test::TempFolderTest {
 protected:
  std::filesystem::path path() const { return folder_ / "kept-log.jsonl"; }

  // The defaults are what KeptLog accepts as its own file; version 2 makes the opening report a
  // newer version instead.
  void writeLines(std::int64_t count, std::int64_t version = 1, const char* kind = "kept-log") {
    std::vector<LogLine> lines;
    for (std::int64_t n = 1; n <= count; ++n) lines.push_back(numbered(n));
    marlowgate::JSONLinesKind<LogLine> fileKind{kind, version, {}};
    // A fatal assertion returns from this helper only, so the calling test would still run on.
    ASSERT_TRUE(marlowgate::JSONLinesFile::replace(lines, path(), fileKind, keptUser));
  }

  // The file's envelope and the numbers of its readable lines.
  std::pair<marlowgate::FormatEnvelope, std::vector<std::int64_t>> contents() {
    auto lines = fileLines(path());
    EXPECT_FALSE(lines.empty());
    // ASSERT macros need a void function, so this one reports with EXPECT and carries on with an
    // empty text when the file has no lines.
    auto envelope = marlowgate::FormatEnvelope::read(lines.empty() ? "" : lines[0]);
    EXPECT_TRUE(envelope);
    std::vector<std::int64_t> numbers;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      auto line = marlowgate::decodeJSON<LogLine>(lines[i]);
      EXPECT_TRUE(line) << lines[i];
      if (line) numbers.push_back(numberOf(*line));
    }
    return {envelope.value_or(marlowgate::FormatEnvelope{}), numbers};
  }

  // Both ends are included, so range(502, 2501) holds 2000 numbers; from greater than to gives an
  // empty list.
  static std::vector<std::int64_t> range(std::int64_t from, std::int64_t to) {
    std::vector<std::int64_t> numbers;
    for (std::int64_t n = from; n <= to; ++n) numbers.push_back(n);
    return numbers;
  }
};

TEST_F(KeptLogFile, AMissingFileIsCreatedByTheFirstLineWithItsEnvelope) {
  KeptLog kept(path(), keptUser);
  EXPECT_EQ(kept.opening(), (KeptLog::Opening{State::created, std::nullopt}));
  EXPECT_TRUE(kept.isWritingToDisk());
  // The flush gives a queued write its chance to happen; without it the missing file would prove
  // little.
  kept.flush();
  EXPECT_FALSE(std::filesystem::exists(path())) << "nothing is written before a line";

  kept.append(numbered(1));
  kept.flush();
  auto [envelope, numbers] = contents();
  EXPECT_EQ(envelope.kind, "kept-log");
  EXPECT_EQ(envelope.formatVersion, 1);
  EXPECT_EQ(envelope.userID, keptUser);
  EXPECT_EQ(numbers, range(1, 1));
}

TEST_F(KeptLogFile, PassingTheBoundTrimsToTheNewest2000IncludingTheLineJustAppended) {
  // One short of the bound, so the first append lands exactly on 2500 and the second passes it.
  writeLines(2499);
  KeptLog kept(path(), keptUser);
  ASSERT_EQ(kept.opening().state, State::found);

  kept.append(numbered(2500));
  kept.flush();
  EXPECT_EQ(contents().second, range(1, 2500)) << "2500 lines are within the bound";

  kept.append(numbered(2501));
  kept.flush();
  EXPECT_EQ(contents().second, range(502, 2501));

  // The next trim comes only after another 501 lines.
  for (std::int64_t n = 2502; n <= 3001; ++n) kept.append(numbered(n));
  kept.flush();
  EXPECT_EQ(contents().second, range(502, 3001));
  kept.append(numbered(3002));
  kept.flush();
  EXPECT_EQ(contents().second, range(1003, 3002));
}

TEST_F(KeptLogFile, ABurstOfLinesIsKeptInOrderWithinTheBound) {
  writeLines(1800);
  KeptLog kept(path(), keptUser);
  // Far more than one trim's worth, appended faster than the file is written.
  for (std::int64_t n = 1801; n <= 7000; ++n) kept.append(numbered(n));
  kept.flush();
  const auto numbers = contents().second;
  // The size after a burst is left open between the trimmed length and the bound. The expected
  // start follows from it: 2000 lines begin at 5001, 2500 lines at 4501.
  ASSERT_GE(numbers.size(), 2000u);
  ASSERT_LE(numbers.size(), 2500u);
  EXPECT_EQ(numbers, range(7001 - std::int64_t(numbers.size()), 7000)) << "the newest lines, each once, in order";
  std::vector<std::int64_t> recent;
  // Unlike the file's length, this answer is exact: the newest 2000 of 7000 lines start at 5001.
  for (const auto& line : kept.recent(2000)) recent.push_back(numberOf(line));
  EXPECT_EQ(recent, range(5001, 7000));

  kept.append(numbered(7001));
  kept.flush();
  EXPECT_EQ(contents().second.back(), 7001);
}

TEST_F(KeptLogFile, AnOverlongFileFoundAtOpeningIsTrimmedByTheNextLine) {
  writeLines(3000);
  KeptLog kept(path(), keptUser);
  ASSERT_EQ(kept.opening().state, State::found);
  // The file is already 500 lines past the bound, and this line makes 3001, so the newest 2000
  // start at 1002.
  kept.append(numbered(3001));
  kept.flush();
  EXPECT_EQ(contents().second, range(1002, 3001));
}

TEST_F(KeptLogFile, UnreadableLinesAreNotCountedAndAreDroppedAtTheTrim) {
  writeLines(2500);
  {
    // The first added line is not valid JSON; the second is, but lacks the other members of a log
    // line. Counted, they would make 2502 lines before the append. contents() also fails on a line
    // it cannot decode, so it proves both are gone after the trim.
    std::ofstream garbage(path(), std::ios::app);
    garbage << "{\n"
            << R"({"code":"x"})"
            << "\n";
  }
  KeptLog kept(path(), keptUser);
  ASSERT_EQ(kept.opening().state, State::found);
  kept.append(numbered(2501));  // the 2501st readable line
  kept.flush();
  EXPECT_EQ(contents().second, range(502, 2501));
}

TEST_F(KeptLogFile, ANewerFileIsNeverTouchedAndLinesStayInMemoryUpTo2000) {
  writeLines(3, 2);
  // Read before the KeptLog exists, so a change made by merely opening the file would show too.
  const auto before = base::files::readFile(path());
  KeptLog kept(path(), keptUser);
  EXPECT_EQ(kept.opening(), (KeptLog::Opening{State::newerVersion, std::nullopt}));
  EXPECT_FALSE(kept.isWritingToDisk());

  for (std::int64_t n = 1; n <= 2100; ++n) kept.append(numbered(n));
  auto recent = kept.recent(5000);
  // The request for 5000 is capped at the 2000 lines held in memory: of 2100 appended, the first
  // 100 are gone and 101 is the oldest.
  ASSERT_EQ(recent.size(), 2000u);
  EXPECT_EQ(numberOf(recent.front()), 101);
  EXPECT_EQ(numberOf(recent.back()), 2100);
  EXPECT_EQ(base::files::readFile(path()), before);
}

struct BrokenFileCase {
  const char* name;
  std::string content;
  FormatFailure reason;
};

TEST_F(KeptLogFile, AnUnreadableFileIsStartedAfreshAndSaysWhy) {
  const BrokenFileCase cases[] = {
      {"first line is a line, not an envelope",
       R"({"category":"sync","code":"sync.passes","level":"info","time":"2023-11-14T23:13:20.123+01:00","values":{}})"
       "\n",
       FormatFailure::noEnvelope},
      {"not JSON", "kept log\n", FormatFailure::notJSON},
      {"empty", "", FormatFailure::noEnvelope},
      {"another kind",
       R"({"formatVersion":1,"kind":"event-queue","userID":"11111111-2222-4333-8444-555555555555"})"
       "\n",
       FormatFailure::wrongType},
  };
  // The cases share one path. Each KeptLog ends with its round, and its destructor writes what is
  // queued, so no late line lands in the next case's file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(base::files::writeAtomically(path(), std::string_view(c.content)));
    KeptLog kept(path(), keptUser);
    EXPECT_EQ(kept.opening(), (KeptLog::Opening{State::startedAfresh, c.reason}));
    // Read without an append or flush: a file started afresh has its envelope as soon as it is
    // opened, while a missing file waits for its first line.
    auto [envelope, numbers] = contents();
    EXPECT_EQ(envelope.kind, "kept-log");
    EXPECT_EQ(envelope.userID, keptUser);
    EXPECT_TRUE(numbers.empty());
    kept.append(numbered(1));
    EXPECT_EQ(kept.recent(10).size(), 1u);
  }
}

// A file that is there but cannot be read is not a new log: the opening must say it was reset.
TEST_F(KeptLogFile, AFileThatExistsButCannotBeReadIsNotTakenForANewOne) {
  std::filesystem::create_directory(path());  // reading fails even for a privileged user
  KeptLog kept(path(), keptUser);
  EXPECT_EQ(kept.opening(), (KeptLog::Opening{State::startedAfresh, FormatFailure::notFound}));
  kept.append(numbered(1));
  EXPECT_TRUE(kept.recent(10).empty());  // and the line is not claimed to be kept
}

TEST_F(KeptLogFile, RecentGivesTheNewestLinesOldestFirst) {
  KeptLog kept(path(), keptUser);
  for (std::int64_t n = 1; n <= 5; ++n) kept.append(numbered(n));
  // There is no flush before these calls, so recent has to include lines that were only just
  // appended. A count of zero or less gives nothing, and one beyond the five lines gives them all.
  const std::pair<int, std::vector<std::int64_t>> cases[] = {
      {-1, {}}, {0, {}}, {3, {3, 4, 5}}, {5, {1, 2, 3, 4, 5}}, {10, {1, 2, 3, 4, 5}},
  };
  for (const auto& [count, expected] : cases) {
    SCOPED_TRACE(count);
    std::vector<std::int64_t> numbers;
    for (const auto& line : kept.recent(count)) numbers.push_back(numberOf(line));
    EXPECT_EQ(numbers, expected);
  }
}

TEST_F(KeptLogFile, RecentOfAFileThatCannotBeReadIsEmpty) {
  KeptLog kept(path(), keptUser);
  kept.append(numbered(1));
  // The line must be on disk before the file is removed, or its write could come after the
  // removal. The empty result then shows that recent relies on the file while the log is writing
  // to disk.
  kept.flush();
  std::filesystem::remove(path());
  EXPECT_TRUE(kept.recent(10).empty());
}

TEST_F(KeptLogFile, ALineThatCannotBeWrittenIsMissingFromTheFileOnly) {
  KeptLog kept(path(), keptUser);
  kept.append(numbered(1));
  kept.append(LogLine({0, 0}, "capture", LogLevel::info, "capture.finished",
                      {{"length", LogValue::seconds(std::numeric_limits<double>::quiet_NaN())}}));
  kept.append(numbered(2));
  kept.flush();
  EXPECT_EQ(contents().second, range(1, 2));
}

TEST_F(KeptLogFile, QueuedLinesAreWrittenBeforeTheKeptLogGoesAway) {
  {
    // The inner scope runs the destructor before the file is read; with no flush here, it alone
    // has to see the 50 lines written.
    KeptLog kept(path(), keptUser);
    for (std::int64_t n = 1; n <= 50; ++n) kept.append(numbered(n));
  }
  EXPECT_EQ(contents().second, range(1, 50));
}

}  // namespace
