/*
 * Checks what the log's error and event calls record when given this application's codes and
 * categories. Each test writes through a real Log whose lines are collected in a vector, then
 * compares level, category, code and rendered text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/SystemLog.hpp"

namespace {

using marlowgate::LogLevel;
using marlowgate::LogLine;
using marlowgate::LogValue;
using tallowmere::ErrorCode;
using tallowmere::LogCategories;
using tallowmere::LogEvent;

// Reports every level as disabled and discards writes, so the tests put nothing in the system log.
class SilentSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, LogLevel, std::string_view) override {}
};

// The callback holds this object's address, so an instance must stay where it was built. The lines
// are declared before the log, so they exist first and are destroyed last.
struct Recorded {
  std::vector<LogLine> lines;
  marlowgate::Log log{"app.tallowmere", nullptr, [] { return marlowgate::Timestamp{}; },
                      [this](const LogLine& line) { lines.push_back(line); }, std::make_shared<SilentSystemLog>()};
};

TEST(LogShortcuts, AFailureCodeIsRecordedAtLevelErrorUnderItsText) {
  Recorded recorded;
  recorded.log.error(LogCategories::storage, ErrorCode::storageKeptLogReset);
  recorded.log.error(LogCategories::cloudSync, ErrorCode::syncConflictKept, {{"count", LogValue::count(2)}});
  // Fatal, because the checks below index into the vector.
  ASSERT_EQ(recorded.lines.size(), 2u);
  EXPECT_EQ(recorded.lines[0].level, LogLevel::error);
  EXPECT_EQ(recorded.lines[0].category, "storage");
  EXPECT_EQ(recorded.lines[0].code, "storage.kept_log_reset");
  EXPECT_EQ(recorded.lines[0].text(), "storage.kept_log_reset");
  EXPECT_EQ(recorded.lines[1].category, "sync");
  // The fields follow the code as name=value after a space.
  EXPECT_EQ(recorded.lines[1].text(), "sync.conflict_kept count=2");
}

TEST(LogShortcuts, AnEventIsRecordedAtLevelInfoUnderItsText) {
  Recorded recorded;
  // The category's written text is "sync", not the constant's name.
  recorded.log.event(LogCategories::cloudSync, LogEvent::syncPasses);
  recorded.log.event(LogCategories::configuration, LogEvent::configApplied, {{"version", LogValue::count(4)}});
  ASSERT_EQ(recorded.lines.size(), 2u);
  EXPECT_EQ(recorded.lines[0].level, LogLevel::info);
  EXPECT_EQ(recorded.lines[0].category, "sync");
  EXPECT_EQ(recorded.lines[0].code, "sync.passes");
  EXPECT_EQ(recorded.lines[1].category, "config");
  EXPECT_EQ(recorded.lines[1].text(), "config.applied version=4");
}

}  // namespace
