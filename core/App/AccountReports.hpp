#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "base/ChangeNotifier.hpp"
#include "core/Reports/ReportsAccount.hpp"

namespace base {
class MainQueue;
}

namespace tallowmere {

class AccountModel;

// The report parts' view of the person's account, over the account model: the session and the
// records lock are copied on the main thread at every change of the account, so the report
// workers read them under a lock; signed-in calls go through the account model's own (refreshing
// the token once after a 401). Made on the main thread; the rest from any thread.
class AccountReports final : public ReportsAccount {
 public:
  AccountReports(std::shared_ptr<AccountModel> account, base::MainQueue& mainQueue);

  std::optional<Session> session() const override;
  bool recordsLocked() const override;
  ServiceDone authorized(const Call& call) override;
  void readRecordsLock() override;
  [[nodiscard]] base::Observation observe(std::function<void()> observer) override;

 private:
  void copy();

  std::weak_ptr<AccountModel> account_;
  base::MainQueue& mainQueue_;
  mutable std::mutex lock_;
  std::optional<Session> session_;
  bool locked_ = false;
  base::ChangeNotifier notifier_;
  base::Observation observation_;
};

}  // namespace tallowmere
