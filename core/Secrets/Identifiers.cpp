/*
 * Gets each identifier from the secret store on its own, so one can be made afresh while the
 * others are read back as kept.
 */
#include "core/Secrets/Identifiers.hpp"

#include "core/Secrets/SecretStore.hpp"

namespace tallowmere {

namespace {

struct Loaded {
  base::UUID id;
  bool created = false;
  bool stored = false;
};

Loaded loadOne(SecretStore& store, SecretAccount account) {
  auto read = store.read(account);
  // A failed read does not show that the item is missing, so this returns before the write below
  // could replace it.
  if (!read) return {base::UUID::random(), true, false};
  if (*read) {
    if (auto id = base::UUID::fromText(base::textOf(**read))) return {*id, false, true};
  }
  // No item, or one that does not hold an identifier: make one and keep it.
  auto id = base::UUID::random();
  // If the write fails the identifier is still used, but `werePersisted` becomes false.
  bool stored = store.write(base::bytesOf(id.text()), account).has_value();
  return {id, true, stored};
}

}  // namespace

Identifiers Identifiers::load(SecretStore& store) {
  auto user = loadOne(store, SecretAccount::userID);
  auto install = loadOne(store, SecretAccount::installID);
  auto device = loadOne(store, SecretAccount::deviceID);
  return Identifiers{
      .userID = user.id,
      .installID = install.id,
      .deviceID = device.id,
      .userIDWasCreated = user.created,
      .installIDWasCreated = install.created,
      .werePersisted = user.stored && install.stored && device.stored,
  };
}

}  // namespace tallowmere
