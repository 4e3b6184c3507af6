#pragma once

#include "core/Secrets/SecretStore.hpp"
#include "platform/Secrets/SecretServiceItems.hpp"

namespace tallowmere::platform {

// The secret store of the live application: one Secret Service item per account name, all under
// one service name ("app.tallowmere").
class SecretServiceStore final : public SecretStore {
 public:
  explicit SecretServiceStore(std::string service = "app.tallowmere") : items_(std::move(service)) {}

  [[nodiscard]] SecretResult<std::optional<base::Bytes>> read(SecretAccount account) override;
  [[nodiscard]] SecretResult<void> write(base::ByteView bytes, SecretAccount account) override;
  [[nodiscard]] SecretResult<void> remove(SecretAccount account) override;
  const std::string& service() const { return items_.service(); }

 private:
  SecretServiceItems items_;
};

}  // namespace tallowmere::platform
