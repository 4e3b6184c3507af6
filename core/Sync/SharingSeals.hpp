#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/UUID.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Sharing/PartnersFile.hpp"
#include "core/Sharing/SharingPairKey.hpp"

namespace tallowmere {

// What record sync needs of the sharing side's deletion sealer: the partners file and the pair
// keys that prove a partner's deletion, the seals a shared record's tombstone carries for its
// partners, and the passing on of a partner's deletion under this account's own seal.
class SharingSeals {
 public:
  virtual ~SharingSeals() = default;
  [[nodiscard]] virtual ServiceResult<std::optional<PartnersFile>> partnersForSealing() = 0;
  [[nodiscard]] virtual ServiceResult<std::optional<SharingPairKey>> pairKey(const base::UUID& partner,
                                                                             const PartnersFile& partners) = 0;
  [[nodiscard]] virtual ServiceResult<std::vector<ShareDeletionSeal>> shareSeals(const base::UUID& recordID) = 0;
  [[nodiscard]] virtual ServiceResult<std::optional<std::int64_t>> passOn(const base::UUID& recordID) = 0;
};

// The sealer until the sharing side's is built: no partners file and no pair keys, so no
// partner's seal ever proves a deletion (such deletions are held or refused); tombstones carry
// only this account's seal; nothing is passed on.
class NoSharingSeals final : public SharingSeals {
 public:
  ServiceResult<std::optional<PartnersFile>> partnersForSealing() override { return std::nullopt; }
  ServiceResult<std::optional<SharingPairKey>> pairKey(const base::UUID&, const PartnersFile&) override {
    return std::nullopt;
  }
  ServiceResult<std::vector<ShareDeletionSeal>> shareSeals(const base::UUID&) override {
    return std::vector<ShareDeletionSeal>{};
  }
  ServiceResult<std::optional<std::int64_t>> passOn(const base::UUID&) override { return std::nullopt; }
};

}  // namespace tallowmere
