/*
 * Keeps the items in a map under one lock, copying bytes in and out so that callers hold nothing
 * inside it.
 */
#include "core/Secrets/MemorySecretStore.hpp"

namespace tallowmere {

SecretResult<std::optional<base::Bytes>> MemorySecretStore::read(SecretAccount account) {
  std::lock_guard guard(lock_);
  auto found = items_.find(account);
  // A missing item is a successful result around an empty optional, not a failure.
  if (found == items_.end()) return std::optional<base::Bytes>{};
  return std::optional<base::Bytes>{found->second};
}

SecretResult<void> MemorySecretStore::write(base::ByteView bytes, SecretAccount account) {
  std::lock_guard guard(lock_);
  items_[account] = base::Bytes(bytes.begin(), bytes.end());
  return {};
}

SecretResult<void> MemorySecretStore::remove(SecretAccount account) {
  std::lock_guard guard(lock_);
  items_.erase(account);
  return {};
}

}  // namespace tallowmere
