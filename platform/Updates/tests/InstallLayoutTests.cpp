/*
 * Checks InstallLayout on a real folder tree in the system's temporary folder, feeding it archives
 * that the fixture builds in memory. Each test gets its own folder with the install root inside
 * and an `outside` folder beside it, so that a path climbing out of the root has somewhere visible
 * to land. A version is staged first and becomes current only through `switchTo`, and the tests
 * follow that order. Refused input is judged both by the returned result and by what is left on
 * the disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <algorithm>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "platform/Updates/InstallLayout.hpp"
#include "platform/Updates/tests/UpdateArchiveFixture.hpp"

namespace tallowmere::platform {
namespace {

namespace fs = std::filesystem;
using testing::ArchiveEntry;
using Kind = ArchiveEntry::Kind;

class InstallLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random part keeps runs at the same time, and the leftovers of a killed run, out of each
    // other's folders.
    folder = fs::temp_directory_path() / ("install-layout-" + base::UUID::random().text());
    fs::create_directories(folder / "outside");
    layout = InstallLayout(folder / "root");
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path archive(const std::string& bytes) {
    // The count rises with each call, so one test can hold several archives: archive-1.tar.gz,
    // then archive-2.tar.gz.
    const auto file = folder / ("archive-" + std::to_string(++made) + ".tar.gz");
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before its path is handed to `stage`.
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  // Every path under the folder, but for the versions themselves.
  std::vector<std::string> outsideVersions() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      // Worked out as text, with no link followed: folder/root/versions/100 gives
      // root/versions/100, which is left out, while folder/outside/planted is reported.
      const auto relative = entry.path().lexically_relative(folder).string();
      if (relative != "root" && !relative.starts_with("root/versions") && !relative.starts_with("archive-"))
        found.push_back(relative);
    }
    // Directory iteration has no fixed order; sorting lets the list be compared as a whole.
    std::ranges::sort(found);
    return found;
  }

  fs::path folder;
  InstallLayout layout{""};
  int made = 0;
};

TEST_F(InstallLayoutTest, AStagedVersionBecomesCurrentOnlyWhenSwitchedTo) {
  ASSERT_TRUE(layout.stage(archive(testing::goodRelease("one")), 100));
  ASSERT_TRUE(layout.switchTo(100));
  EXPECT_EQ(layout.currentBuild(), 100);
  const auto staged = layout.stage(archive(testing::goodRelease("two")), 120);
  ASSERT_TRUE(staged);
  EXPECT_TRUE(fs::exists(*staged / "bin/strings/en.json"));
  EXPECT_EQ(layout.currentBuild(), 100) << "staging leaves the running version current";
  // The fixture gives each entry the mode 04755, so the archive does carry the set-user-id bit
  // that must be gone here.
  EXPECT_EQ(fs::status(*staged / "bin/tallowmere").permissions() & fs::perms::set_uid, fs::perms::none)
      << "set-id bits are dropped";
  EXPECT_TRUE(layout.holds(layout.currentProgram()));
  EXPECT_FALSE(layout.holds("/usr/bin/env")) << "a copy elsewhere never replaces itself";
  ASSERT_TRUE(layout.switchTo(120));
  EXPECT_EQ(layout.currentBuild(), 120);
  EXPECT_TRUE(fs::is_symlink(layout.current()));
  EXPECT_FALSE(layout.switchTo(130)) << "no such version";
  EXPECT_EQ(layout.currentBuild(), 120);
  EXPECT_FALSE(layout.stage(archive(testing::goodRelease("again")), 120)) << "never over the current version";
  EXPECT_TRUE(fs::exists(layout.version(120) / "bin/tallowmere"));
}

TEST_F(InstallLayoutTest, AnUnpackCutShortIsRemovedAndNeverUsed) {
  ASSERT_TRUE(layout.stage(archive(testing::goodRelease("one")), 100));
  ASSERT_TRUE(layout.switchTo(100));
  // The leftover has the build's number with `.partial` behind it, and `switchTo(120)` must not
  // take it for build 120.
  fs::create_directories(layout.versions() / "120.partial" / "bin");  // as a kill in the middle leaves it
  EXPECT_FALSE(layout.switchTo(120));
  EXPECT_EQ(layout.currentBuild(), 100);
  layout.removePartials();
  EXPECT_FALSE(fs::exists(layout.versions() / "120.partial"));
  EXPECT_TRUE(fs::exists(layout.version(100)));
}

// Every hostile archive is refused as a whole, and nothing lands outside the version folder.
TEST_F(InstallLayoutTest, HostileArchivesWriteNothingOutside) {
  const std::string outside = (folder / "outside" / "planted").string();
  struct Case {
    const char* name;
    std::vector<ArchiveEntry> entries;
  };
  // Relative targets count from the link's own folder. In "chained links", with the version
  // unpacked at root/versions/N, a/b is N itself, up1 is root/versions, up2 is root and up3 is the
  // test's folder, so lib/planted names outside/planted there.
  const std::vector<Case> cases{
      {"absolute path", {{outside, Kind::file, "x"}}},
      {"dot dot", {{"bin/../../../outside/planted", Kind::file, "x"}}},
      {"link leading out", {{"bin", Kind::link, "../../../outside"}, {"bin/planted", Kind::file, "x"}}},
      {"absolute link", {{"escape", Kind::link, folder.string() + "/outside"}}},
      {"device", {{"bin/tty", Kind::device, ""}}},
      {"hard link", {{"bin/tallowmere", Kind::file, "x"}, {"bin/again", Kind::hardLink, outside}}},
      {"no program", {{"bin/other", Kind::file, "x"}}},
      // A whole tree with one link out: the version must not be staged with it.
      {"good tree, link out",
       {{"bin/tallowmere", Kind::file, "x"}, {"lib/escape", Kind::link, "../../../../outside/planted"}}},
      {"good tree, absolute link", {{"bin/tallowmere", Kind::file, "x"}, {"lib/escape", Kind::link, outside}}},
      {"good tree, device", {{"bin/tallowmere", Kind::file, "x"}, {"dev/null", Kind::device, ""}}},
      // Each link stays inside when its target is read as text, but each climbs one folder more
      // through the one before it; the last one names a file outside.
      {"chained links",
       {{"bin/tallowmere", Kind::file, "x"},
        {"a/b", Kind::link, ".."},
        {"up1", Kind::link, "a/b/.."},
        {"up2", Kind::link, "up1/.."},
        {"up3", Kind::link, "up2/.."},
        {"lib/planted", Kind::link, "../up3/outside/planted"}}},
      // The link that the first one climbs through comes after it.
      {"link made a way out by a later link",
       {{"bin/tallowmere", Kind::file, "x"}, {"up", Kind::link, "here/.."}, {"here", Kind::link, "."}}},
      {"link to itself", {{"bin/tallowmere", Kind::file, "x"}, {"loop", Kind::link, "loop/x"}}},
      {"same file twice", {{"bin/tallowmere", Kind::file, "x"}, {"bin/tallowmere", Kind::file, "y"}}},
      {"same folder twice",
       {{"bin", Kind::folder, ""}, {"bin/tallowmere", Kind::file, "x"}, {"./bin/", Kind::folder, ""}}},
      {"a folder again as a link",
       {{"lib", Kind::folder, ""}, {"bin/tallowmere", Kind::file, "x"}, {"lib", Kind::link, "../../../outside"}}},
  };
  for (const auto& c : cases) {
    // The cases share one layout and one build number, so each refusal has to leave 140 unused for
    // the next case.
    EXPECT_FALSE(layout.stage(archive(testing::tarArchive(c.entries)), 140)) << c.name;
    // SetUp made `outside` itself; a planted file or a stray entry directly under the root would
    // make the list longer.
    EXPECT_EQ(outsideVersions(), std::vector<std::string>{"outside"}) << c.name;
    EXPECT_FALSE(fs::exists(layout.version(140))) << c.name;
    EXPECT_FALSE(fs::exists(layout.versions() / "140.partial")) << c.name;
  }
}

}  // namespace
}  // namespace tallowmere::platform
