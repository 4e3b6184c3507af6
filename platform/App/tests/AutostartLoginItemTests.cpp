#include <gtest/gtest.h>

#include <filesystem>

#include "base/Files.hpp"
#include "platform/App/AutostartLoginItem.hpp"

namespace {

using tallowmere::platform::AutostartLoginItem;

class AutostartFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("tallowmere-autostart-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::filesystem::path root_;
};

TEST_F(AutostartFolder, SwitchingOnWritesAnEntryAndOffRemovesIt) {
  AutostartLoginItem item(root_ / "autostart", "/usr/bin/tallowmere");
  EXPECT_FALSE(item.isOn());
  ASSERT_TRUE(item.setOn(true));
  EXPECT_TRUE(item.isOn());
  auto text = base::files::readText(item.entryPath());
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("Exec=\"/usr/bin/tallowmere\" --login\n"), std::string::npos);
  ASSERT_TRUE(item.setOn(false));
  EXPECT_FALSE(item.isOn());
  EXPECT_FALSE(base::files::exists(item.entryPath()));
  EXPECT_TRUE(item.setOn(false));  // already off
}

TEST_F(AutostartFolder, AnEntrySwitchedOffByTheDesktopReadsOff) {
  AutostartLoginItem item(root_, "/usr/bin/tallowmere");
  ASSERT_TRUE(item.setOn(true));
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
  EXPECT_FALSE(AutostartLoginItem::entryText("/opt/a\nExec=/bin/sh/t"));
}

TEST(AutostartEntry, InstalledOnlyUnderTheSystemOrTheHomesLocalFolders) {
  struct Case {
    const char* path;
    bool installed;
  };
  for (const auto& c : {
           Case{"/usr/bin/tallowmere", true},
           Case{"/usr/local/bin/tallowmere", true},
           Case{"/opt/tallowmere/tallowmere", true},
           Case{"/home/ann/.local/bin/tallowmere", true},
           Case{"/home/ann/Downloads/tallowmere", false},
           Case{"/home/ann/src/tallowmere/build/app/tallowmere", false},
           Case{"/usrlocal/bin/tallowmere", false},
           Case{"/optional/tallowmere", false},
           Case{"/home/ann/.localstuff/tallowmere", false},
           Case{"bin/tallowmere", false},
       })
    EXPECT_EQ(AutostartLoginItem::isInstalled(c.path, "/home/ann"), c.installed) << c.path;
}

}  // namespace
