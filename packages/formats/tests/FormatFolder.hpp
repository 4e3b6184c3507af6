/*
 * Gives file tests a temporary folder of their own, created before and deleted after each test,
 * with helpers to write and inspect files there.
 */
#pragma once

// A scratch folder per test, and the fixture files that are copied into it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "base/Files.hpp"
#include "testsupport/SourceFolder.hpp"

namespace formattest {

using Path = std::filesystem::path;

// A fixture that cannot be read fails the test but still returns an empty text, so the test runs
// on.
inline std::string fixture(const std::string& name) {
  auto text = base::files::readText(tallowmere::testsupport::sourceFolder() / "packages/formats/tests/fixtures" / name);
  EXPECT_TRUE(text) << name;
  return text.value_or("");
}

class FormatFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // A local array, not a literal, because `mkdtemp` replaces the X's in place.
    char pattern[] = "/tmp/marlowgate-formats-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  Path put(const std::string& name, const std::string& content) {
    auto path = folder_ / name;
    EXPECT_TRUE(base::files::writeAtomically(path, std::string_view(content)));
    return path;
  }
  std::string contents(const std::string& name) const {
    // The marker keeps a missing file apart from an empty one in comparisons.
    return base::files::readText(folder_ / name).value_or("<none>");
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(folder_ / name); }

  Path folder_;
};

}  // namespace formattest
