#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/Eventually.hpp"

namespace tallowmere::platform::testing {

// A private message bus (dbus-daemon) that stands in for the system bus (or, when asked, the
// session bus) while it lives: DBUS_SYSTEM_BUS_ADDRESS (DBUS_SESSION_BUS_ADDRESS) points to it.
// `ready()` is false when it did not come up within 10 s.
class PrivateBus {
 public:
  enum class Kind { system, session };

  explicit PrivateBus(Kind kind = Kind::system)
      : variable_(kind == Kind::system ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS") {
    folder_ = std::filesystem::temp_directory_path() /
              ("tallowmere-bus-" + std::to_string(::getpid()) + (kind == Kind::system ? "-system" : "-session"));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    address_ = "unix:path=" + (folder_ / "bus").string();
    {
      std::ofstream config(folder_ / "bus.conf");
      config << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
             << "<busconfig><type>session</type><listen>" << address_ << "</listen>"
             << "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
             << "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    }
    const std::string configArgument = "--config-file=" + (folder_ / "bus.conf").string();
    std::vector<std::string> arguments{"dbus-daemon", configArgument, "--nofork", "--nopidfile"};
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "dbus-daemon", nullptr, nullptr, argv.data(), environ) != 0) {
      pid_ = 0;
      return;
    }
    if (const char* previous = std::getenv(variable_.c_str())) previous_ = previous;
    ::setenv(variable_.c_str(), address_.c_str(), 1);
    ready_ = tallowmere::testsupport::eventually([&] {
      sd_bus* probe = nullptr;
      const bool system = variable_ == "DBUS_SYSTEM_BUS_ADDRESS";
      const bool answered = std::filesystem::exists(folder_ / "bus") &&
                            (system ? sd_bus_open_system(&probe) : sd_bus_open_user(&probe)) >= 0;
      if (probe) sd_bus_flush_close_unref(probe);
      return answered;
    });
  }

  ~PrivateBus() {
    if (previous_.empty())
      ::unsetenv(variable_.c_str());
    else
      ::setenv(variable_.c_str(), previous_.c_str(), 1);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  bool ready() const { return ready_; }

 private:
  std::string variable_;
  std::filesystem::path folder_;
  std::string address_, previous_;
  pid_t pid_ = 0;
  bool ready_ = false;
};

// A stand-in for logind on the private bus: hands out inhibitor locks (pipes whose far end it
// keeps, so it can tell when a lock was let go), answers the lid state and this process's
// session, and sends the sleep and lock signals the test asks for.
// One well-known name on a private bus, answered on a thread of its own. Handlers run with
// `lock()` held, so whoever reads what they recorded, or emits on the bus, takes the same lock.
class BusService {
 public:
  BusService(PrivateBus::Kind kind, const char* path, const char* interface, const sd_bus_vtable* table, void* data,
             const char* name) {
    if ((kind == PrivateBus::Kind::system ? sd_bus_open_system(&bus_) : sd_bus_open_user(&bus_)) < 0) return;
    if (sd_bus_add_object_vtable(bus_, nullptr, path, interface, table, data) < 0) return;
    if (sd_bus_request_name(bus_, name, 0) < 0) return;
    ready_ = true;
    thread_ = std::thread([this] {
      while (running_) {
        {
          std::lock_guard guard(mutex_);
          while (sd_bus_process(bus_, nullptr) > 0) {
          }
        }
        sd_bus_wait(bus_, 20'000);
      }
    });
  }
  ~BusService() {
    stop();
    if (bus_) sd_bus_flush_close_unref(bus_);
  }
  BusService(const BusService&) = delete;
  BusService& operator=(const BusService&) = delete;

  // No handler runs once it returns.
  void stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }
  bool ready() const { return ready_; }
  sd_bus* bus() const { return bus_; }
  std::mutex& lock() { return mutex_; }

 private:
  sd_bus* bus_ = nullptr;
  std::mutex mutex_;
  std::thread thread_;
  std::atomic<bool> running_{true};
  bool ready_ = false;
};

class MockLogind {
 public:
  struct Inhibitor {
    std::string what, why, mode;
    int watch = -1;  // our end of the pipe: hangs up once every copy of the lock is closed
  };

  static constexpr const char* sessionPath = "/org/freedesktop/login1/session/test";

  MockLogind() = default;

  ~MockLogind() {
    service_.stop();
    for (auto& inhibitor : inhibitors_)
      if (inhibitor.watch >= 0) ::close(inhibitor.watch);
  }

  bool ready() const { return service_.ready(); }
  void setLidClosed(bool closed) { lidClosed_ = closed; }

  std::vector<Inhibitor> inhibitors() {
    std::lock_guard guard(service_.lock());
    return inhibitors_;
  }

  // Whether inhibitor `i` is still held by the program (waits up to 5 s for a release when
  // `expectReleased`).
  bool isHeld(std::size_t i, bool expectReleased = false) {
    int fd = -1;
    {
      std::lock_guard guard(service_.lock());
      if (i >= inhibitors_.size()) return false;
      fd = inhibitors_[i].watch;
    }
    // A release closes the pipe at once. Expecting one, wait for it as long as a busy machine may
    // need; otherwise only look.
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, expectReleased ? 60'000 : 0) == 0;
  }

  // Waits for at least `count` inhibitor requests.
  bool waitForInhibitors(std::size_t count) {
    return tallowmere::testsupport::eventually([&] { return inhibitors().size() >= count; });
  }

  void prepareForSleep(bool sleeping) {
    std::lock_guard guard(service_.lock());
    sd_bus_emit_signal(service_.bus(), "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                       "b", int(sleeping));
    sd_bus_flush(service_.bus());
  }

  void prepareForShutdown(bool starting) {
    std::lock_guard guard(service_.lock());
    sd_bus_emit_signal(service_.bus(), "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                       "PrepareForShutdown", "b", int(starting));
    sd_bus_flush(service_.bus());
  }

  void sessionSignal(const char* name) {
    std::lock_guard guard(service_.lock());
    sd_bus_emit_signal(service_.bus(), sessionPath, "org.freedesktop.login1.Session", name, "");
    sd_bus_flush(service_.bus());
  }

 private:
  static int inhibit(sd_bus_message* call, void* data, sd_bus_error*) {
    auto* self = static_cast<MockLogind*>(data);
    const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
    if (sd_bus_message_read(call, "ssss", &what, &who, &why, &mode) < 0) return -EINVAL;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return -errno;
    self->inhibitors_.push_back({what, why, mode, ends[0]});
    const int sent = sd_bus_reply_method_return(call, "h", ends[1]);
    ::close(ends[1]);
    return sent;
  }
  static int sessionByPID(sd_bus_message* call, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(call, "o", sessionPath);
  }
  static int lid(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data, sd_bus_error*) {
    return sd_bus_message_append(reply, "b", int(static_cast<MockLogind*>(data)->lidClosed_.load()));
  }
  static const sd_bus_vtable* managerTable() {
    static const sd_bus_vtable table[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Inhibit", "ssss", "h", inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("GetSessionByPID", "u", "o", sessionByPID, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_PROPERTY("LidClosed", "b", lid, 0, 0),
        SD_BUS_SIGNAL("PrepareForSleep", "b", 0),
        SD_BUS_SIGNAL("PrepareForShutdown", "b", 0),
        SD_BUS_VTABLE_END,
    };
    return table;
  }

  std::atomic<bool> lidClosed_{false};
  std::vector<Inhibitor> inhibitors_;
  // Last: its thread calls the handlers, which use the members above.
  BusService service_{
      PrivateBus::Kind::system, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", managerTable(), this,
      "org.freedesktop.login1"};
};

}  // namespace tallowmere::platform::testing
