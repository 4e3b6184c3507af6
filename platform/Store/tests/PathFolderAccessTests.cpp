/*
 * Exercises folder bookmarks and access holds against real directories in a temporary folder. A
 * bookmark is made while its folder exists, the disk is then changed, and the same bytes go back
 * in: resolve gives a path when a folder stands there, and renewed gives new bytes when that
 * folder is no longer the one bookmarked. Trash locations and malformed bytes must resolve to
 * nothing. Holds are counted apart from bookmarks, so resolving leaves the count at zero.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/Files.hpp"
#include "platform/Store/PathFolderAccess.hpp"
#include "testsupport/TemporaryFolder.hpp"

namespace {

using tallowmere::platform::PathFolderAccess;

class Folders : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(root_ / "Meetings"); }
  // A folder of each case's own, gone with the case however it ends.
  tallowmere::testsupport::TemporaryFolder folder_{"tallowmere-bookmarks"};
  // Built from folder_, so it must stay declared below it: members are initialised in order of
  // declaration.
  const std::filesystem::path root_ = folder_.path();
  PathFolderAccess access_;
};

TEST_F(Folders, AFreshBookmarkResolvesAndIsNotStale) {
  auto bookmark = access_.makeBookmark(root_ / "Meetings");
  ASSERT_TRUE(bookmark);
  EXPECT_EQ(access_.resolve(*bookmark), root_ / "Meetings");
  EXPECT_FALSE(access_.renewed(*bookmark));
  EXPECT_EQ(access_.openAccesses(), 0) << "resolving leaves no access open";
}

TEST_F(Folders, WhatCannotBeBookmarked) {
  // The file really exists, so the refusal below comes from its not being a folder, not from a
  // missing path.
  ASSERT_TRUE(base::files::writeAtomically(root_ / "file.txt", std::string_view("x")));
  EXPECT_FALSE(access_.makeBookmark(root_ / "missing"));
  EXPECT_FALSE(access_.makeBookmark(root_ / "file.txt"));
  EXPECT_FALSE(access_.makeBookmark("relative/folder"));
}

struct ResolveCase {
  const char* name;
  std::function<void(const std::filesystem::path& root)> change;
  // Whether the path still leads to a folder; stale says whether that folder is a different one. A
  // bookmark that does not resolve is not stale either, so removed expects false for both.
  bool resolves;
  bool stale;
};

class BookmarkAfterAChange : public Folders, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(BookmarkAfterAChange, ResolvesOnlyToTheFolderStillThere) {
  auto bookmark = access_.makeBookmark(root_ / "Meetings");
  ASSERT_TRUE(bookmark);
  GetParam().change(root_);
  EXPECT_EQ(access_.resolve(*bookmark).has_value(), GetParam().resolves);
  EXPECT_EQ(access_.renewed(*bookmark).has_value(), GetParam().stale);
  // Reached with a value in the stale case alone. The new bytes must describe the folder now
  // there, or every later use would ask for yet another renewal.
  if (auto renewed = access_.renewed(*bookmark)) {
    EXPECT_FALSE(access_.renewed(*renewed));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BookmarkAfterAChange,
    ::testing::Values(ResolveCase{"unchanged", [](const auto&) {}, true, false},
                      ResolveCase{"removed", [](const auto& root) { std::filesystem::remove_all(root / "Meetings"); },
                                  false, false},
                      ResolveCase{"replacedByAFile",
                                  [](const auto& root) {
                                    std::filesystem::remove_all(root / "Meetings");
                                    (void)base::files::writeAtomically(root / "Meetings", std::string_view("x"));
                                  },
                                  false, false},
                      ResolveCase{"replacedByAnotherFolder",
                                  [](const auto& root) {
                                    // Renamed, not removed: while the old directory lives on, the
                                    // file system cannot give its inode number to the new one,
                                    // which might then pass for the folder bookmarked.
                                    std::filesystem::rename(root / "Meetings", root / "Old");
                                    std::filesystem::create_directories(root / "Meetings");
                                  },
                                  true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Folders, FoldersInATrashDoNotResolve) {
  for (const char* trash : {".Trash", ".Trashes", ".Trash-1000", "share/Trash/files"}) {
    auto folder = root_ / trash / "Meetings";
    std::filesystem::create_directories(folder);
    // Making the bookmark succeeds even inside a trash; the refusal comes when it is resolved.
    auto bookmark = access_.makeBookmark(folder);
    ASSERT_TRUE(bookmark);
    EXPECT_FALSE(access_.resolve(*bookmark)) << trash;
  }
  // Only a whole path component counts as a trash: Trashcan/files resembles Trash/files but must
  // still resolve.
  std::filesystem::create_directories(root_ / "Trashcan" / "files");
  EXPECT_TRUE(access_.resolve(*access_.makeBookmark(root_ / "Trashcan" / "files")));
}

TEST_F(Folders, BytesThatAreNoBookmark) {
  // Well-formed JSON is not enough: one entry has a relative path, another lacks the device and
  // inode. Neither call may answer for them.
  for (std::string_view bytes :
       {std::string_view(""), std::string_view("not json"),
        std::string_view(R"({"path":"relative","device":1,"inode":2})"), std::string_view(R"({"path":"/tmp"})")}) {
    EXPECT_FALSE(access_.resolve(base::bytesOf(bytes))) << bytes;
    EXPECT_FALSE(access_.renewed(base::bytesOf(bytes))) << bytes;
  }
}

TEST_F(Folders, AccessHoldsAreCounted) {
  // A start that fails takes no hold: with the two that succeed below, the count is 2, not 3. The
  // same folder started twice needs two stops.
  EXPECT_FALSE(access_.startAccess(root_ / "missing"));
  EXPECT_TRUE(access_.startAccess(root_ / "Meetings"));
  EXPECT_TRUE(access_.startAccess(root_ / "Meetings"));
  EXPECT_EQ(access_.openAccesses(), 2);
  access_.stopAccess(root_ / "Meetings");
  access_.stopAccess(root_ / "Meetings");
  access_.stopAccess(root_ / "Meetings");  // one too many: ignored
  EXPECT_EQ(access_.openAccesses(), 0);
}

}  // namespace
