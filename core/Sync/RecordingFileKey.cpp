#include "core/Sync/RecordingFileKey.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/Account/AccountKey.hpp"
#include "core/Account/KeyDerivation.hpp"

namespace tallowmere::RecordingFileKey {

namespace {

std::string lowerText(const base::UUID& id) {
  auto text = id.text();
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

}  // namespace

SymmetricKey derive(const AccountKey& accountKey, const base::UUID& uploadID, const base::UUID& fileID) {
  const auto salt = base::bytesOf(lowerText(uploadID));
  const auto info = base::bytesOf(std::string(label) + lowerText(fileID));
  auto bytes = KeyDerivation::hkdfSHA256(accountKey.bytes(), salt, info, SymmetricKey::byteCount);
  return *SymmetricKey::fromBytes(bytes);
}

}  // namespace tallowmere::RecordingFileKey
