#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "base/tests/EnvironmentOverride.hpp"
#include "platform/App/PolkitLoginCheck.hpp"

namespace {

using tallowmere::testsupport::EnvironmentOverride;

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
