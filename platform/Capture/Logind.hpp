#pragma once

#include <optional>
#include <string>

struct sd_bus;

namespace tallowmere::platform {

// A connection to the system bus for talking to logind, the login manager that handles sleep,
// lock screens, idle and the lid. Every call waits at most `callLimitSeconds`. Not thread-safe:
// each user keeps its own and serialises its calls.
class Logind {
 public:
  static constexpr int callLimitSeconds = 5;

  // Nothing when the system bus cannot be reached.
  static std::optional<Logind> connect();
  Logind(Logind&& other) noexcept;
  Logind& operator=(Logind&& other) noexcept;
  ~Logind();

  // An inhibitor lock: `what` is "idle", "sleep"…, `mode` "block" or "delay". The lock lasts
  // until the returned file descriptor is closed; nothing when logind refused it.
  std::optional<int> inhibit(const char* what, const char* why, const char* mode);
  // Whether the lid is closed; nothing when logind could not tell.
  std::optional<bool> lidClosed();
  // The object path of this program's login session, for its Lock and Unlock signals.
  std::optional<std::string> sessionPath();

  sd_bus* bus() const { return bus_; }

 private:
  explicit Logind(sd_bus* bus) : bus_(bus) {}
  sd_bus* bus_ = nullptr;
};

}  // namespace tallowmere::platform
