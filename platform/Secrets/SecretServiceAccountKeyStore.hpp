#pragma once

#include <string>
#include <vector>

#include "core/Account/AccountKeyStore.hpp"
#include "platform/Secrets/SecretServiceItems.hpp"

namespace tallowmere::platform {

// The account keys as Secret Service items, one per account under the service name
// "app.tallowmere.account-key" (tests use their own service), the account attribute being the
// lower-case identifier. Items stay on this device. A locked item is a failure, never "missing".
class SecretServiceAccountKeyStore final : public AccountKeyStore {
 public:
  static constexpr const char* service = "app.tallowmere.account-key";
  static constexpr const char* testsService = "app.tallowmere.account-key.tests";
  static constexpr const char* label = "Tallowmere account key";

  explicit SecretServiceAccountKeyStore(std::string serviceName = service) : items_(std::move(serviceName)) {}

  [[nodiscard]] SecretResult<std::optional<base::Bytes>> read(const base::UUID& account) override;
  // The label is given when the item is first added; a later write changes only the bytes.
  [[nodiscard]] SecretResult<void> write(const base::UUID& account, base::ByteView bytes) override;
  [[nodiscard]] SecretResult<void> remove(const base::UUID& account) override;
  std::optional<Attributes> attributes(const base::UUID& account) override;

  // Every account that has an item under this service, in the order the service lists them; items
  // whose account attribute is no identifier are skipped.
  std::vector<base::UUID> accountIDs() const;

 private:
  SecretServiceItems items_;
};

}  // namespace tallowmere::platform
