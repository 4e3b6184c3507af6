/*
 * Shared helpers for the logging tests: a system log that records calls in memory, and a fixture
 * that gives each test its own folder and can split a file into lines. The recorder may be written
 * to from several threads, so its entries are guarded by a mutex.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/Files.hpp"
#include "packages/logging/SystemLog.hpp"

namespace logging_test {

// A system log that remembers what it was given and keeps only the levels it is told to.
class RecordingSystemLog final : public marlowgate::SystemLog {
 public:
  struct Entry {
    std::string subsystem, category;
    marlowgate::LogLevel level;
    std::string text;
    bool operator==(const Entry&) const = default;
  };

  explicit RecordingSystemLog(std::set<marlowgate::LogLevel> enabled = {marlowgate::allLogLevels.begin(),
                                                                        marlowgate::allLogLevels.end()})
      : enabled_(std::move(enabled)) {}

  // Needs no lock, because the set is const after construction.
  bool isEnabled(marlowgate::LogLevel level) const override { return enabled_.contains(level); }
  // Does not check the level itself, so an entry at a disabled level shows that the caller did not
  // ask isEnabled.
  void write(std::string_view subsystem, std::string_view category, marlowgate::LogLevel level,
             std::string_view text) override {
    std::lock_guard lock(mutex_);
    entries_.push_back({std::string(subsystem), std::string(category), level, std::string(text)});
  }
  // Returns a copy made under the lock, so the caller can go through it while other threads write.
  std::vector<Entry> entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  const std::set<marlowgate::LogLevel> enabled_;
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

// A fresh folder per test, removed afterwards.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tallowmere-logging-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  // Runs after the test body, when a KeptLog local to that body has been destroyed and has
  // finished writing.
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The file's lines, without the final newline's empty piece.
  static std::vector<std::string> fileLines(const std::filesystem::path& path) {
    auto text = base::files::readText(path);
    std::vector<std::string> lines;
    // A file that cannot be read gives the same empty list as an empty file.
    if (!text) return lines;
    std::size_t start = 0;
    while (start < text->size()) {
      auto end = text->find('\n', start);
      // A last line without a newline still counts. An empty line in the middle is kept: "a\n\nb"
      // gives "a", "" and "b".
      if (end == std::string::npos) end = text->size();
      lines.push_back(text->substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }

  std::filesystem::path folder_;
};

}  // namespace logging_test
