#pragma once

#include "base/Bytes.hpp"
#include "core/Account/KDFParameters.hpp"
#include "core/Account/SymmetricKey.hpp"

namespace tallowmere {

// The keys of a password whose copy on the service was stale at sign-in, kept with the salt and
// costs they were made with, so that unlocking seals a copy the service's secret matches.
struct AccountLockedKeys {
  SymmetricKey signInSecret;
  SymmetricKey unlockingKey;
  base::Bytes salt;
  KDFParameters kdf;
};
// What sign-up derived from the password, so that the password itself is not kept.
struct AccountSignUpKeys {
  base::Bytes salt;
  SymmetricKey signInSecret;
  SymmetricKey unlockingKey;
};

}  // namespace tallowmere
