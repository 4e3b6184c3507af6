/*
 * Keeps a copy of the account's session and records lock under a mutex, so readers need not touch
 * the account model. Each account change runs copy(), which tells observers only if the pair
 * differs. The account is held weakly, so every use locks it first and copes with its absence.
 */
#include "core/App/AccountReports.hpp"

#include <chrono>
#include <future>

#include "base/MainQueue.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountModelAuthorized.hpp"

namespace tallowmere {

AccountReports::AccountReports(std::shared_ptr<AccountModel> account, base::MainQueue& mainQueue)
    : account_(account), mainQueue_(mainQueue), notifier_(mainQueue) {
  observation_ = account->changeNotifier().observe([this] { copy(); });
  copy();
}

void AccountReports::copy() {
  auto account = account_.lock();
  if (!account) return;
  const auto& session = account->session();
  const bool signedIn = account->state().signedIn;
  auto now = session && signedIn ? std::optional(Session{session->accountID, session->email}) : std::nullopt;
  const bool locked = signedIn && account->state().locked;
  {
    std::lock_guard guard(lock_);
    // An account change that leaves both values alone ends here, without waking observers.
    if (now == session_ && locked == locked_) return;
    session_ = std::move(now);
    locked_ = locked;
  }
  // Runs after the guard is released, so an observer can call session() without blocking on lock_.
  notifier_.notifyChanged();
}

base::Observation AccountReports::observe(std::function<void()> observer) {
  return notifier_.observe(std::move(observer));
}

std::optional<ReportsAccount::Session> AccountReports::session() const {
  std::lock_guard guard(lock_);
  return session_;
}

bool AccountReports::recordsLocked() const {
  std::lock_guard guard(lock_);
  // Signed in and locked but with a null session, copy() stores nullopt and true; this still
  // returns false.
  return session_ && locked_;
}

ServiceDone AccountReports::authorized(const Call& call) {
  auto account = account_.lock();
  if (!account) return std::unexpected(ServiceError(ServiceRefused{401, "account.session_expired", std::nullopt}));
  auto result = account->authorized<bool>([&](const std::string& token) -> ServiceResult<bool> {
    auto done = call(token);
    if (!done) return std::unexpected(done.error());
    // The account's call needs a value type, so true marks success and is dropped below.
    return true;
  });
  if (!result) return std::unexpected(result.error());
  return {};
}

// The account model reads the lock on the main thread; a worker waits for it, but never past a
// few seconds: a program that is ending no longer turns its main queue.
void AccountReports::readRecordsLock() {
  // Shared with the posted task, so a result arriving after the wait times out still has a live
  // promise to set.
  auto finished = std::make_shared<std::promise<void>>();
  auto read = finished->get_future();
  mainQueue_.post([account = account_, finished] {
    auto held = account.lock();
    // Without this, a vanished account would cost the worker the full ten seconds.
    if (!held) return finished->set_value();
    held->readRecordsLock([finished] { finished->set_value(); });
  });
  (void)read.wait_for(std::chrono::seconds(10));
}

}  // namespace tallowmere
