#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/tests/EnvironmentOverride.hpp"
#include "testsupport/PrivateBusDaemon.hpp"

namespace tallowmere::testsupport {

inline bool programIsInstalled(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A private session bus with a gnome-keyring daemon on it, unlocked with a throw-away password,
// keeping its keyring in a temporary home. Both processes are ours: ended here by their ids, and
// with the test process should it end first.
class PrivateKeyring {
 public:
  PrivateKeyring() {
    // A folder of its own for each keyring: a test of two computers runs two at once.
    static std::atomic<int> made = 0;
    home_ = std::filesystem::temp_directory_path() /
            ("tallowmere-keyring-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
    std::filesystem::create_directories(home_);
    environment_.set("HOME", home_.c_str());
    environment_.set("XDG_DATA_HOME", (home_ / "data").c_str());
    environment_.set("XDG_RUNTIME_DIR", home_.c_str());

    bus_ = PrivateBusDaemon::start();
    if (!bus_) return;
    busAddress_ = bus_->address();
    environment_.set("DBUS_SESSION_BUS_ADDRESS", busAddress_.c_str());

    int input[2];
    if (::pipe(input) != 0) return;
    const pid_t test = ::getpid();
    keyringPid_ = ::fork();
    if (keyringPid_ == 0) {
      ::dup2(input[0], 0);
      ::close(input[1]);
      if (!tieToTestProcess(test)) ::_exit(126);
      if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) ::_exit(126);
      ::execlp("gnome-keyring-daemon", "gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets",
               nullptr);
      ::_exit(127);
    }
    ::close(input[0]);
    ssize_t written = ::write(input[1], "test-password", 13);
    ::close(input[1]);
    ready_ = written == 13 && waitForService();
  }

  ~PrivateKeyring() {
    if (keyringPid_ > 0) {
      ::kill(keyringPid_, SIGTERM);
      ::waitpid(keyringPid_, nullptr, 0);
    }
    bus_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

  bool ready() const { return ready_; }
  // The temporary home of the keyring, removed with this object.
  const std::filesystem::path& home() const { return home_; }
  // The private bus the keyring is on; DBUS_SESSION_BUS_ADDRESS names it while this lives, until
  // a later keyring takes the variable over.
  const std::string& busAddress() const { return busAddress_; }
  pid_t busPid() const { return bus_ ? bus_->pid() : -1; }
  pid_t keyringPid() const { return keyringPid_; }

 private:
  // Until the daemon owns its name on the bus; a minute allows for a busy machine.
  static bool waitForService() {
    return std::system("gdbus wait --session --timeout 60 org.freedesktop.secrets >/dev/null 2>&1") == 0;
  }

  EnvironmentOverride environment_;
  std::filesystem::path home_;
  std::string busAddress_;
  std::unique_ptr<PrivateBusDaemon> bus_;
  pid_t keyringPid_ = -1;
  bool ready_ = false;
};

}  // namespace tallowmere::testsupport
