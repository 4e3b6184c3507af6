#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/UUID.hpp"
#include "platform/Capture/tests/SpawnedProgram.hpp"
#include "testsupport/BuiltPrograms.hpp"

namespace tallowmere::app::testing {

// Waits until `done` holds, checking every 50 ms, for at most `seconds`.
inline bool waitFor(const std::function<bool()>& done, int seconds = 60) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// A home of its own for the real program: data, settings and runtime folders in a fresh
// temporary folder, no system bus (so no logind or polkit of the machine), and whatever the test
// adds (a private session bus, a display, a sound server).
class Sandbox {
 public:
  Sandbox() {
    root_ = std::filesystem::temp_directory_path() / ("tallowmere-program-" + base::UUID::random().text());
    for (const auto* folder : {"home", "data", "config", "runtime", "tmp"})
      std::filesystem::create_directories(root_ / folder);
    ::chmod((root_ / "runtime").c_str(), 0700);
  }
  ~Sandbox() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path dataFolder() const { return root_ / "data" / "tallowmere"; }

  // The environment of the program: `extra` entries ("NAME=value") come last and win.
  std::vector<std::string> environment(const std::vector<std::string>& extra) const {
    std::vector<std::string> env{
        "HOME=" + (root_ / "home").string(),
        "XDG_DATA_HOME=" + (root_ / "data").string(),
        "XDG_CONFIG_HOME=" + (root_ / "config").string(),
        "XDG_RUNTIME_DIR=" + (root_ / "runtime").string(),
        // What the program keeps in its temporary folder (its double's certificate) goes with the
        // sandbox, also when the test kills the program.
        "TMPDIR=" + (root_ / "tmp").string(),
        "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (root_ / "no-system-bus").string(),
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root_ / "no-session-bus").string(),
        "QT_QPA_PLATFORM=offscreen",
        "LC_ALL=C",
        std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
    };
    // The sanitizers' settings travel with the program, so that it reports as the tests do.
    for (const auto* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    // A name given twice would be read from its first entry: the test's replaces the default.
    for (const auto& entry : extra) {
      const auto name = entry.substr(0, entry.find('=') + 1);
      std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
      env.push_back(entry);
    }
    return env;
  }

 private:
  std::filesystem::path root_;
};

// One run of the real program; ended (SIGKILL) when the test leaves it running.
class RunningProgram {
 public:
  // `program`: the program file to run, by default the one the build made.
  RunningProgram(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& name,
                 const std::string& program = testsupport::builtProgram("tallowmere")) {
    log_ = (sandbox.root() / (name + ".log")).string();
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_ = platform::testing::spawnProgram(argv, log_, sandbox.environment(environment));
  }
  ~RunningProgram() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  void signal(int number) const { ::kill(pid_, number); }

  bool isRunning() {
    poll();
    return pid_ > 0 && !status_;
  }
  // The exit code once the program ended within `seconds`; none while it runs (or was killed).
  std::optional<int> waitForExit(int seconds = 60) {
    waitFor([this] { return !isRunning(); }, seconds);
    if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
    return WEXITSTATUS(*status_);
  }
  std::string output() const {
    std::ifstream in(log_);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  void poll() {
    if (pid_ <= 0 || status_) return;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
  }

  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string log_;
};

// What a command printed, with its exit status 0; none when it failed.
inline std::optional<std::string> commandOutput(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  return ::pclose(pipe) == 0 ? std::optional(out) : std::nullopt;
}

}  // namespace tallowmere::app::testing
