/*
 * Lets tests compare what was logged as plain text and gives each a folder of its own. keptLog
 * builds a log whose sink appends to a shared KeptLines, while the system log behind it discards
 * everything. The test keeps the same KeptLines and reads it after the code under test has run.
 */
#pragma once

// A log that keeps every line for the report tests, and a temporary data folder.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "packages/logging/Log.hpp"

namespace reportstest {

class QuietReportsSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

struct KeptLines {
  std::mutex lock;
  std::vector<marlowgate::LogLine> lines;

  std::vector<std::string> codes() {
    std::lock_guard guard(lock);
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(line.code);
    return out;
  }
  // The code and its values as one text: "report.sent attachments=3".
  std::vector<std::string> texts() {
    std::lock_guard guard(lock);
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(line.text());
    return out;
  }
};

inline std::shared_ptr<marlowgate::Log> keptLog(const std::shared_ptr<KeptLines>& kept) {
  return std::make_shared<marlowgate::Log>(
      marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; },
      [kept](const marlowgate::LogLine& line) {
        // The sink shares ownership of the list, so it stays valid as long as the log does, and
        // takes the lock that codes and texts take.
        std::lock_guard guard(kept->lock);
        kept->lines.push_back(line);
      },
      std::make_shared<QuietReportsSystemLog>());
}

struct TemporaryFolder {
  std::filesystem::path path;
  TemporaryFolder() {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/tallowmere-reports-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~TemporaryFolder() { std::filesystem::remove_all(path); }
};

}  // namespace reportstest
