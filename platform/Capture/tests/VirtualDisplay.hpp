#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Capture/tests/SpawnedProgram.hpp"

extern char** environ;

namespace tallowmere::platform::testing {

// A virtual X display (Xvfb) for one test; DISPLAY points to it while it lives. `ready()` is
// false when it did not accept a connection within 10 s.
class VirtualDisplay {
 public:
  VirtualDisplay(int width, int height) {
    for (int attempt = 0; attempt < 20 && !ready_; ++attempt) {
      number_ = 100 + int((::getpid() * 7 + attempt * 13) % 800);
      if (std::filesystem::exists("/tmp/.X" + std::to_string(number_) + "-lock")) continue;
      const std::string name = ":" + std::to_string(number_);
      const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      std::vector<std::string> arguments{"Xvfb", name, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
      const pid_t spawned = spawnProgram(arguments, "/dev/null");
      if (spawned > 0) pid_ = spawned;
      if (spawned < 0) return;
      // As long as a busy machine may need for the server to come up.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (std::chrono::steady_clock::now() < deadline && !ready_) {
        xcb_connection_t* probe = xcb_connect(name.c_str(), nullptr);
        ready_ = xcb_connection_has_error(probe) == 0;
        xcb_disconnect(probe);
        int status = 0;
        if (!ready_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {  // lost the race for the number
          pid_ = 0;
          break;
        }
        if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    if (!ready_) return;
    if (const char* previous = std::getenv("DISPLAY")) previous_ = previous;
    ::setenv("DISPLAY", (":" + std::to_string(number_)).c_str(), 1);
  }

  ~VirtualDisplay() {
    restoreEnvironment();
    end();
  }

  bool ready() const { return ready_; }
  std::string name() const { return ":" + std::to_string(number_); }

  // Paints the root window one colour (red, green, blue 0…255).
  void paint(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    xcb_connection_t* connection = xcb_connect(name().c_str(), nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const std::uint32_t pixel = (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) | blue;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_BACK_PIXEL, &pixel);
    xcb_clear_area(connection, 0, screen->root, 0, 0, 0, 0);
    xcb_aux_sync(connection);
    xcb_disconnect(connection);
  }

  // Stops the server where it stands, as a busy machine keeps it from answering, and lets it go on.
  void pause() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
  }
  void resume() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
  }

  // Ends the server now, as if it crashed.
  void end() {
    if (pid_ > 0) {
      ::kill(pid_, SIGCONT);  // a stopped server would not take its end
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = 0;
    }
  }

 private:
  static void xcb_aux_sync(xcb_connection_t* connection) {
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  }
  void restoreEnvironment() {
    if (!ready_) return;
    if (previous_.empty())
      ::unsetenv("DISPLAY");
    else
      ::setenv("DISPLAY", previous_.c_str(), 1);
  }

  int number_ = 0;
  pid_t pid_ = 0;
  bool ready_ = false;
  std::string previous_;
};

}  // namespace tallowmere::platform::testing
