/*
 * Checks which log lines NotificationLog writes when a permission question is answered and when a
 * notification is posted. A test passes in the log of a Lines, whose observer stores every line it
 * is handed, then compares the stored lines as flat text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Environment/NotificationLog.hpp"
#include "packages/logging/Log.hpp"

namespace {

using tallowmere::NotificationLog;

// A system log that keeps nothing; the lines are read from the observer.
class SilentSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

struct Lines {
  std::vector<marlowgate::LogLine> seen;
  // The observer captures this, so a Lines has to stay where it was built. The vector is declared
  // first and therefore exists before the log can report to it.
  marlowgate::Log log{"app.tallowmere", nullptr, [] { return marlowgate::Timestamp{}; },
                      [this](const marlowgate::LogLine& line) { seen.push_back(line); },
                      std::make_shared<SilentSystemLog>()};

  // Flattens a line to category, code and key=value pairs, so a status of -22 ends the text with "
  // status=-22". Only boolean and integer values are spelled out; a value of another kind adds
  // nothing and would go unnoticed in a comparison.
  std::vector<std::string> codes() const {
    std::vector<std::string> result;
    for (const auto& line : seen) {
      auto text = line.category + " " + line.code;
      for (const auto& [key, value] : line.values) {
        if (auto* flag = value.boolean()) text += " " + key + "=" + (*flag ? "true" : "false");
        if (auto* number = value.integer()) text += " " + key + "=" + std::to_string(*number);
      }
      result.push_back(text);
    }
    return result;
  }
};

TEST(NotificationLog, PermissionAnswersAndFailures) {
  struct Case {
    bool granted;
    std::optional<std::int32_t> error;
    std::vector<std::string> lines;
  };
  // An error gives two lines, the failure with its status first and the answer after it; without
  // an error the answer stands alone.
  for (const auto& c : {
           Case{false, std::nullopt, {"notifications notifications.permission_answered granted=false"}},
           Case{true, std::nullopt, {"notifications notifications.permission_answered granted=true"}},
           Case{false,
                1,
                {"notifications notifications.permission_failed status=1",
                 "notifications notifications.permission_answered granted=false"}},
       }) {
    Lines lines;
    NotificationLog::permissionAnswered(c.granted, c.error, lines.log);
    EXPECT_EQ(lines.codes(), c.lines);
  }
}

TEST(NotificationLog, OnlyAFailedPostingIsLogged) {
  Lines lines;
  NotificationLog::shown(std::nullopt, lines.log);
  EXPECT_TRUE(lines.seen.empty());
  NotificationLog::shown(-22, lines.log);
  EXPECT_EQ(lines.codes(), std::vector<std::string>{"notifications notifications.show_failed status=-22"});
}

}  // namespace
