/*
 * Copies the account's session and lock state on each change, so that worker threads can read them
 * under a mutex without touching the account model. Service calls and a fresh read of the records
 * lock still go through the model, which is held weakly.
 */
#include "app/Shell/ShellReportsAccount.hpp"

#include <chrono>
#include <future>

#include "base/MainQueue.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountModelAuthorized.hpp"
#include "core/App/AppModel.hpp"

namespace tallowmere::app {

ShellReportsAccount::ShellReportsAccount(std::shared_ptr<AppModel> app, base::MainQueue& mainQueue)
    : app_(app), mainQueue_(mainQueue) {
  observation_ = app->account().changeNotifier().observe([this] { copy(); });
  // Fills the copy at once, without waiting for a first change.
  copy();
}

void ShellReportsAccount::copy() {
  auto app = app_.lock();
  if (!app) return;
  const auto& account = app->account();
  std::lock_guard guard(lock_);
  const auto& session = account.session();
  // A session counts only while signed in: one that remains with signedIn false is copied as
  // nullopt, and locked_ becomes false.
  session_ = session && account.state().signedIn ? std::optional(Session{session->accountID, session->email}) : std::nullopt;
  locked_ = account.state().signedIn && account.state().locked;
}

std::optional<ReportsAccount::Session> ShellReportsAccount::session() const {
  std::lock_guard guard(lock_);
  return session_;
}

bool ShellReportsAccount::recordsLocked() const {
  std::lock_guard guard(lock_);
  return session_ && locked_;
}

ServiceDone ShellReportsAccount::authorized(const Call& call) {
  auto app = app_.lock();
  if (!app) return std::unexpected(ServiceError(ServiceRefused{401, "account.session_expired", std::nullopt}));
  // authorized() is used with a value type here, so success travels as true and is dropped at the
  // end.
  auto result = app->account().authorized<bool>([&](const std::string& token) -> ServiceResult<bool> {
    auto done = call(token);
    if (!done) return std::unexpected(done.error());
    return true;
  });
  if (!result) return std::unexpected(result.error());
  return {};
}

// The account model reads the lock on the main thread; a worker waits for it, but never past a
// few seconds: a program that is ending no longer turns its main queue.
void ShellReportsAccount::readRecordsLock() {
  // Shared, because the callback may still set the promise after the ten-second wait has given up
  // and this call has returned.
  auto finished = std::make_shared<std::promise<void>>();
  auto read = finished->get_future();
  mainQueue_.post([app = app_, finished] {
    auto held = app.lock();
    // With no model to ask, the worker is released at once instead of waiting out the limit.
    if (!held) return finished->set_value();
    held->account().readRecordsLock([finished] { finished->set_value(); });
  });
  (void)read.wait_for(std::chrono::seconds(10));
}

}  // namespace tallowmere::app
