#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "core/App/NetworkPathMonitor.hpp"
#include "platform/Network/NetworkPath.hpp"

namespace tallowmere::platform {

// The network as Qt's network information sees it (NetworkManager on most desktops). Only a
// network reported as disconnected makes a part wait; without a backend, or while the state is
// unknown, nothing waits. Made on the main thread; waited on from any thread. As the events
// sender's monitor it tells of every change to a reachable network, on the thread Qt reports it on.
class QtNetworkPath final : public NetworkPath, public NetworkPathMonitor {
 public:
  QtNetworkPath();
  ~QtNetworkPath() override;

  bool waitUntilReachable(std::chrono::steady_clock::time_point deadline, std::stop_token stop) override;
  void start(std::function<void()> usable) override;
  void cancel() override;

 private:
  struct State {
    std::mutex lock;
    std::condition_variable_any changed;
    bool offline = false;
    std::function<void()> usable;  // the monitor's owner, while started
  };
  std::shared_ptr<State> state_;
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace tallowmere::platform
