/*
 * Lower-cases both ids before they enter the derivation, so the letter case of an id's text cannot
 * change the key.
 */
#include "core/Sync/RecordingFileKey.hpp"

#include <algorithm>
#include <string>

#include "base/Text.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Account/KeyDerivation.hpp"

namespace tallowmere::RecordingFileKey {

SymmetricKey derive(const AccountKey& accountKey, const base::UUID& uploadID, const base::UUID& fileID) {
  const auto salt = base::bytesOf(base::lowerCased(uploadID.text()));
  const auto info = base::bytesOf(std::string(label) + base::lowerCased(fileID.text()));
  auto bytes = KeyDerivation::hkdfSHA256(accountKey.bytes(), salt, info, SymmetricKey::byteCount);
  // Rests on the derivation giving exactly `byteCount` bytes.
  return *SymmetricKey::fromBytes(bytes);
}

}  // namespace tallowmere::RecordingFileKey
