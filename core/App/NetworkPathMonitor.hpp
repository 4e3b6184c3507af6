#pragma once

#include <functional>

namespace tallowmere {

// Tells its owner each time the network path becomes usable, until cancelled. The Linux one
// watches the desktop's network information; tests and programs without one use `NoNetworkPath`.
class NetworkPathMonitor {
 public:
  virtual ~NetworkPathMonitor() = default;
  // `usable` is called on a thread of the monitor's own for every usable path it is told of.
  virtual void start(std::function<void()> usable) = 0;
  virtual void cancel() = 0;
};

// Never tells of a path: the hourly drain and the owner's kicks still send.
class NoNetworkPath final : public NetworkPathMonitor {
 public:
  void start(std::function<void()>) override {}
  void cancel() override {}
};

}  // namespace tallowmere
