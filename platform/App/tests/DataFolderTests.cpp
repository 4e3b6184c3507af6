#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/App/DataFolder.hpp"

namespace {

TEST(DataFolder, FollowsTheBaseDirectoryRules) {
  struct Case {
    const char* dataHome;  // nullptr: unset
    const char* home;
    std::optional<std::filesystem::path> folder;
  };
  for (const auto& c :
       {Case{"/data", "/home/ann", "/data/tallowmere"}, Case{nullptr, "/home/ann", "/home/ann/.local/share/tallowmere"},
        Case{"relative/data", "/home/ann", "/home/ann/.local/share/tallowmere"},
        Case{"", "/home/ann", "/home/ann/.local/share/tallowmere"}, Case{nullptr, nullptr, std::nullopt}}) {
    if (c.dataHome)
      ::setenv("XDG_DATA_HOME", c.dataHome, 1);
    else
      ::unsetenv("XDG_DATA_HOME");
    if (c.home)
      ::setenv("HOME", c.home, 1);
    else
      ::unsetenv("HOME");
    EXPECT_EQ(tallowmere::platform::userDataFolder(), c.folder) << (c.dataHome ? c.dataHome : "<unset>");
  }
}

}  // namespace
