#include "core/Account/SymmetricKey.hpp"

#include <openssl/crypto.h>

#include <algorithm>

#include "base/Random.hpp"

namespace tallowmere {

// Through OpenSSL's wipe, which the compiler cannot leave out as a store nobody reads.
SymmetricKey::~SymmetricKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }

// Drawn straight into the key: a buffer of random bytes would be one more copy to wipe.
SymmetricKey SymmetricKey::make() {
  SymmetricKey key;
  base::fillRandom(key.bytes);
  return key;
}

std::optional<SymmetricKey> SymmetricKey::fromBytes(base::ByteView bytes) {
  if (bytes.size() != byteCount) return std::nullopt;
  SymmetricKey key;
  std::copy(bytes.begin(), bytes.end(), key.bytes.begin());
  return key;
}

}  // namespace tallowmere
