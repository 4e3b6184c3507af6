/*
 * Starts a pulseaudio process for a test, waits until it takes connections, and ends it and
 * removes its folder in the destructor. The constructor writes the start-up script, spawns the
 * server and points PULSE_SERVER at its socket, so code under test finds it without being told.
 * control() names the address in its own command, while playTone() relies on that variable. The
 * variable belongs to the whole process, so where two servers overlap, the later one has to be
 * destroyed first.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include <pulse/simple.h>

#include "platform/Capture/PulseConnection.hpp"
#include "platform/Capture/tests/SpawnedProgram.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::platform::testing {

// A private sound server for one test: `pulseaudio` with a null output "tallowmere_test"
// (48 kHz stereo) and its own socket in a fresh folder; PULSE_SERVER points there while it
// lives. Every wait is bounded; `ready()` is false when no server came up within 10 s.
class PulseServer {
 public:
  // `extraConfiguration`: further lines of the server's start-up script.
  explicit PulseServer(const std::string& extraConfiguration = "") {
    // The process id keeps test programs running side by side apart, the counter the servers
    // within one: process 1234 uses tallowmere-pulse-1234-0, then -1.
    folder_ = std::filesystem::temp_directory_path() /
              ("tallowmere-pulse-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    socket_ = (folder_ / "native").string();
    {
      // The block closes the file, so the whole script is on disk before the server reads it.
      std::ofstream config(folder_ / "server.pa");
      // Lines run in order: the output must exist before it is made the default, and the extra
      // lines come last so that they can build on tallowmere_test.monitor.
      config << "load-module module-null-sink sink_name=tallowmere_test rate=48000 channels=2\n"
             << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket_ << "\n"
             << "set-default-sink tallowmere_test\n"
             << extraConfiguration;
    }
    const std::string home = "HOME=" + folder_.string();
    const std::string runtime = "XDG_RUNTIME_DIR=" + folder_.string();
    const std::string config = "XDG_CONFIG_HOME=" + folder_.string();
    const std::string path = std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    std::vector<std::string> environment{home, runtime, config, path};
    const std::string script = (folder_ / "server.pa").string();
    // -n skips the usual start-up script and -F names this one. The idle time of -1 keeps the
    // server up while no client is connected, and without a pid file it can run beside another
    // server of the same user.
    std::vector<std::string> arguments{
        "pulseaudio",        "--daemonize=no",     "-n", "-F", script, "--exit-idle-time=-1", "--use-pid-file=no",
        "--disable-shm=yes", "--log-target=stderr"};
    const pid_t spawned = spawnProgram(arguments, (folder_ / "server.log").string(), environment);
    if (spawned < 0) {
      pid_ = 0;
      return;
    }
    pid_ = spawned;
    const char* previous = std::getenv("PULSE_SERVER");
    // Copied, because the setenv below may invalidate the pointer that getenv returned.
    if (previous) previous_ = previous;
    ::setenv("PULSE_SERVER", address().c_str(), 1);
    // The socket file alone does not prove that the server answers, so a connection has to open as
    // well.
    ready_ = tallowmere::testsupport::eventually(
        [&] { return std::filesystem::exists(socket_) && PulseConnection::open("probe"); });
  }

  ~PulseServer() {
    if (previous_.empty())
      ::unsetenv("PULSE_SERVER");
    else
      ::setenv("PULSE_SERVER", previous_.c_str(), 1);
    // The server ends before its folder is removed, so it does not write there meanwhile. The
    // removal takes an error code because a destructor must not throw.
    end();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Ends the server now, as if it crashed.
  void end() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      // With WNOHANG, 0 means the child is still running; any other result ends the loop. After 5
      // s the server is killed and collected with a blocking wait, so no zombie stays behind.
      while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          ::kill(pid_, SIGKILL);
          ::waitpid(pid_, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      // Makes a second call do nothing; the old number may by then belong to another process.
      pid_ = 0;
    }
  }

  bool ready() const { return ready_; }
  std::string address() const { return "unix:" + socket_; }
  std::string log() const {
    std::ifstream in(folder_ / "server.log");
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Runs pactl against this server; true when it succeeded.
  bool control(const std::string& arguments) const {
    // The arguments pass through a shell, so they are split at spaces and need quoting where that
    // matters. A pactl that hangs is ended after 10 s and counts as a failure.
    const std::string command = "PULSE_SERVER=" + address() + " timeout 10 pactl " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }

  // Plays `seconds` of a sine of `hertz` at `amplitude` on both channels of `sink` (absent: default).
  bool playTone(double hertz, double amplitude, double seconds, const char* sink = nullptr) const {
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, 48000, 2};
    int error = 0;
    pa_simple* player = pa_simple_new(nullptr, "tallowmere test tone", PA_STREAM_PLAYBACK, sink, "tone", &format,
                                      nullptr, nullptr, &error);
    if (!player) return false;
    const int frames = int(seconds * format.rate);
    // Two interleaved channels: 0.5 s is 24000 frames and 48000 floats.
    std::vector<float> samples(std::size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
      const float value = float(amplitude * std::sin(2 * std::numbers::pi * hertz * i / format.rate));
      samples[2 * std::size_t(i)] = value;
      samples[2 * std::size_t(i) + 1] = value;
    }
    // Writing returns once the samples are handed over; draining waits until they have been
    // played, so the call lasts about as long as the tone.
    const bool written = pa_simple_write(player, samples.data(), samples.size() * sizeof(float), &error) == 0 &&
                         pa_simple_drain(player, &error) == 0;
    pa_simple_free(player);
    return written;
  }

 private:
  // One counter for the whole program, even when several test files include this header.
  static int& counter() {
    static int value = 0;
    return value;
  }

  std::filesystem::path folder_;
  std::string socket_;
  std::string previous_;
  pid_t pid_ = 0;
  bool ready_ = false;
};

}  // namespace tallowmere::platform::testing
