/*
 * Saves a recovery key's text into a temporary folder and checks the contents, the file's mode and
 * the folder's entries afterwards. It covers a new file, one that already exists with wider
 * permissions, and a target folder that is missing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "base/Files.hpp"
#include "base/UUID.hpp"
#include "core/Account/RecoveryKey.hpp"
#include "core/App/RecoveryKeyFile.hpp"

namespace {

using namespace tallowmere;
namespace fs = std::filesystem;

class RecoveryKeyFileTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folder_); }
  void TearDown() override { fs::remove_all(folder_); }

  static mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    // Masks off the file type, leaving the permission, set-id and sticky bits, so the result
    // compares directly with 0600.
    return info.st_mode & 07777;
  }

  // The random part keeps tests that run at the same time out of each other's folder.
  fs::path folder_ = fs::temp_directory_path() / ("key-file-" + base::UUID::random().text());
};

TEST_F(RecoveryKeyFileTest, TheSavedKeyIsReadableByItsOwnerOnlyEvenOverAnOpenFile) {
  const auto key = RecoveryKey::make();
  const auto text = RecoveryKeyFile::text(key, "Keep it somewhere safe.");
  EXPECT_EQ(text, key.grouped().text() + "\n\nKeep it somewhere safe.\n");

  const auto fresh = folder_ / "Recovery Key.txt";
  ASSERT_TRUE(RecoveryKeyFile::save(fresh, text.view()));
  EXPECT_EQ(modeOf(fresh), 0600);
  EXPECT_EQ(base::files::readText(fresh).value_or(""), text);

  // A file anyone may read, put there before: the key does not inherit its mode.
  const auto open = folder_ / "old.txt";
  std::ofstream(open) << "old";
  // Starts at 0644, so 0600 after the save proves that the old mode was replaced.
  fs::permissions(open,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  ASSERT_TRUE(RecoveryKeyFile::save(open, text.view()));
  EXPECT_EQ(modeOf(open), 0600);
  EXPECT_EQ(base::files::readText(open).value_or(""), text);

  // Nothing of the temporary file is left beside them.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++entries;
  // Just the two saved files; a leftover temporary one would make three.
  EXPECT_EQ(entries, 2);
}

TEST_F(RecoveryKeyFileTest, AFolderThatIsNotThereFailsAndWritesNothing) {
  const auto result = RecoveryKeyFile::save(folder_ / "missing" / "key.txt", "x");
  EXPECT_FALSE(result);
  // The save must not create the missing parent either.
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

}  // namespace
