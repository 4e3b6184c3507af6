#include "platform/Secrets/SecretServiceAccountKeyStore.hpp"

#include "core/Account/LowerIDText.hpp"

namespace tallowmere::platform {

SecretResult<std::optional<base::Bytes>> SecretServiceAccountKeyStore::read(const base::UUID& account) {
  return items_.read(lowerIDText(account));
}

SecretResult<void> SecretServiceAccountKeyStore::write(const base::UUID& account, base::ByteView bytes) {
  return items_.update(lowerIDText(account), bytes, label);
}

SecretResult<void> SecretServiceAccountKeyStore::remove(const base::UUID& account) {
  return items_.remove(lowerIDText(account));
}

// The Secret Service has no synchronised items: the attribute is always false here. Only whether
// the item is there counts, so its key is never read.
std::optional<AccountKeyStore::Attributes> SecretServiceAccountKeyStore::attributes(const base::UUID& account) {
  auto held = items_.holds(lowerIDText(account));
  if (!held || !*held) return std::nullopt;
  return Attributes{false, items_.service()};
}

std::vector<base::UUID> SecretServiceAccountKeyStore::accountIDs() const {
  std::vector<base::UUID> ids;
  for (const auto& name : items_.accounts())
    if (auto id = base::UUID::fromText(name)) ids.push_back(*id);
  return ids;
}

}  // namespace tallowmere::platform
