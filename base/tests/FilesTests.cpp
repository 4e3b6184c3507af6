#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include "base/Files.hpp"

namespace {

namespace files = base::files;
using files::Path;

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-files-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  Path folder_;
};

TEST_F(Files, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporaryFiles) {
  auto path = folder_ / "details.json";
  ASSERT_TRUE(files::writeAtomically(path, std::string_view("first version, longer than the second")));
  ASSERT_TRUE(files::writeAtomically(path, std::string_view("second")));
  EXPECT_EQ(files::readText(path), "second");
  EXPECT_EQ(files::listFolder(folder_), std::vector<std::string>{"details.json"});
}

TEST_F(Files, AFailedWriteLeavesTheOldFileWhole) {
  auto path = folder_ / "details.json";
  ASSERT_TRUE(files::writeAtomically(path, std::string_view("the old content")));

  // Make the write itself fail part-way: the process may not grow any file past 4 KiB.
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  auto result = files::writeAtomically(path, std::string(64 * 1024, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, EFBIG);
  EXPECT_EQ(files::readText(path), "the old content");
  EXPECT_EQ(files::listFolder(folder_), std::vector<std::string>{"details.json"});
}

TEST_F(Files, AtomicWriteKeepsTheModeOfTheFileItReplaces) {
  auto path = folder_ / "secret.json";
  ASSERT_TRUE(files::writeAtomically(path, std::string_view("a")));
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(files::writeAtomically(path, std::string_view("b")));
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(Files, FailuresSayWhatAndWhere) {
  auto missing = files::readFile(folder_ / "missing.json");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().isNotFound());
  EXPECT_NE(missing.error().message().find("missing.json"), std::string::npos);

  auto intoMissingFolder = files::writeAtomically(folder_ / "no" / "such.json", std::string_view("x"));
  ASSERT_FALSE(intoMissingFolder);
  EXPECT_TRUE(intoMissingFolder.error().isNotFound());
}

TEST_F(Files, MoveWithoutReplacingRefusesAnExistingTarget) {
  ASSERT_TRUE(files::writeAtomically(folder_ / "a", std::string_view("a")));
  ASSERT_TRUE(files::writeAtomically(folder_ / "b", std::string_view("b")));
  auto refused = files::moveWithoutReplacing(folder_ / "a", folder_ / "b");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, EEXIST);
  EXPECT_EQ(files::readText(folder_ / "b"), "b");

  ASSERT_TRUE(files::moveWithoutReplacing(folder_ / "a", folder_ / "c"));
  EXPECT_EQ(files::readText(folder_ / "c"), "a");
  EXPECT_FALSE(files::exists(folder_ / "a"));
}

TEST_F(Files, FoldersAreMadeListedAndRemovedWhole) {
  ASSERT_TRUE(files::makeFolders(folder_ / "x" / "y" / "z"));
  ASSERT_TRUE(files::makeFolders(folder_ / "x" / "y" / "z"));  // again: already there is fine
  ASSERT_TRUE(files::writeAtomically(folder_ / "x" / "b.txt", std::string_view("")));
  ASSERT_TRUE(files::writeAtomically(folder_ / "x" / "a.txt", std::string_view("")));
  EXPECT_EQ(files::listFolder(folder_ / "x"), (std::vector<std::string>{"a.txt", "b.txt", "y"}));
  ASSERT_TRUE(files::removeItem(folder_ / "x"));
  EXPECT_FALSE(files::exists(folder_ / "x"));
  EXPECT_TRUE(files::removeItem(folder_ / "x"));  // a missing item counts as removed
}

}  // namespace
