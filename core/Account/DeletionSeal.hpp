#pragma once

#include <cstddef>
#include <expected>
#include <string>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/AESGCM.hpp"

namespace tallowmere {

struct AccountKey;

// Which deletion a seal proves: whose object, of which record and kind, and when it was deleted,
// the moment exactly as the tombstone carries it.
struct DeletionBinding {
  base::UUID owner;
  base::UUID recordID;
  std::string kind;
  base::UUID objectID;
  std::string deletedAt;

  // "tallowmere/deletion/v1|owner|record|kind|object|deleted at", identifiers in lower case, the
  // texts as they stand.
  base::Bytes additionalData() const;

  bool operator==(const DeletionBinding&) const = default;
};

// Proof that a holder of the account key decided a deletion: an AES-256-GCM tag over the binding
// with nothing encrypted, written as the nonce (12) and the tag (16). The service, without the
// key, can neither forge one nor move one to another object or moment.
namespace DeletionSeal {

inline constexpr std::size_t accountSealCount = 28;

// Callers give every seal a new random nonce.
[[nodiscard]] std::expected<base::Bytes, SealingFailure> seal(const DeletionBinding& binding,
                                                              const AccountKey& accountKey, const AESGCM::Nonce& nonce);
// False for anything but a 28-byte seal of this very binding under this key; never fails.
bool verifies(base::ByteView seal, const DeletionBinding& binding, const AccountKey& accountKey);

}  // namespace DeletionSeal

}  // namespace tallowmere
