/*
 * Tests how Log turns one call into a line and hands it to a system log, a kept log and an
 * observer. The recorder, the observer's vector and recentLines are read back and compared with
 * the lines expected. A counting clock makes the times predictable, so whole lines can be compared
 * for equality.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "packages/logging/KeptLog.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/tests/LogTestSupport.hpp"

namespace {

using logging_test::RecordingSystemLog;
using marlowgate::KeptLog;
using marlowgate::Log;
using marlowgate::LogLevel;
using marlowgate::LogLine;
using marlowgate::LogValue;
using marlowgate::Timestamp;

class LogTest : public logging_test::TempFolderTest {
 protected:
  // Each call opens another KeptLog on the same path, so a test calls it once and hands the result
  // to its Log.
  std::shared_ptr<KeptLog> keptLog() {
    return std::make_shared<KeptLog>(folder_ / "kept-log.jsonl",
                                     *base::UUID::fromText("11111111-2222-4333-8444-555555555555"));
  }
  Log::Clock clock() {
    // The first reading is 1'700'000'000'000 and each later one is a millisecond more, at an
    // offset of two hours. The function holds a pointer to the fixture, which outlives the Log
    // made in the test body.
    return [this] { return Timestamp{1'700'000'000'000 + ticks_++, 7200}; };
  }
  // Atomic because lines are recorded from several threads at once, and each may read the clock.
  std::atomic<std::int64_t> ticks_{0};
};

TEST_F(LogTest, EachLineGoesToTheSystemLogTheKeptLogAndTheObserver) {
  auto system = std::make_shared<RecordingSystemLog>();
  // Declared before the log, so it is destroyed after it; the observer writes to it by reference.
  std::vector<LogLine> observed;
  Log log(
      "app.tallowmere", keptLog(), clock(), [&](const LogLine& line) { observed.push_back(line); }, system);

  log.error("storage", "storage.newer_version", {{"kind", LogValue::token("kept_log")}});
  log.info("sync", "sync.passes");
  log.flush();

  // The times 000 and 001 hold only if the clock is read exactly once for each line, in call
  // order.
  const LogLine first({1'700'000'000'000, 7200}, "storage", LogLevel::error, "storage.newer_version",
                      {{"kind", LogValue::token("kept_log")}});
  const LogLine second({1'700'000'000'001, 7200}, "sync", LogLevel::info, "sync.passes", {});
  EXPECT_EQ(observed, (std::vector{first, second}));
  EXPECT_EQ(log.recentLines(10), (std::vector{first, second}));
  EXPECT_EQ(system->entries(),
            (std::vector<RecordingSystemLog::Entry>{
                {"app.tallowmere", "storage", LogLevel::error, "storage.newer_version kind=kept_log"},
                {"app.tallowmere", "sync", LogLevel::info, "sync.passes"}}));
}

TEST_F(LogTest, EachShortcutRecordsAtItsOwnLevel) {
  auto system = std::make_shared<RecordingSystemLog>();
  std::vector<LogLevel> levels;
  Log log(
      "app.tallowmere", nullptr, clock(), [&](const LogLine& line) { levels.push_back(line.level); }, system);
  log.debug("capture", "capture.microphone_level");
  log.info("capture", "capture.started");
  log.notice("capture", "capture.woke");
  log.error("capture", "capture.device_lost");
  // The fault level goes through record, with the level given explicitly.
  log.record(LogLevel::fault, "capture", "capture.source_error");
  EXPECT_EQ(levels, (std::vector{LogLevel::debug, LogLevel::info, LogLevel::notice, LogLevel::error, LogLevel::fault}));
}

TEST_F(LogTest, LevelsTheSystemLogDoesNotKeepStillReachTheKeptLogAndTheObserver) {
  // With debug disabled, the line must skip the recorder only: filtering belongs to the system log
  // and not to the other two receivers.
  auto system = std::make_shared<RecordingSystemLog>(std::set{LogLevel::error, LogLevel::fault});
  int observed = 0;
  Log log(
      "app.tallowmere", keptLog(), clock(), [&](const LogLine&) { ++observed; }, system);
  log.debug("capture", "capture.microphone_level", {{"level", LogValue::level(0.5)}});
  log.flush();
  EXPECT_TRUE(system->entries().empty());
  EXPECT_EQ(observed, 1);
  ASSERT_EQ(log.recentLines(10).size(), 1u);
  EXPECT_EQ(log.recentLines(10)[0].level, LogLevel::debug);
}

TEST_F(LogTest, WithoutAKeptLogFlushAndRecentLinesReturnAtOnce) {
  // Both the kept log and the observer are null here, so recording has to do without either.
  Log log("app.tallowmere", nullptr, clock(), nullptr, std::make_shared<RecordingSystemLog>());
  log.info("sync", "sync.passes");
  log.flush();
  EXPECT_TRUE(log.recentLines(10).empty());
}

TEST_F(LogTest, LinesRecordedFromManyThreadsAreAllKeptEachThreadInItsOrder) {
  Log log("app.tallowmere", keptLog(), clock(), nullptr, std::make_shared<RecordingSystemLog>());
  // 4 * 250 = 1000 lines stay below the kept log's limit of 2000, so nothing is trimmed and an
  // exact count can be expected.
  constexpr int threads = 4, perThread = 250;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < perThread; ++i)
        log.info("sync", "sync.passes", {{"thread", LogValue::count(t)}, {"i", LogValue::count(i)}});
    });
  for (auto& worker : workers) worker.join();
  // No flush is needed after the joins: recentLines has to include lines still queued.
  auto lines = log.recentLines(2000);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(threads * perThread));
  std::vector<std::int64_t> next(threads, 0);
  for (const auto& line : lines) {
    auto t = *line.values.at("thread").integer();
    // Threads may interleave freely, so order is checked per thread: next[t] is the i expected
    // from thread t and moves on by one with each of its lines.
    EXPECT_EQ(*line.values.at("i").integer(), next[t]++);
  }
}

}  // namespace
