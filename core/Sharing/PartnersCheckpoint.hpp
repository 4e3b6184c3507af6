#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/AESGCM.hpp"
#include "packages/formats/CodingDeclarations.hpp"

namespace tallowmere {

struct AccountKey;

// The account's own word on its newest partners file: the revision and the digest of the sealed
// file that a computer of the account last wrote. The service keeps the file, and could answer an
// older copy to one computer; the checkpoint is a second object, sealed under the account key so
// the service can neither read nor forge it, that every computer raises when it writes the file
// and reads before it makes or sends a standing share. Its revision only grows, so a copy of the
// file older than the checkpoint, or at its revision with other bytes, is not the account's.
//
// It lives among the account's synced objects as the one object of kind "other" at the id
// `objectID` derives from the account id (record sync passes "other" objects over), the sealed
// bytes being the 12-byte nonce followed by the ciphertext and its tag.
struct PartnersCheckpoint {
  static constexpr std::int64_t currentVersion = 1;
  static constexpr std::string_view formatKind = "partners-checkpoint";
  // A checkpoint is a few dozen bytes; an answer far over that is no checkpoint.
  static constexpr std::int64_t mostSealedBytes = 4096;

  std::int64_t version = currentVersion;
  std::int64_t partnersRevision = 0;
  std::string partnersDigest;  // `PartnersRollbackGuard::digest` of the file at that revision

  // The same id on every computer of the account, and for no other account.
  static base::UUID objectID(const base::UUID& accountID);
  static base::Bytes additionalData(const base::UUID& accountID);

  [[nodiscard]] std::expected<base::Bytes, SealingFailure> seal(const AccountKey& key,
                                                                const base::UUID& accountID) const;
  // None for bytes that do not open under the key for this account, do not decode, carry a newer
  // version than this program's, or name no revision.
  static std::optional<PartnersCheckpoint> open(base::ByteView sealed, const AccountKey& key,
                                                const base::UUID& accountID);

  bool operator==(const PartnersCheckpoint&) const = default;
};

void decode(marlowgate::ObjectReader& in, PartnersCheckpoint& checkpoint);
void encode(marlowgate::ObjectWriter& out, const PartnersCheckpoint& checkpoint);

}  // namespace tallowmere
