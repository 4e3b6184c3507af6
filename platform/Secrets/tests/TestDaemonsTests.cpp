#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/Secrets/tests/PrivateKeyring.hpp"
#include "testsupport/Eventually.hpp"

// The daemons the tests start for themselves, a private session bus and a keyring on it, belong to
// the test process: they end with it even when it never cleans up, and keep none of its files open
// (a lock a test process held must not outlive it in a daemon).

namespace {

using tallowmere::testsupport::eventually;
using tallowmere::testsupport::PrivateKeyring;
using tallowmere::testsupport::programIsInstalled;

// Gone, or a zombie its new parent has not reaped yet: either way no longer running.
bool hasEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto nameEnd = line.rfind(')');
  return nameEnd == std::string::npos || line.compare(nameEnd + 2, 1, "Z") == 0;
}

// Removes a keyring's temporary home that its process left behind, when this goes; only a folder
// of that name directly in the temporary folder.
class TestDaemonsLeftHome {
 public:
  explicit TestDaemonsLeftHome(std::filesystem::path home) : home_(std::move(home)) {}
  ~TestDaemonsLeftHome() {
    if (home_.parent_path() != std::filesystem::temp_directory_path() ||
        !home_.filename().string().starts_with("tallowmere-keyring-"))
      return;
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }
  TestDaemonsLeftHome(const TestDaemonsLeftHome&) = delete;
  TestDaemonsLeftHome& operator=(const TestDaemonsLeftHome&) = delete;

 private:
  std::filesystem::path home_;
};

bool daemonsAreInstalled() { return programIsInstalled("dbus-daemon") && programIsInstalled("gnome-keyring-daemon"); }

std::filesystem::path scratch(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("tallowmere-" + name + "-" + std::to_string(::getpid()));
}

TEST(TestDaemons, EndWithATestProcessThatNeverCleanedUp) {
  if (!daemonsAreInstalled()) GTEST_SKIP() << "no dbus-daemon or gnome-keyring-daemon";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child that runs the statement is this program again: it finds the parent's file by name.
  ::setenv("TALLOWMERE_TEST_DAEMON_IDS", scratch("daemon-ids").c_str(), /*overwrite=*/0);
  const std::filesystem::path pids = std::getenv("TALLOWMERE_TEST_DAEMON_IDS");
  EXPECT_EXIT(
      {
        // Never destroyed, as a keyring kept for the whole test process is.
        auto* kept = new PrivateKeyring();
        std::ofstream(pids) << kept->busPid() << ' ' << kept->keyringPid() << '\n' << kept->home().string() << '\n';
        std::_Exit(kept->ready() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  pid_t bus = -1, keyring = -1;
  std::string home;
  {
    std::ifstream ids(pids);
    ids >> bus >> keyring >> std::ws;
    std::getline(ids, home);
  }
  std::filesystem::remove(pids);
  // The keyring's home the child never removed goes once the checks below are done, however they end.
  const TestDaemonsLeftHome left(home);
  ASSERT_GT(bus, 0);
  ASSERT_GT(keyring, 0);
  EXPECT_TRUE(eventually([&] { return hasEnded(bus) && hasEnded(keyring); }))
      << "bus " << bus << " or keyring " << keyring << " outlived its test process";
}

TEST(TestDaemons, KeepNoneOfTheTestProcesssFilesOpen) {
  if (!daemonsAreInstalled()) GTEST_SKIP() << "no dbus-daemon or gnome-keyring-daemon";
  const auto held = scratch("held-file");
  const int descriptor = ::open(held.c_str(), O_CREAT | O_RDWR, 0600);  // inheritable on purpose
  ASSERT_GE(descriptor, 0);
  {
    const PrivateKeyring keyring;
    ASSERT_TRUE(keyring.ready());
    for (const pid_t daemon : {keyring.busPid(), keyring.keyringPid()}) {
      for (const auto& open : std::filesystem::directory_iterator("/proc/" + std::to_string(daemon) + "/fd")) {
        std::error_code unreadable;
        EXPECT_NE(std::filesystem::read_symlink(open.path(), unreadable), held) << open.path();
      }
    }
  }
  ::close(descriptor);
  std::filesystem::remove(held);
}

}  // namespace
