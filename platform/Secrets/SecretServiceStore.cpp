/*
 * Maps each account to its text name and forwards the call to `items_`, returning its results,
 * failures included, unchanged.
 */
#include "platform/Secrets/SecretServiceStore.hpp"

namespace tallowmere::platform {

namespace {
std::string accountName(SecretAccount account) { return std::string(base::toText(account)); }
}  // namespace

SecretResult<std::optional<base::Bytes>> SecretServiceStore::read(SecretAccount account) {
  return items_.read(accountName(account));
}

SecretResult<void> SecretServiceStore::write(base::ByteView bytes, SecretAccount account) {
  // The account name serves twice: bare, it addresses the item; with the prefix, it is the label.
  return items_.write(accountName(account), bytes, "Tallowmere " + accountName(account));
}

SecretResult<void> SecretServiceStore::remove(SecretAccount account) { return items_.remove(accountName(account)); }

}  // namespace tallowmere::platform
