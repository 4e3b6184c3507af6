#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/SerialQueue.hpp"
#include "base/UUID.hpp"
#include "core/App/EventsSenderLink.hpp"
#include "core/App/NetworkPathMonitor.hpp"
#include "core/Events/Events.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Service/ServiceClient.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

// Moves the queued usage events to the service in batches of at most `batchLimit` events and
// `batchBytes` bytes, batch after batch until the queue is empty, a post fails or sending is not
// allowed. A drain begins at `start`, every hour, when the network path becomes usable, on `kick`
// and when a wait it set itself has passed. An actor: all of its state lives on its own serial
// queue "app.tallowmere.events.send", where the blocking queue and service calls run; callers
// never wait for it except through `sendOnce` and `settle`.
//
// A batch holds the events of one account only: the signed-in account's go with its access
// token, any other's (and those of no account) without one, so that one account's events never
// count for another after a switch.
class EventsSender final : public EventsSenderLink, public std::enable_shared_from_this<EventsSender> {
 public:
  static constexpr std::int64_t batchLimit = 500;
  static constexpr std::int64_t batchBytes = 240 * 1024;
  static constexpr double sendEvery = 3600;

  using Date = std::chrono::system_clock::time_point;
  using Send = std::function<ServiceResult<EventsAnswer>(const std::string& accessToken)>;

  struct Setup {
    std::shared_ptr<Events> events;
    std::shared_ptr<ServiceClient> service;
    std::function<bool()> consent;  // whether usage reporting is allowed now
    std::function<std::optional<base::UUID>()> signedInAccount;
    // Runs the send with the signed-in account's access token.
    std::function<ServiceResult<EventsAnswer>(const Send&)> authorize;
    // The service said the account has usage reporting off; called on the sender's queue, so the
    // owner posts its work elsewhere and never waits for the sender in it.
    std::function<void()> accountTurnedOff;
    std::shared_ptr<marlowgate::Log> log;
    std::function<Date()> now;
    // Runs the work on the sender's queue after that many seconds; by default the queue's timer.
    std::function<void(double seconds, std::function<void()> work)> after;
    std::function<double()> random;  // in [0, 1)
    std::shared_ptr<NetworkPathMonitor> path = std::make_shared<NoNetworkPath>();
    std::function<void()> networkReturned;  // after every kick a usable path caused
  };

  struct Stored {
    std::int64_t accepted = 0;
    std::int64_t rejected = 0;
    bool operator==(const Stored&) const = default;
  };
  struct Kept {
    double waitSeconds = 0;
    bool operator==(const Kept&) const = default;
  };
  struct Halved {
    std::int64_t nextSize = 0;
    bool operator==(const Halved&) const = default;
  };
  struct NothingToSend {
    bool operator==(const NothingToSend&) const = default;
  };
  struct NotAllowed {
    bool operator==(const NotAllowed&) const = default;
  };
  struct TurnedOffByAccount {
    bool operator==(const TurnedOffByAccount&) const = default;
  };
  using Outcome = std::variant<Stored, Kept, Halved, NothingToSend, NotAllowed, TurnedOffByAccount>;

  static std::shared_ptr<EventsSender> make(Setup setup);
  ~EventsSender() override;

  void start() override;
  void kick() override;
  void stop();
  void endForQuit() override;
  // Usage reporting was turned on: the queue is emptied, the wait and failures forgotten, a drain
  // begun.
  void turnedOn() override;
  // Usage reporting was turned off: sending stops at once; when the person turned it off, the
  // newest "usage_reporting_turned_off" goes alone; then the queue is emptied.
  void turnedOff(bool sendingItsEvent) override;

  // One step without the wait, and waiting for the queue to be idle: for stepping in tests.
  Outcome sendOnce();
  void settle();

  std::optional<Date> lastStoredAt() override;
  std::int64_t rejectedSinceLaunch() override;
  bool stopped() const { return stopped_.load(); }

 private:
  explicit EventsSender(Setup setup);

  void drain();
  Outcome step();
  Outcome post(const std::vector<QueuedEvent>& batch);
  Outcome failed(const ServiceError& error, std::size_t batchSize);
  double backOff();
  void armHourly();

  Setup setup_;
  std::atomic<bool> stopped_ = false;
  // On the queue only:
  std::optional<Date> lastStoredAt_;
  std::int64_t rejectedSinceLaunch_ = 0;
  std::int64_t failures_ = 0;
  std::optional<std::int64_t> sizeAfterRefusal_;
  std::optional<Date> waitUntil_;
  bool hourly_ = false;
  std::uint64_t hourlyGeneration_ = 0;
  bool drainQueued_ = false;
  base::SerialQueue queue_{"app.tallowmere.events.send"};  // last: stops before the state goes
};

}  // namespace tallowmere
