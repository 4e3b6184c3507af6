// The account model's state: construction, restoring at launch, adopting a session, the account
// key and the facts of a keys answer.
#include "core/AccountModel/AccountModel.hpp"

#include "base/Random.hpp"
#include "base/SecretBytes.hpp"
#include "core/Account/AccountKeyStore.hpp"
#include "core/AccountModel/AccountApproval.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/AccountModel/AccountWeb.hpp"
#include "core/AccountModel/ComputerName.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Environment/EventContextHolder.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/LogValue.hpp"

namespace tallowmere {

AccountModel::AccountModel(AppEnvironment environment, std::function<void()> deleteLocalData,
                           base::MainQueue& mainQueue)
    : environment_(std::move(environment)),
      deleteLocalData_(std::move(deleteLocalData)),
      mainQueue_(mainQueue),
      service_(environment_.account.service),
      keyStore_(environment_.account.accountKeys),
      local_(environment_.secrets, environment_.identifiers.userID),
      notifier_(mainQueue),
      queue_(mainQueue) {
  AccountPartHost& host = *this;
  recoveryKey_ = std::make_unique<AccountRecoveryKey>(*this, host);
  approval_ = std::make_unique<AccountApproval>(*this, host);
  sync_ = std::make_unique<AccountSync>(*this, host);
  web_ = std::make_unique<AccountWeb>(*this, host);
  web_->webHandover = std::make_shared<ServiceWebHandover>(service_);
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
  approval_->endPauses();
  keepUnsavedSession();
}

marlowgate::Log& AccountModel::log() const { return *environment_.log; }

std::chrono::system_clock::time_point AccountModel::now() const { return environment_.clock->wallTime(); }

void AccountModel::record(const TallowmereEvent& event) const { environment_.record(event); }

void AccountModel::setSession(std::optional<AccountSession> session) {
  // The key held for a session goes with it.
  if (heldKey_ && (!session || session->accountID != heldKey_->accountID)) heldKey_.reset();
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
  log().error(LogCategories::storage, "storage.secrets_unavailable",
              {{"status", marlowgate::LogValue::status(status)}});
}

bool AccountModel::keepAccountKey(const base::UUID& accountID, const AccountKey& key) const {
  auto written = keyStore_->write(accountID, key.bytes());
  if (!written) logSecretsUnavailable(written.error().status);
  return written.has_value();
}

void AccountModel::restore() {
  sync_->restore();
  // A build without a service leaves a session another build stored where it is, unread: it could
  // only show an account that can do nothing here.
  hasService_ = !std::dynamic_pointer_cast<NoService>(service_);
  setSession(hasService_ ? local_.session() : std::nullopt);
  recoveryKey_->restore();

  if (!*session_) {
    state_.set(AccountState::noAccount());
    keyPresent_.set(false);
    return;
  }
  const auto& held = **session_;
  auto read = keyStore_->read(held.accountID);
  // Only whether bytes are there counts here; they are wiped before their buffer is freed.
  if (read && *read) base::wipe(**read);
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
  // The devices a launch before read: listed while the service cannot be reached.
  if (state_->signedIn && *session_) approval_->restoreDevices((*session_)->accountID);
}

const AccountKey* AccountModel::accountKey() const {
  if (!*session_ || (*session_)->passwordCopyStale) return nullptr;
  const auto& accountID = (*session_)->accountID;
  if (heldKey_ && heldKey_->accountID == accountID) return &heldKey_->key;
  auto read = readAccountKey(accountID);
  if (!read || !*read) return nullptr;
  heldKey_.emplace(HeldAccountKey{accountID, std::move(**read)});
  return &heldKey_->key;
}

SecretResult<std::optional<AccountKey>> AccountModel::readAccountKey(const base::UUID& accountID) const {
  auto read = keyStore_->read(accountID);
  if (!read) return std::unexpected(read.error());
  if (!*read) return std::optional<AccountKey>{};
  // The keyring's bytes are wiped before their buffer is freed; only the key's own copy stays.
  const auto bytes = base::SecretBytes::takingOver(**read);
  return AccountKey::fromBytes(bytes.view());
}

void AccountModel::resumeSync() {
  if (!state_->isOpen() || !accountKey()) return;
  recordsOpened.notify();
  if (sync_->syncOn() && state_->isOpen() && accountKey()) {
    keyPresent_.set(true);
    syncSwitched.notify(true);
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
  if (read && *read) base::wipe(**read);
  keyPresent_.set(read && read->has_value());
  state_.set(AccountState::signedInWith(stale));
  resumeSync();
  signedInChanged.notify(true);
}

bool AccountModel::mayAdopt(std::uint64_t endings) const { return endings == endings_ && !*session_; }

void AccountModel::note(const ServiceKeys& keys) {
  recoveryKey_->noteKeys(keys);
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
  if (environment_.machine) device.model = ComputerName::of(*environment_.machine);
  return device;
}

}  // namespace tallowmere
