// The approval watcher inside the application: made once over the account model, started whenever
// the account's records open (at launch, when the panel opens, after unlocking and every sign-in)
// and stopped when the session ends here. Both sides of device approval pause on the clock that
// counts through sleep.
#include <memory>

#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/ApprovalWatcher.hpp"
#include "core/App/AppModel.hpp"
#include "core/Sync/SyncSleeper.hpp"

namespace tallowmere {

void AppModel::makeApprovalWatcher() {
  auto sleeper = std::make_shared<BootClockSleeper>();
  account_->approval().approvalPause = [sleeper](std::chrono::nanoseconds duration, std::stop_token stop) {
    sleeper->sleep(duration, std::move(stop));
  };
  approvalWatcher_ = std::make_unique<ApprovalWatcher>(account_, mainQueue_);
  std::weak_ptr<AppModel> weak = weak_from_this();
  partsHeard_.push_back(account_->recordsOpened.listen([weak] {
    if (auto model = weak.lock()) model->approvalWatcher_->start();
  }));
}

}  // namespace tallowmere
