#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "base/SerialQueue.hpp"
#include "base/UUID.hpp"
#include "core/Library/LibrarySharesPass.hpp"
#include "core/Service/ServiceSharing.hpp"

namespace base {
class MainQueue;
}

namespace tallowmere {

class SharesPass;

// What the application model keeps of sharing: the signed-in account's pass and the library's
// link to it, what the pass last handed over, and the queues its blocking work runs on. Main
// thread, but for the queues and the flag the pass's signed-in calls read.
struct AppModelSharingHold {
  explicit AppModelSharingHold(base::MainQueue& mainQueue) : notifier(mainQueue) {}

  std::shared_ptr<SharesPass> pass;
  std::shared_ptr<LibrarySharesPass> link;
  // False once the pass's account is no longer the signed-in one: its calls get no token.
  std::shared_ptr<std::atomic<bool>> signedIn;
  // The end of the last pass let go; the next account's loop starts after it.
  std::shared_future<void> lastEnded;
  std::vector<SharingAgreement> agreements;
  std::int64_t agreementsRevision = 0;
  std::map<base::UUID, base::UUID> receivedFrom;
  // Told whenever the agreements or senders are handed over and when a pass comes or goes.
  base::ChangeNotifier notifier;
  // Where a pass is stopped and let go, and the standing shares of a final transcript are made.
  base::SerialQueue work{"app.tallowmere.shares-work"};
  // The library's actions and passes over the link; shared with every link made.
  std::shared_ptr<LibrarySharesWorkers> workers = std::make_shared<LibrarySharesWorkers>();
};

}  // namespace tallowmere
