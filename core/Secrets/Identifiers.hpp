#pragma once

#include "base/UUID.hpp"

namespace tallowmere {

class SecretStore;

// The three identifiers of this installation, made on first use and kept in the secret store.
struct Identifiers {
  base::UUID userID;
  base::UUID installID;
  base::UUID deviceID;
  bool userIDWasCreated = false;
  bool installIDWasCreated = false;
  bool werePersisted = false;  // all three are in the store

  // Never fails. An identifier whose item cannot be read (a locked keyring) is made afresh
  // for this process only: the stored item is never overwritten, and werePersisted is false.
  static Identifiers load(SecretStore& store);

  bool operator==(const Identifiers&) const = default;
};

}  // namespace tallowmere
