// Deleting everything on this computer closes the record store: the account's work that holds it
// ends first, within a bound.
#include <algorithm>
#include <future>
#include <vector>

#include "base/SerialQueue.hpp"
#include "core/App/AppModelSharingHold.hpp"
#include "core/App/AppSync.hpp"

namespace tallowmere {

namespace {

// Answers once everything queued on `queue` so far has run.
std::shared_future<void> appSyncEndingBehind(base::SerialQueue& queue) {
  auto reached = std::make_shared<std::promise<void>>();
  auto future = reached->get_future().share();
  queue.async([reached] { reached->set_value(); });
  return future;
}

}  // namespace

bool AppSync::waitForAccountWork(std::chrono::milliseconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  // Stopped engines end on the sync queue, a stopped pass on the sharing queue, each behind the
  // jobs queued before it (held deletions answered, standing shares sent) that hold the store too.
  std::vector<std::shared_future<void>> ends;
  if (syncWork_) ends.push_back(appSyncEndingBehind(*syncWork_));
  if (sharing_) ends.push_back(appSyncEndingBehind(sharing_->work));
  return std::ranges::all_of(ends, [until](const std::shared_future<void>& end) {
    return end.wait_until(until) == std::future_status::ready;
  });
}

}  // namespace tallowmere
