/*
 * Checks that FileLocks hands out one lock per file and not per spelling of its path. Links, dots
 * and trailing separators must all lead to the same key and the same lock, while other files, and
 * another FileLocks object, give different ones. The fixture builds real folders and links,
 * because only the disk can tell where a link leads.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/FileLocks.hpp"
#include "base/Files.hpp"

namespace {

using Path = std::filesystem::path;

class FileLocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/tallowmere-locks-XXXXXX";
    root_ = ::mkdtemp(pattern);
    std::filesystem::create_directories(root_ / "record" / "voices");
    ASSERT_TRUE(base::files::writeAtomically(root_ / "record" / "details.json", std::string_view("{}")));
    std::filesystem::create_directory_symlink(root_ / "record", root_ / "linked record");
    std::filesystem::create_symlink(root_ / "record" / "details.json", root_ / "linked details.json");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  Path root_;
  base::FileLocks locks_;
};

TEST_F(FileLocksTest, EveryPathOfOneFileGivesItsOneLock) {
  struct Case {
    const char* name;
    Path file;
    Path sameAs;
  };
  // The last row names a file that does not exist: its folder is still resolved through the link,
  // so two paths share a lock before the first write.
  const Case cases[] = {
      {"through a link to its folder", root_ / "linked record" / "details.json", root_ / "record" / "details.json"},
      {"through a link to the file itself", root_ / "linked details.json", root_ / "record" / "details.json"},
      {"through . and ..", root_ / "record" / "voices" / ".." / "." / "details.json",
       root_ / "record" / "details.json"},
      {"with a trailing separator", root_ / "record" / "", root_ / "record"},
      {"not made yet, in a linked folder", root_ / "linked record" / "transcription.json",
       root_ / "record" / "transcription.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(base::FileLocks::key(c.file), base::FileLocks::key(c.sameAs));
    EXPECT_EQ(locks_.of(c.file), locks_.of(c.sameAs));
  }
}

TEST_F(FileLocksTest, OtherFilesGiveOtherLocks) {
  const auto details = locks_.of(root_ / "record" / "details.json");
  EXPECT_NE(locks_.of(root_ / "record" / "transcription.json"), details);
  // A folder's lock is separate from the locks of the files inside it.
  EXPECT_NE(locks_.of(root_ / "record"), details);
  // A file that only carries the link's name elsewhere is another file.
  EXPECT_NE(locks_.of(root_ / "record" / "voices" / "linked details.json"), locks_.of(root_ / "linked details.json"));
  // Another service knows nothing of this one's locks.
  base::FileLocks other;
  EXPECT_NE(other.of(root_ / "record" / "details.json"), details);
}

}  // namespace
