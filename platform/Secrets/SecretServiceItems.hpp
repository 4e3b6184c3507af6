#pragma once

#include <optional>
#include <string>

#include "base/Bytes.hpp"
#include "core/Secrets/SecretStore.hpp"

namespace tallowmere::platform {

// Items of the freedesktop Secret Service (through libsecret), addressed by a service name and
// an account name. Nothing is ever kept anywhere else: without a Secret Service every operation
// fails with `serviceUnavailable`. Reads never prompt: a locked item is reported as `locked`,
// never as missing, so that no caller mistakes it for an empty slot and writes over it.
class SecretServiceItems {
 public:
  explicit SecretServiceItems(std::string service) : service_(std::move(service)) {}

  const std::string& service() const { return service_; }

  [[nodiscard]] SecretResult<std::optional<base::Bytes>> read(const std::string& account) const;
  [[nodiscard]] SecretResult<void> write(const std::string& account, base::ByteView bytes,
                                         const std::string& label) const;
  [[nodiscard]] SecretResult<void> remove(const std::string& account) const;

 private:
  std::string service_;
};

}  // namespace tallowmere::platform
