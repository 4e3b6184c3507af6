/*
 * Gives a test its own directory, named after the process id, suite and test, so that parallel
 * test processes do not share files.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tallowmere::mediatest {

// A fresh folder for one test's files, removed afterwards.
class MediaFolder {
 public:
  MediaFolder() {
    // Null outside a running test, so create the folder inside one.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("tallowmere-media-") + std::to_string(::getpid()) + "-" + test->test_suite_name() +
                       "-" + test->name();
    // Parameterized test names contain slashes, which would otherwise nest directories.
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~MediaFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tallowmere::mediatest
