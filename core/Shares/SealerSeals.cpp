/*
 * Forwards the seal requests to the sealer it owns. Three answers pass through as they are, while
 * `passOn` narrows the sealer's wider error to a service error.
 */
#include "core/Shares/SealerSeals.hpp"

namespace tallowmere {

ServiceResult<std::optional<PartnersFile>> SealerSeals::partnersForSealing() { return sealer_.partnersForSealing(); }

ServiceResult<std::optional<SharingPairKey>> SealerSeals::pairKey(const base::UUID& partner,
                                                                  const PartnersFile& partners) {
  return sealer_.pairKey(partner, partners);
}

ServiceResult<std::vector<ShareDeletionSeal>> SealerSeals::shareSeals(const base::UUID& recordID) {
  return sealer_.shareSeals(recordID);
}

ServiceResult<std::optional<std::int64_t>> SealerSeals::passOn(const base::UUID& recordID) {
  auto passed = sealer_.passOn(recordID);
  if (passed) return *passed;
  // The service's own error goes on unchanged, so callers can still branch on it; the result type
  // has no room for the other kinds.
  if (const auto* service = std::get_if<ServiceError>(&passed.error())) return std::unexpected(*service);
  return std::unexpected(ServiceError(ServiceBadAnswer{}));
}

}  // namespace tallowmere
