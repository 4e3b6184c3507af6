/*
 * Gives playback tests a folder of their own and writes real track files into it through
 * CAFWriter, with samples computed from a function of time such as sine() or level().
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "core/Capture/CAFWriter.hpp"

namespace tallowmere::playbacktest {

namespace fs = std::filesystem;

// A fresh folder for one test's track files, removed afterwards.
class TrackFolder {
 public:
  TrackFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The name joins the process id, suite and test, so processes running at once stay apart. It
    // needs a running test, and a second TrackFolder in the same test would get the same path and
    // clear the first one's files.
    path_ = fs::temp_directory_path() /
            ("tallowmere-playback-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TrackFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

  // A mono 16-bit track of `seconds` at `rate` whose sample at time t is `wave(t)`.
  fs::path track(const std::string& name, double rate, double seconds,
                 const std::function<double(double)>& wave) const {
    const auto url = path_ / name;
    auto writer = CAFWriter::create(url, rate);
    EXPECT_TRUE(writer.has_value());
    const auto frames = std::int64_t(std::llround(seconds * rate));
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
    // Clamping comes before scaling so that a loud wave cannot overflow 16 bits. A level of 0.25
    // becomes 8191.75, stored as 8192.
    for (std::int64_t k = 0; k < frames; ++k)
      samples[std::size_t(k)] = std::int16_t(std::lround(std::clamp(wave(double(k) / rate), -1.0, 1.0) * 32767));
    EXPECT_TRUE((*writer)->append(samples).has_value());
    EXPECT_TRUE((*writer)->finish().has_value());
    return url;
  }

 private:
  fs::path path_;
};

inline std::function<double(double)> sine(double hertz, double amplitude) {
  return [=](double t) { return amplitude * std::sin(2 * std::numbers::pi * hertz * t); };
}
inline std::function<double(double)> level(double value) {
  return [=](double) { return value; };
}

}  // namespace tallowmere::playbacktest
