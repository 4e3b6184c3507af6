#pragma once

#include <map>
#include <mutex>

#include "core/Secrets/SecretStore.hpp"

namespace tallowmere {

// The secret store of the in-memory environment and of tests. Never fails.
class MemorySecretStore final : public SecretStore {
 public:
  [[nodiscard]] SecretResult<std::optional<base::Bytes>> read(SecretAccount account) override;
  [[nodiscard]] SecretResult<void> write(base::ByteView bytes, SecretAccount account) override;
  [[nodiscard]] SecretResult<void> remove(SecretAccount account) override;

 private:
  std::mutex lock_;
  std::map<SecretAccount, base::Bytes> items_;
};

}  // namespace tallowmere
