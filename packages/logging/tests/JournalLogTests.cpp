/*
 * Writes through makeJournalLog() and captures standard error to see where the lines went: with no
 * socket at the path they must appear there, and with a journal socket nothing may. What reaches
 * the journal is not read back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "packages/logging/SystemLog.hpp"

namespace {

using marlowgate::LogLevel;

// Where the machine runs no journal (containers, build machines), lines must still be seen.
TEST(JournalLog, WithoutAJournalSocketWritesLinesToStandardErrorButNotDebugLines) {
  auto log = marlowgate::makeJournalLog("/nonexistent/journal/socket");
  for (LogLevel level : marlowgate::allLogLevels) EXPECT_TRUE(log->isEnabled(level));

  ::testing::internal::CaptureStderr();
  log->write("app.tallowmere", "storage", LogLevel::error, "storage.kept_log_reset");
  // Absent from the expected text although isEnabled() is true for debug, so the fallback drops
  // the line in write() itself.
  log->write("app.tallowmere", "capture", LogLevel::debug, "capture.microphone_level level=0.3");
  log->write("app.tallowmere", "sync", LogLevel::notice, "sync.passes count=2");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "app.tallowmere storage error: storage.kept_log_reset\n"
            "app.tallowmere sync notice: sync.passes count=2\n");
}

TEST(JournalLog, WithAJournalSocketSendsToTheJournalNotStandardError) {
  // The result depends on the machine, so without a journal the test is skipped, not failed.
  if (!std::filesystem::exists("/run/systemd/journal/socket")) GTEST_SKIP() << "no journal on this machine";
  auto log = marlowgate::makeJournalLog();
  ::testing::internal::CaptureStderr();
  log->write("app.tallowmere", "storage", LogLevel::error, "storage.kept_log_reset");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
