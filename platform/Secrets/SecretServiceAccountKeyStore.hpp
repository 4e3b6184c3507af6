#pragma once

#include "core/Account/AccountKeyStore.hpp"
#include "platform/Secrets/SecretServiceItems.hpp"

namespace tallowmere::platform {

// The account keys as Secret Service items, one per account identifier, under the service name
// "app.tallowmere.account-key". Items stay on this device.
class SecretServiceAccountKeyStore final : public AccountKeyStore {
 public:
  explicit SecretServiceAccountKeyStore(std::string service = "app.tallowmere.account-key")
      : items_(std::move(service)) {}

  [[nodiscard]] SecretResult<std::optional<base::Bytes>> read(const base::UUID& account) override {
    return items_.read(account.text());
  }
  [[nodiscard]] SecretResult<void> write(const base::UUID& account, base::ByteView bytes) override {
    return items_.write(account.text(), bytes, "Tallowmere account key");
  }
  [[nodiscard]] SecretResult<void> remove(const base::UUID& account) override { return items_.remove(account.text()); }
  std::optional<Attributes> attributes(const base::UUID& account) override {
    auto read = items_.read(account.text());
    if (!read || !*read) return std::nullopt;
    return Attributes{false, items_.service()};
  }

 private:
  SecretServiceItems items_;
};

}  // namespace tallowmere::platform
