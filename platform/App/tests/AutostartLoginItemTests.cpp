/*
 * Exercises the log-in entry on real files in a temporary folder: when it may be written, what it
 * says and when it reads as on. The fixture lays out program folders with or without their
 * documents; the tests then switch an item and read its entry file back. The escaping test needs
 * no folder, as it looks at the entry's text alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/Files.hpp"
#include "platform/App/AutostartLoginItem.hpp"

namespace {

using tallowmere::platform::AutostartLoginItem;

// Gives each test a root named by process id and test name, so that tests running side by side in
// several processes don't share files.
class AutostartFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("tallowmere-autostart-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process with the same id may have left behind.
    std::filesystem::remove_all(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // A program file in `folder`, with its documents' "strings" folder at `documents` if any.
  std::filesystem::path programIn(const std::filesystem::path& folder,
                                  const std::optional<std::filesystem::path>& documents) const {
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(base::files::writeAtomically(folder / "tallowmere", std::string_view("program")));
    if (documents) std::filesystem::create_directories(*documents / "strings");
    return folder / "tallowmere";
  }
  // Installed under a prefix: "bin" holds the program, "share/tallowmere" its documents.
  std::filesystem::path installedUnder(const std::filesystem::path& prefix) const {
    return programIn(prefix / "bin", prefix / "share" / "tallowmere");
  }
  static std::string execLine(const std::filesystem::path& program) {
    // canonical resolves links and throws when the file is missing, so the program must be created
    // before this is called. The path is quoted but not escaped, which fits only roots without
    // characters that the entry escapes.
    return "Exec=\"" + std::filesystem::canonical(program).string() + "\" --login\n";
  }

  std::filesystem::path root_;
};

// Only an installed program is started at log-in: an entry naming a build folder would start
// whatever that folder holds later, or nothing. Any program removes an entry.
TEST_F(AutostartFolder, OnlyAnInstalledProgramWritesAnEntryAndAnyRemovesOne) {
  struct Case {
    const char* where;
    std::filesystem::path program;
    bool written;
  };
  // Building this list creates the program files, so all three layouts exist before the first item
  // is made.
  const std::vector<Case> cases = {
      {"installed under a prefix", installedUnder(root_ / "prefix"), true},
      {"its build folder, its documents beside it", programIn(root_ / "build" / "app", root_ / "build" / "app"), false},
      {"a folder without its documents", programIn(root_ / "loose", std::nullopt), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    // The cases share one autostart folder, so each has to end with its entry removed; a leftover
    // would fail the next case's check that no entry was written.
    AutostartLoginItem item(root_ / "autostart", c.program);
    EXPECT_EQ(item.canSwitchOn(), c.written);
    EXPECT_EQ(item.setOn(true), c.written);
    EXPECT_EQ(base::files::exists(item.entryPath()), c.written);
    EXPECT_EQ(item.isOn(), c.written);
    // Put there by hand, so that a program refused an entry of its own still has one to remove.
    ASSERT_TRUE(
        base::files::writeAtomically(item.entryPath(), std::string_view("[Desktop Entry]\nType=Application\n")));
    EXPECT_TRUE(item.isOn()) << "an entry written before reads on";
    EXPECT_TRUE(item.setOn(false));
    EXPECT_FALSE(base::files::exists(item.entryPath()));
  }
}

TEST_F(AutostartFolder, SwitchingOnWritesAnEntryAndOffRemovesIt) {
  const auto program = installedUnder(root_ / "usr");
  AutostartLoginItem item(root_ / "autostart", program);
  EXPECT_FALSE(item.isOn());
  ASSERT_TRUE(item.setOn(true));
  EXPECT_TRUE(item.isOn());
  auto text = base::files::readText(item.entryPath());
  ASSERT_TRUE(text);
  // The expected line ends in a line break, so a match also shows that nothing follows --login.
  EXPECT_NE(text->find(execLine(program)), std::string::npos) << *text;
  ASSERT_TRUE(item.setOn(false));
  EXPECT_FALSE(item.isOn());
  EXPECT_FALSE(base::files::exists(item.entryPath()));
  EXPECT_TRUE(item.setOn(false));  // already off
}

TEST_F(AutostartFolder, AnEntrySwitchedOffByTheDesktopReadsOff) {
  AutostartLoginItem item(root_, installedUnder(root_ / "usr"));
  ASSERT_TRUE(item.setOn(true));
  // Each text replaces the whole entry, so either key must switch it off alone. The same text
  // without a key reads on in the first test.
  for (const char* line : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
    ASSERT_TRUE(base::files::writeAtomically(
        item.entryPath(), std::string_view("[Desktop Entry]\nType=Application\n" + std::string(line) + "\n")));
    EXPECT_FALSE(item.isOn()) << line;
  }
}

TEST(AutostartEntry, ExecLineEscapesWhatTheDesktopWouldExpand) {
  struct Case {
    const char* path;
    const char* exec;
  };
  // Seen in the file itself, a dollar sign or quote gains two backslashes, one backslash becomes
  // four and a percent sign is doubled, while a space needs only the surrounding quotes. Desktop
  // entries are unescaped twice, as a string value and then as a quoted argument: \\$ turns into
  // \$ and then $.
  for (const auto& c : {
           Case{"/opt/Tallowmere App/tallowmere", "Exec=\"/opt/Tallowmere App/tallowmere\" --login"},
           Case{"/opt/a$b/t", "Exec=\"/opt/a\\\\$b/t\" --login"},
           Case{"/opt/100%/t", "Exec=\"/opt/100%%/t\" --login"},
           Case{"/opt/a\"b/t", "Exec=\"/opt/a\\\\\"b/t\" --login"},
           Case{"/opt/a\\b/t", "Exec=\"/opt/a\\\\\\\\b/t\" --login"},
       }) {
    auto text = AutostartLoginItem::entryText(c.path);
    ASSERT_TRUE(text) << c.path;
    EXPECT_NE(text->find(std::string(c.exec) + "\n"), std::string::npos) << *text;
  }
  // A line break in the path would end the Exec line and begin a second one, so no text is given
  // at all.
  EXPECT_FALSE(AutostartLoginItem::entryText("/opt/a\nExec=/bin/sh/t"));
}

TEST_F(AutostartFolder, TheEntryStartsTheProgramThatRunsByItsRealPathWhereverItLies) {
  // An installation reached through a link, as a prefix under a linked home folder is.
  const auto real = installedUnder(root_ / "real");
  std::filesystem::create_directory_symlink(root_ / "real", root_ / "linked");
  AutostartLoginItem item(root_ / "autostart", root_ / "linked" / "bin" / "tallowmere");
  ASSERT_TRUE(item.setOn(true));
  auto text = base::files::readText(item.entryPath());
  ASSERT_TRUE(text);
  // The item was given the path through "linked", yet the entry has to name the file under "real".
  EXPECT_NE(text->find(execLine(real)), std::string::npos) << *text;
}

}  // namespace
