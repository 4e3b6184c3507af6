#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// The state of an every-meeting agreement, as the service reports it.
enum class SharingState { asked, on, paused, stopped };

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

template <>
struct base::EnumTexts<tallowmere::SharingState> {
  using E = tallowmere::SharingState;
  static constexpr std::array<std::pair<E, std::string_view>, 4> cases{{
      {E::asked, "asked"},
      {E::on, "on"},
      {E::paused, "paused"},
      {E::stopped, "stopped"},
  }};
};
