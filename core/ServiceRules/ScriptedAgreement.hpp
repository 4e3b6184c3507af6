#pragma once

#include <optional>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/SharingState.hpp"
#include "core/ServiceRules/RulesRecords.hpp"

namespace tallowmere {

// An every-meeting agreement planted by a test in any state, as the two accounts' clients would
// have left it: the asker's words (ask, acknowledgement), the other side's (agreement), and the
// facts of a pause or a stop. Unset times are the double's clock at planting. Every member has a
// default, so that a test names only what it plants.
struct ScriptedAgreement {
  base::UUID between = {};
  base::UUID other = {};
  SharingState state = SharingState::asked;
  base::UUID askedBy = {};
  std::optional<base::Bytes> askProof = {};
  std::optional<base::Bytes> agreeProof = {};
  std::optional<base::UUID> agreeAskID = {};  // none: the agreement's own id, when there is an agree proof
  std::optional<base::Bytes> ackProof = {};
  std::optional<base::Bytes> ackAgreeProof = {};
  std::optional<RulesMoment> askedAt = {};
  std::optional<RulesMoment> stoppedAt = {};
  std::optional<base::UUID> pausedBy = {};
  std::optional<base::UUID> stoppedBy = {};
  bool sharedDeleted = false;
  bool operator==(const ScriptedAgreement&) const = default;
};

}  // namespace tallowmere
