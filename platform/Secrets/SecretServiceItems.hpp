#pragma once

#include <optional>
#include <string>
#include <vector>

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
  // Writes the value of an existing item and leaves its label and attributes as they are; adds
  // the item with `label` only when there is none. A locked item is a failure, never replaced.
  [[nodiscard]] SecretResult<void> update(const std::string& account, base::ByteView bytes,
                                          const std::string& label) const;
  [[nodiscard]] SecretResult<void> remove(const std::string& account) const;
  // Whether an unlocked item of the account is there, found without reading its secret: a locked
  // one is a failure, as for `read`.
  [[nodiscard]] SecretResult<bool> holds(const std::string& account) const;
  // The account names of every item of this service, locked ones too, in the order the service
  // gives them; an empty list when the search fails.
  std::vector<std::string> accounts() const;

 private:
  std::string service_;
};

}  // namespace tallowmere::platform
