/*
 * Asks logind over the system bus for inhibitor locks, the lid state and the session path. Each
 * object owns one bus connection, which moves with it and is flushed and closed at the end. The
 * queries share a pattern: call, copy what is needed out of the reply, then free reply and error,
 * because the reply's contents die with it.
 */
#include "platform/Capture/Logind.hpp"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace tallowmere::platform {
namespace {

constexpr const char* service = "org.freedesktop.login1";
constexpr const char* managerPath = "/org/freedesktop/login1";
constexpr const char* manager = "org.freedesktop.login1.Manager";

}  // namespace

std::optional<Logind> Logind::connect() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) return std::nullopt;
  // sd-bus counts in microseconds: 5 seconds become 5,000,000.
  sd_bus_set_method_call_timeout(bus, std::uint64_t(callLimitSeconds) * 1'000'000);
  return Logind(bus);
}

Logind::Logind(Logind&& other) noexcept : bus_(std::exchange(other.bus_, nullptr)) {}

Logind& Logind::operator=(Logind&& other) noexcept {
  // Without this test a self-move would close the very connection it is meant to keep.
  if (this != &other) {
    if (bus_) sd_bus_flush_close_unref(bus_);
    bus_ = std::exchange(other.bus_, nullptr);
  }
  return *this;
}

Logind::~Logind() {
  if (bus_) sd_bus_flush_close_unref(bus_);
}

std::optional<int> Logind::inhibit(const char* what, const char* why, const char* mode) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  std::optional<int> lock;
  if (sd_bus_call_method(bus_, service, managerPath, manager, "Inhibit", &error, &reply, "ssss", what, "Tallowmere",
                         why, mode) >= 0) {
    int fd = -1;
    // The message owns its descriptor: keep a copy of our own.
    if (sd_bus_message_read(reply, "h", &fd) >= 0 && fd >= 0) {
      // Unreferencing the reply closes `fd`, so only the copy keeps the lock alive. Numbers start
      // at 3 to stay clear of the standard streams, and close-on-exec keeps started programs from
      // holding the lock open.
      const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
      if (copy >= 0) lock = copy;
    }
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return lock;
}

std::optional<bool> Logind::lidClosed() {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  // sd-bus writes a D-Bus boolean as an `int`; a C++ `bool` would be too small for it.
  int closed = 0;
  const int result =
      sd_bus_get_property_trivial(bus_, service, managerPath, manager, "LidClosed", &error, 'b', &closed);
  sd_bus_error_free(&error);
  if (result < 0) return std::nullopt;
  return closed != 0;
}

std::optional<std::string> Logind::sessionPath() {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  std::optional<std::string> path;
  auto readPath = [&] {
    const char* text = nullptr;
    // `text` points into the reply, so it is copied into the string before the reply is released.
    if (sd_bus_message_read(reply, "o", &text) >= 0 && text) path = text;
  };
  if (sd_bus_call_method(bus_, service, managerPath, manager, "GetSessionByPID", &error, &reply, "u",
                         std::uint32_t(::getpid())) >= 0)
    readPath();
  // A program started outside a session (a service, a terminal multiplexer) still belongs to
  // the person's graphical session when the desktop says which one.
  if (!path) {
    if (const char* id = std::getenv("XDG_SESSION_ID")) {
      // Both variables are used again for the second call, so the first reply and error are
      // released and reset beforehand.
      sd_bus_message_unref(reply);
      reply = nullptr;
      sd_bus_error_free(&error);
      if (sd_bus_call_method(bus_, service, managerPath, manager, "GetSession", &error, &reply, "s", id) >= 0)
        readPath();
    }
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return path;
}

}  // namespace tallowmere::platform
