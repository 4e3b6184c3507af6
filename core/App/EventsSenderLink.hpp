#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace tallowmere {

// What the application model asks of the usage-event sender (`EventsSender`). A model made
// without one holds `NoEventsSender`: the events stay in their queue, nothing is sent.
class EventsSenderLink {
 public:
  virtual ~EventsSenderLink() = default;
  // Starts the network watch, the hourly loop and a first drain.
  virtual void start() = 0;
  // Starts a drain of the event queue unless one runs.
  virtual void kick() = 0;
  // Usage reporting was turned on, or off (by the person when `sendingItsEvent`, else by the
  // account elsewhere). Neither waits for the sender.
  virtual void turnedOn() = 0;
  virtual void turnedOff(bool sendingItsEvent) = 0;
  // At quit: ends the hourly loop and the network watch, and returns once no drain runs.
  virtual void endForQuit() = 0;
  // For the diagnostics file: when the service last stored a batch, and the events it refused
  // one by one since launch. They may wait for the sender's own queue: never on the main thread.
  virtual std::optional<std::chrono::system_clock::time_point> lastStoredAt() = 0;
  virtual std::int64_t rejectedSinceLaunch() = 0;
};

class NoEventsSender final : public EventsSenderLink {
 public:
  void start() override {}
  void kick() override { ++kicks; }
  void turnedOn() override { ++turnedOns; }
  void turnedOff(bool sendingItsEvent) override { turnedOffs.push_back(sendingItsEvent); }
  void endForQuit() override { ++ended; }
  std::optional<std::chrono::system_clock::time_point> lastStoredAt() override { return std::nullopt; }
  std::int64_t rejectedSinceLaunch() override { return 0; }

  int kicks = 0;
  int turnedOns = 0;
  int ended = 0;
  std::vector<bool> turnedOffs;
};

}  // namespace tallowmere
