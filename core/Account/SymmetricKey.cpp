#include "core/Account/SymmetricKey.hpp"

#include <algorithm>

#include "base/Random.hpp"

namespace tallowmere {

SymmetricKey SymmetricKey::make() { return *fromBytes(base::randomBytes(byteCount)); }

std::optional<SymmetricKey> SymmetricKey::fromBytes(base::ByteView bytes) {
  if (bytes.size() != byteCount) return std::nullopt;
  SymmetricKey key;
  std::copy(bytes.begin(), bytes.end(), key.bytes.begin());
  return key;
}

}  // namespace tallowmere
