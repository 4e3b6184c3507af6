#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "core/AccountModel/AccountModel.hpp"

namespace tallowmere {

class RecordStore;
class ServiceClient;

// The deletion sealer as the account's deletion asks for it: one account seal per partner of the
// partners file, under the pair key with that partner, so each partner can believe that what this
// account shared with it goes with the account. None without the record store, when the sealer
// fails or when there is no partner to seal for: the account is then deleted without seals.
class SealerAccountSeals final : public AccountDeletionSealer {
 public:
  // The store is held weakly: it may be closed (the person's data deleted) before the account goes.
  SealerAccountSeals(std::weak_ptr<RecordStore> store, std::shared_ptr<ServiceClient> service);

  std::optional<AccountSeals> accountSeals(const AccountKey& key, const base::UUID& accountID,
                                           std::chrono::system_clock::time_point at,
                                           const ServiceTokenSupplier& authorize) override;

 private:
  std::weak_ptr<RecordStore> store_;
  std::shared_ptr<ServiceClient> service_;
};

}  // namespace tallowmere
