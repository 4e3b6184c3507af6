/*
 * Makes the account's deletion seals with a sealer built for this one call. Each failure gives the
 * same empty answer, so the caller cannot tell a closed store from an account without partners.
 */
#include "core/Shares/SealerAccountSeals.hpp"

#include <utility>

#include "core/Sharing/DeletionSealer.hpp"
#include "core/Store/RecordStore.hpp"

namespace tallowmere {

SealerAccountSeals::SealerAccountSeals(std::weak_ptr<RecordStore> store, std::shared_ptr<ServiceClient> service)
    : store_(std::move(store)), service_(std::move(service)) {}

std::optional<AccountSeals> SealerAccountSeals::accountSeals(const AccountKey& key, const base::UUID& accountID,
                                                             std::chrono::system_clock::time_point at,
                                                             const ServiceTokenSupplier& authorize) {
  // Locking gives null once the store's last owner has let it go.
  auto store = store_.lock();
  if (!store || !service_) return std::nullopt;
  const DeletionSealer sealer(std::move(store), service_, accountID, key, authorize);
  auto made = sealer.accountSeals(at);
  // An empty list becomes none, so a returned `AccountSeals` holds at least one seal.
  if (!made || made->seals.empty()) return std::nullopt;
  return AccountSeals{std::move(made->seals), std::move(made->sealedAt)};
}

}  // namespace tallowmere
