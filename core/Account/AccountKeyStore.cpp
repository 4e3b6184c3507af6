/*
 * Keeps account keys in memory, in maps guarded by a mutex. Stores made by `device(true)` share
 * one `Items`, so a key written through one is read by the others, while a store from
 * `device(false)` has its own map behind an inner `View`. Reads copy the bytes out under the lock,
 * so no result refers into a map after the lock is released.
 */
#include "core/Account/AccountKeyStore.hpp"

namespace tallowmere {

SecretResult<std::optional<base::Bytes>> FakeKeychainCloud::View::read(const base::UUID& account) {
  std::lock_guard guard(items_->lock);
  auto found = items_->keys.find(account);
  if (found == items_->keys.end()) return std::optional<base::Bytes>{};
  return std::optional<base::Bytes>{found->second};
}

SecretResult<void> FakeKeychainCloud::View::write(const base::UUID& account, base::ByteView bytes) {
  std::lock_guard guard(items_->lock);
  items_->keys[account] = base::Bytes(bytes.begin(), bytes.end());
  return {};
}

SecretResult<void> FakeKeychainCloud::View::remove(const base::UUID& account) {
  std::lock_guard guard(items_->lock);
  items_->keys.erase(account);
  return {};
}

std::optional<AccountKeyStore::Attributes> FakeKeychainCloud::View::attributes(const base::UUID& account) {
  std::lock_guard guard(items_->lock);
  if (!items_->keys.contains(account)) return std::nullopt;
  return Attributes{false, service};
}

SecretResult<std::optional<base::Bytes>> FakeKeychainCloud::LocalOnly::read(const base::UUID& account) {
  return own_.read(account);
}
SecretResult<void> FakeKeychainCloud::LocalOnly::write(const base::UUID& account, base::ByteView bytes) {
  return own_.write(account, bytes);
}
SecretResult<void> FakeKeychainCloud::LocalOnly::remove(const base::UUID& account) { return own_.remove(account); }
std::optional<AccountKeyStore::Attributes> FakeKeychainCloud::LocalOnly::attributes(const base::UUID& account) {
  return own_.attributes(account);
}

std::shared_ptr<AccountKeyStore> FakeKeychainCloud::device(bool sharing) const {
  // The view co-owns the shared items, so it stays usable after this object is gone.
  if (sharing) return std::make_shared<View>(shared_);
  return std::make_shared<LocalOnly>();
}

// Keys written through a `LocalOnly` device do not show up in this count.
std::size_t FakeKeychainCloud::itemCount() const {
  std::lock_guard guard(shared_->lock);
  return shared_->keys.size();
}

}  // namespace tallowmere
