#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "base/tests/EnvironmentOverride.hpp"
#include "platform/App/PolkitLoginCheck.hpp"
#include "testsupport/Eventually.hpp"

namespace {

using tallowmere::testsupport::EnvironmentOverride;

using tallowmere::LoginAnswer;
using tallowmere::LoginReason;
using tallowmere::platform::PolkitLoginCheck;

// Without a system bus there is nobody to ask: the check is unavailable and every confirmation
// says so at once, rather than failing or saying yes.
TEST(PolkitLoginCheck, WithoutASystemBusThereIsNoAuthority) {
  EnvironmentOverride environment;
  environment.set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tallowmere-no-bus");
  int asked = 0;
  PolkitLoginCheck check([&](LoginReason) {
    ++asked;
    return std::string("show the recovery key");
  });
  EXPECT_FALSE(check.isAvailable());
  EXPECT_EQ(check.confirm(LoginReason::showRecoveryKey), LoginAnswer::noAuthority);
  EXPECT_EQ(check.confirm(LoginReason::makeNewRecoveryKey), LoginAnswer::noAuthority);
  EXPECT_EQ(asked, 0) << "no prompt text is made for nobody";
}

// Each of polkit's replies comes to one answer: only its yes confirms, a challenge nobody could
// show means the desktop has no agent, and a missing authority or action means no check exists.
TEST(PolkitLoginCheck, EachReplyOfTheAuthorityComesToItsAnswer) {
  using Reply = PolkitLoginCheck::Reply;
  struct Case {
    const char* name;
    Reply reply;
    LoginAnswer answer;
  };
  const std::vector<Case> cases{
      {"authorized", {std::nullopt, {}, true, false}, LoginAnswer::confirmed},
      {"refused or dismissed", {std::nullopt, {}, false, false}, LoginAnswer::refused},
      {"a challenge with no agent to show it", {std::nullopt, {}, false, true}, LoginAnswer::noAgent},
      {"no authority on the bus",
       {"org.freedesktop.DBus.Error.ServiceUnknown", "", false, false},
       LoginAnswer::noAuthority},
      {"the action not installed",
       {"org.freedesktop.PolicyKit1.Error.Failed", "Action app.tallowmere.confirm-owner is not registered", false,
        false},
       LoginAnswer::noAuthority},
      {"another failure of polkit",
       {"org.freedesktop.PolicyKit1.Error.Failed", "Bad subject", false, false},
       LoginAnswer::refused},
      {"cancelled", {"org.freedesktop.PolicyKit1.Error.Cancelled", "", false, false}, LoginAnswer::refused},
      {"the bus gave up waiting", {"org.freedesktop.DBus.Error.NoReply", "", false, false}, LoginAnswer::refused},
  };
  for (const auto& c : cases) EXPECT_EQ(PolkitLoginCheck::answerOf(c.reply), c.answer) << c.name;
}

// A private bus standing in for the system bus while it lives. When `startable`, it knows how to start
// polkit's authority (it is never started: only whether it could be is asked).
class PrivateSystemBus {
 public:
  explicit PrivateSystemBus(bool startable)
      : folder_(std::filesystem::temp_directory_path() /
                ("tallowmere-polkit-" + std::to_string(::getpid()) + (startable ? "-startable" : "-unknown"))) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "services");
    if (startable)
      std::ofstream(folder_ / "services/org.freedesktop.PolicyKit1.service")
          << "[D-BUS Service]\nName=org.freedesktop.PolicyKit1\nExec=/bin/false\n";
    std::ofstream(folder_ / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        << "<busconfig><type>session</type><listen>unix:path=" << (folder_ / "bus").string() << "</listen>"
        << "<auth>EXTERNAL</auth><servicedir>" << (folder_ / "services").string() << "</servicedir>"
        << "<policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/><allow "
           "own=\"*\"/></policy></busconfig>\n";
    std::string config = "--config-file=" + (folder_ / "bus.conf").string();
    std::vector<std::string> arguments{"dbus-daemon", config, "--nofork", "--nopidfile"};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (::posix_spawnp(&pid_, "dbus-daemon", nullptr, nullptr, argv.data(), environ) != 0) {
      pid_ = 0;
      return;
    }
    // The socket is made before the bus listens; connections wait in its backlog until it does.
    ready_ = tallowmere::testsupport::eventually([&] { return std::filesystem::exists(folder_ / "bus"); });
    environment_.set("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (folder_ / "bus").string()).c_str());
  }
  ~PrivateSystemBus() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  bool ready() const { return ready_; }

 private:
  std::filesystem::path folder_;
  EnvironmentOverride environment_;
  pid_t pid_ = 0;
  bool ready_ = false;
};

// As the program asks it: with the application object in place.
bool availableInThisProcess() {
  int argc = 1;
  char name[] = "platform_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  return PolkitLoginCheck([](LoginReason) { return std::string(); }).isAvailable();
}

// polkit is commonly started by the bus the first time someone asks it, so a name the bus can
// start counts as available, while a bus that knows no authority still says no. Each check runs in
// a fresh process, as Qt keeps its first system-bus connection for the life of a process; only the
// test's own process makes the buses, the checking process finds its bus in the environment.
TEST(PolkitLoginCheck, AnAuthorityTheBusStartsOnDemandIsAvailable) {
  if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0) GTEST_SKIP() << "no dbus-daemon";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    bool startable;
    bool available;
  };
  for (auto [startable, available] : {Case{true, true}, Case{false, false}}) {
    std::optional<PrivateSystemBus> bus;
    if (!::testing::internal::InDeathTestChild()) {
      bus.emplace(startable);
      ASSERT_TRUE(bus->ready());
    }
    EXPECT_EXIT(::_exit(availableInThisProcess() ? 0 : 1), ::testing::ExitedWithCode(available ? 0 : 1), "")
        << "startable " << startable;
  }
}

}  // namespace
