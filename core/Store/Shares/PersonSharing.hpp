#pragma once

#include <optional>
#include <string>

#include "base/UUID.hpp"
#include "core/Service/SharingState.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// The sharing columns of one person: their account once pinned from a share.
struct PersonSharing {
  base::UUID accountID;
  std::string sharePublicKey;  // base64url of the pinned 65-byte key
  marlowgate::Timestamp pinnedAt;
  std::optional<SharingState> sharingState;
  std::optional<base::UUID> sharingAgreementID;

  bool operator==(const PersonSharing&) const = default;
};

}  // namespace tallowmere
