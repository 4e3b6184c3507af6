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

TEST_F(AutostartFolder, TheEntryStartsTheProgramThatRunsByItsRealPathWhereverItLies) {
  // A build folder reached through a link, as `make run` starts it from a checkout.
  const auto build = root_ / "src" / "build" / "app";
  std::filesystem::create_directories(build);
  ASSERT_TRUE(base::files::writeAtomically(build / "tallowmere", std::string_view("program")));
  std::filesystem::create_directory_symlink(root_ / "src", root_ / "checkout");
  AutostartLoginItem item(root_ / "autostart", root_ / "checkout" / "build" / "app" / "tallowmere");
  ASSERT_TRUE(item.setOn(true));
  auto text = base::files::readText(item.entryPath());
  ASSERT_TRUE(text);
  const auto real = std::filesystem::canonical(build / "tallowmere").string();
  EXPECT_NE(text->find("Exec=\"" + real + "\" --login\n"), std::string::npos) << *text;
}

}  // namespace
