/*
 * Runs userDataFolder under different settings of XDG_DATA_HOME and HOME and compares the folder
 * it names.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "base/tests/EnvironmentOverride.hpp"
#include "platform/App/DataFolder.hpp"

namespace {

using tallowmere::testsupport::EnvironmentOverride;

TEST(DataFolder, FollowsTheBaseDirectoryRules) {
  struct Case {
    const char* dataHome;  // nullptr: unset
    const char* home;
    std::optional<std::filesystem::path> folder;
  };
  // The data home counts only as an absolute path: "relative/data" and an empty value give the
  // same folder under HOME as an unset one. With neither variable set there is no folder.
  for (const auto& c :
       {Case{"/data", "/home/ann", "/data/tallowmere"}, Case{nullptr, "/home/ann", "/home/ann/.local/share/tallowmere"},
        Case{"relative/data", "/home/ann", "/home/ann/.local/share/tallowmere"},
        Case{"", "/home/ann", "/home/ann/.local/share/tallowmere"}, Case{nullptr, nullptr, std::nullopt}}) {
    EnvironmentOverride environment;
    environment.set("XDG_DATA_HOME", c.dataHome);
    environment.set("HOME", c.home);
    EXPECT_EQ(tallowmere::platform::userDataFolder(), c.folder) << (c.dataHome ? c.dataHome : "<unset>");
  }
}

}  // namespace
