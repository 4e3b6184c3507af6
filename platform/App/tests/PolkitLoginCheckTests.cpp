#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "platform/App/PolkitLoginCheck.hpp"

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

using tallowmere::LoginReason;
using tallowmere::platform::PolkitLoginCheck;

// Without a system bus there is nobody to ask: the check is unavailable and every confirmation
// is a no, at once, rather than a failure or a yes.
TEST(PolkitLoginCheck, WithoutASystemBusTheAnswerIsNo) {
  EnvironmentOverride environment;
  environment.set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tallowmere-no-bus");
  int asked = 0;
  PolkitLoginCheck check([&](LoginReason) {
    ++asked;
    return std::string("show the recovery key");
  });
  EXPECT_FALSE(check.isAvailable());
  EXPECT_FALSE(check.confirm(LoginReason::showRecoveryKey));
  EXPECT_FALSE(check.confirm(LoginReason::makeNewRecoveryKey));
}

}  // namespace
