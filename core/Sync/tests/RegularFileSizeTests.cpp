/*
 * Checks regularFileSize against real entries in a temporary folder: plain files and a link to one
 * give a byte count, while a folder, a pipe and a missing path give nothing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core/Sync/RegularFileSize.hpp"
#include "testsupport/TemporaryFolder.hpp"

namespace tallowmere {
namespace {

TEST(RegularFileSize, GivesThePlainFilesSizeThroughLinksAndNothingForAnythingElse) {
  testsupport::TemporaryFolder folder("regular-size");
  const auto file = folder.path() / "audio.m4a";
  // The temporary stream closes at the end of this statement, so the 12 bytes are written before
  // the size is asked.
  std::ofstream(file, std::ios::binary) << "twelve bytes";
  std::ofstream(folder.path() / "empty.png", std::ios::binary).flush();
  std::filesystem::create_symlink(file, folder.path() / "link.m4a");
  std::filesystem::create_directory(folder.path() / "images");
  ASSERT_EQ(::mkfifo((folder.path() / "pipe.m4a").c_str(), 0600), 0);

  EXPECT_EQ(regularFileSize(file), 12);
  // Empty is a size of 0, distinct from nullopt.
  EXPECT_EQ(regularFileSize(folder.path() / "empty.png"), 0);
  EXPECT_EQ(regularFileSize(folder.path() / "link.m4a"), 12);
  EXPECT_EQ(regularFileSize(folder.path() / "images"), std::nullopt);
  EXPECT_EQ(regularFileSize(folder.path() / "pipe.m4a"), std::nullopt);
  EXPECT_EQ(regularFileSize(folder.path() / "missing.m4a"), std::nullopt);
}

}  // namespace
}  // namespace tallowmere
