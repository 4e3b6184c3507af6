#pragma once

#include <chrono>
#include <optional>

#include "base/UUID.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/AccountModel/AccountCalls.hpp"
#include "core/AccountModel/ServiceTokenSupplier.hpp"

namespace tallowmere {

// Makes the deletion seals of every sharing partner of the account. The application model gives
// the account the sharing's own sealer; without it (`NoDeletionSeals`) an account is deleted
// without seals.
class AccountDeletionSealer {
 public:
  virtual ~AccountDeletionSealer() = default;
  // None when the seals cannot be made or there is no partner. Its own service reads (the
  // partners file, the account's keys) go through `authorize`. Blocks; never on the main thread.
  virtual std::optional<AccountSeals> accountSeals(const AccountKey& key, const base::UUID& accountID,
                                                   std::chrono::system_clock::time_point at,
                                                   const ServiceTokenSupplier& authorize) = 0;
};
class NoDeletionSeals final : public AccountDeletionSealer {
 public:
  std::optional<AccountSeals> accountSeals(const AccountKey&, const base::UUID&, std::chrono::system_clock::time_point,
                                           const ServiceTokenSupplier&) override {
    return std::nullopt;
  }
};

}  // namespace tallowmere
