#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/Sharing/DeletionSealer.hpp"
#include "core/Sync/SharingSeals.hpp"

namespace tallowmere {

// The deletion sealer as record sync and the deletion proof ask for it: the partners file and
// pair keys that prove a partner's deletion, the seals of a shared record's tombstone, and the
// passing on of a deletion under this account's own seal.
class SealerSeals final : public SharingSeals {
 public:
  explicit SealerSeals(DeletionSealer sealer) : sealer_(std::move(sealer)) {}

  ServiceResult<std::optional<PartnersFile>> partnersForSealing() override;
  ServiceResult<std::optional<SharingPairKey>> pairKey(const base::UUID& partner,
                                                       const PartnersFile& partners) override;
  ServiceResult<std::vector<ShareDeletionSeal>> shareSeals(const base::UUID& recordID) override;
  // A seal that cannot be made is a bad answer: nothing was passed on.
  ServiceResult<std::optional<std::int64_t>> passOn(const base::UUID& recordID) override;

 private:
  DeletionSealer sealer_;
};

}  // namespace tallowmere
