#pragma once

#include "base/UUID.hpp"
#include "core/Account/SymmetricKey.hpp"

namespace tallowmere {

struct AccountKey;

// The key of one upload's parts: HKDF-SHA256 of the account key, salted with the upload id and
// bound to the file id. Every attempt of one upload gets the same key, so parts sealed before a
// restart fit those sealed after; a new upload gets a new one. It is kept nowhere: the service
// holds it only sealed in the file's header, from which the other computers take it.
namespace RecordingFileKey {

inline constexpr const char* label = "tallowmere/recording-file-key/v1|";

SymmetricKey derive(const AccountKey& accountKey, const base::UUID& uploadID, const base::UUID& fileID);

}  // namespace RecordingFileKey

}  // namespace tallowmere
