/*
 * Moves real files into a trash folder below a temporary root and checks both halves of the
 * result: the item under "files" and its record under "info". The fixture gives each test a folder
 * of its own and builds SystemTrash with a fixed time. Name clashes and a missing item are covered
 * as well.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/Files.hpp"
#include "core/Recordings/SystemTrash.hpp"

namespace {

using tallowmere::SystemTrash;

class TrashFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID and the test's name keep tests that run at the same time apart; leftovers
    // under the same name are removed first.
    root_ = std::filesystem::temp_directory_path() / ("tallowmere-trash-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "work");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  SystemTrash trash() {
    return SystemTrash(root_ / "Trash", [] { return std::chrono::system_clock::from_time_t(1'700'000'000); });
  }
  std::filesystem::path root_;
};

TEST_F(TrashFolder, ItemMovesIntoFilesWithItsOrigin) {
  // The space and the '#' are there for the escaping: they stay as they are in the folder name but
  // become %20 and %23 in the recorded path.
  auto folder = root_ / "work" / "2024-01-02 093000 #1";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(base::files::writeAtomically(folder / "audio.caf", std::string_view("x")));
  auto t = trash();
  ASSERT_TRUE(t.trash(folder));

  EXPECT_FALSE(base::files::exists(folder));
  EXPECT_TRUE(base::files::exists(root_ / "Trash" / "files" / "2024-01-02 093000 #1" / "audio.caf"));
  auto info = base::files::readText(root_ / "Trash" / "info" / "2024-01-02 093000 #1.trashinfo");
  ASSERT_TRUE(info);
  // The root is inserted unescaped, so this comparison relies on a temporary path without
  // characters that need escaping.
  auto expectedPath = "Path=" + (root_ / "work").string() + "/2024-01-02%20093000%20%231\n";
  EXPECT_NE(info->find("[Trash Info]\n"), std::string::npos);
  EXPECT_NE(info->find(expectedPath), std::string::npos) << *info;
  EXPECT_NE(info->find("DeletionDate="), std::string::npos);
}

TEST_F(TrashFolder, SameNamesGetNumbersAndMissingItemsFail) {
  auto t = trash();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(base::files::writeAtomically(root_ / "work" / "notes.md", std::string_view(std::to_string(i))));
    ASSERT_TRUE(t.trash(root_ / "work" / "notes.md"));
  }
  // The first item keeps its name and the next ones get " 2" and " 3" after the extension. The
  // contents 0, 1 and 2 show that no earlier item was overwritten.
  EXPECT_EQ(base::files::readText(root_ / "Trash" / "files" / "notes.md"), "0");
  EXPECT_EQ(base::files::readText(root_ / "Trash" / "files" / "notes.md 2"), "1");
  EXPECT_EQ(base::files::readText(root_ / "Trash" / "files" / "notes.md 3"), "2");
  EXPECT_TRUE(base::files::exists(root_ / "Trash" / "info" / "notes.md 3.trashinfo"));

  auto missing = t.trash(root_ / "work" / "gone");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().isNotFound());
  // A failed move must not leave a record that describes an item the trash doesn't hold.
  EXPECT_FALSE(base::files::exists(root_ / "Trash" / "info" / "gone.trashinfo"));
}

}  // namespace
