#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "platform/App/DataFolder.hpp"

namespace {

// Sets environment variables for a while and puts the old values back, so that tests sharing
// the process (the sound server's, for one) still find their own.
class EnvironmentOverride {
 public:
  void set(const char* name, const char* value) {
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvironmentOverride() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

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
    EnvironmentOverride environment;
    environment.set("XDG_DATA_HOME", c.dataHome);
    environment.set("HOME", c.home);
    EXPECT_EQ(tallowmere::platform::userDataFolder(), c.folder) << (c.dataHome ? c.dataHome : "<unset>");
  }
}

}  // namespace
