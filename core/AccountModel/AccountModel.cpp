// The account model's state: construction, restoring at launch, adopting a session, the account
// key and the facts of a keys answer.
#include "core/AccountModel/AccountModel.hpp"

#include <condition_variable>
#include <mutex>

#include "base/SerialQueue.hpp"

#include "base/Random.hpp"
#include "core/Account/AccountKeyStore.hpp"
#include "core/Account/DeviceModel.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Environment/EventContextHolder.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/LogValue.hpp"

namespace tallowmere {

AccountModel::AccountModel(AppEnvironment environment, std::function<void()> deleteLocalData,
                           base::MainQueue& mainQueue)
    : environment_(std::move(environment)),
      deleteLocalData_(std::move(deleteLocalData)),
      mainQueue_(mainQueue),
      service_(environment_.service),
      keyStore_(environment_.accountKeys),
      local_(environment_.secrets, environment_.identifiers.userID),
      notifier_(mainQueue),
      queue_(mainQueue) {
  webHandover = std::make_shared<ServiceWebHandover>(service_);
  approvalPauses_ = std::make_unique<base::SerialQueue>("app.tallowmere.approval-poll");
  // Until the application gives one on the clock that counts through sleep: the ordinary one.
  approvalPause = [](std::chrono::nanoseconds duration, std::stop_token stop) {
    std::mutex lock;
    std::condition_variable_any wake;
    std::unique_lock held(lock);
    wake.wait_for(held, stop, duration, [] { return false; });
  };
  restore();
}

std::shared_ptr<AccountModel> AccountModel::make(AppEnvironment environment, std::function<void()> deleteLocalData,
                                                 base::MainQueue& mainQueue) {
  // A supplier on an engine's queue may hold the last reference: the model still goes on the
  // main thread, where its queue can be closed and its observers live.
  return std::shared_ptr<AccountModel>(new AccountModel(std::move(environment), std::move(deleteLocalData), mainQueue),
                                       [&mainQueue](AccountModel* model) {
                                         if (mainQueue.isMainThread()) {
                                           delete model;
                                           return;
                                         }
                                         mainQueue.post([model] { delete model; });
                                       });
}

AccountModel::~AccountModel() {
  queue_.close();
  // A pause under way ends at once; its next check never starts on the closed queue.
  approvalPoll_.request_stop();
  approvalPauses_.reset();
  keepUnsavedSession();
}

marlowgate::Log& AccountModel::log() const { return *environment_.log; }

std::chrono::system_clock::time_point AccountModel::now() const { return environment_.clock->wallTime(); }

void AccountModel::record(const TallowmereEvent& event) const { environment_.record(event); }

base::Bytes AccountModel::randomBytes(std::size_t count) {
  base::Bytes bytes(count);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(base::randomUInt64() & 0xff);
  return bytes;
}

void AccountModel::setSession(std::optional<AccountSession> session) {
  environment_.eventContext->setAccountID(session ? std::optional(session->accountID) : std::nullopt);
  session_.set(std::move(session));
}

void AccountModel::storeAndSet(const AccountSession& session) {
  auto written = local_.write(session);
  sessionUnsaved_ = !written;
  if (!written) logSecretsUnavailable(written.error().status);
  setSession(session);
}

void AccountModel::keepUnsavedSession() {
  if (!sessionUnsaved_) return;
  if (!*session_) {
    sessionUnsaved_ = false;
    return;
  }
  storeAndSet(**session_);
}

void AccountModel::logSecretsUnavailable(std::int32_t status) const {
  log().error(LogCategories::storage, "storage.secrets_unavailable", {{"status", marlowgate::LogValue::status(status)}});
}

bool AccountModel::keepAccountKey(const base::UUID& accountID, const AccountKey& key) const {
  auto written = keyStore_->write(accountID, key.bytes());
  if (!written) logSecretsUnavailable(written.error().status);
  return written.has_value();
}

void AccountModel::restore() {
  syncOn_.set(environment_.settings.account().syncOn());
  setSession(local_.session());
  if (!local_.pendingKeyIsReplacement()) pendingRecoveryKey_.set(local_.pendingRecoveryKey());
  pendingKeyNeedsProof_.set(pendingRecoveryKey_->has_value());

  if (!*session_) {
    state_.set(AccountState::noAccount());
    keyPresent_.set(false);
    return;
  }
  const auto& held = **session_;
  auto read = keyStore_->read(held.accountID);
  if (!read) {
    // A locked keyring is not a lost key: the session stays, and the next launch may read it.
    keyPresent_.set(false);
    logSecretsUnavailable(read.error().status);
    state_.set(AccountState::signedInWith(held.passwordCopyStale));
  } else if (!*read && !held.passwordCopyStale) {
    // A session whose key vanished from this computer could open nothing: it is dropped here
    // rather than shown as signed in.
    keyPresent_.set(false);
    log().error(LogCategories::account, "keys.missing_on_device");
    local_.removeSession();
    setSession(std::nullopt);
    state_.set(AccountState::noAccount());
  } else if (!*read) {
    keyPresent_.set(false);
    state_.set(AccountState::signedInWith(true));
  } else {
    keyPresent_.set(!(*read)->empty());
    state_.set(AccountState::signedInWith(held.passwordCopyStale));
  }
}

std::optional<AccountKey> AccountModel::accountKey() const {
  if (!*session_ || (*session_)->passwordCopyStale) return std::nullopt;
  auto read = keyStore_->read((*session_)->accountID);
  if (!read || !*read) return std::nullopt;
  return AccountKey::fromBytes(**read);
}

void AccountModel::resumeSync() {
  if (!state_->isOpen() || !accountKey()) return;
  if (recordsOpened) recordsOpened();
  if (*syncOn_ && state_->isOpen() && accountKey()) {
    keyPresent_.set(true);
    if (syncSwitched) syncSwitched(true);
  }
}

void AccountModel::adopt(const ServiceSession& service, const base::UUID& accountID, const std::string& email,
                         bool stale, const std::vector<KeyCopyKind>& copies) {
  AccountSession next;
  next.accountID = accountID;
  next.email = email;
  next.deviceID = service.deviceID;
  next.accessToken = service.accessToken;
  next.accessExpiresAt = marlowgate::Timestamp::inLocalZone(service.accessExpiresAt);
  next.refreshToken = service.refreshToken;
  if (*session_ && (*session_)->accountID == accountID) next.recoveryKeyGivenAt = (*session_)->recoveryKeyGivenAt;
  next.passwordCopyStale = stale;
  next.keyCopies = copies;
  storeAndSet(next);
  if (!stale) local_.markKey(accountID);
  auto read = keyStore_->read(accountID);
  keyPresent_.set(read && read->has_value());
  state_.set(AccountState::signedInWith(stale));
  resumeSync();
  if (signedInChanged) signedInChanged(true);
}

bool AccountModel::mayAdopt(std::uint64_t endings) const { return endings == endings_ && !*session_; }

void AccountModel::note(const ServiceKeys& keys) {
  if (keys.recoveryKeyMadeAt) recoveryKeyMadeAt_.set(keys.recoveryKeyMadeAt);
  hasRecoveryKeyCopy_.set(keys.recoveryKeyCopy.has_value());
  copyReported_ = keys.recoveryKeyCopy.has_value();
  if (*session_ && (*session_)->keyCopies != keys.kinds()) {
    auto next = **session_;
    next.keyCopies = keys.kinds();
    storeAndSet(next);
  }
}

ServiceDevice AccountModel::thisDevice() const {
  ServiceDevice device;
  device.id = environment_.identifiers.deviceID;
  device.kind = std::string(AppEnvironment::deviceKind);
  device.localUserID = environment_.identifiers.userID;
  device.installID = environment_.identifiers.installID;
  // Named as the person names the computer, so that the account's list tells two computers apart;
  // a name the service's rule refuses gives way to the host name, and that to the hardware model.
  if (const auto& machine = environment_.machine) {
    device.model = DeviceModel::accepted(machine->prettyHostName());
    if (!device.model) device.model = DeviceModel::accepted(machine->hostName());
    if (!device.model) device.model = DeviceModel::accepted(machine->modelIdentifier());
  }
  return device;
}

}  // namespace tallowmere
