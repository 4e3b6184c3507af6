#pragma once

#include <cstdint>
#include <expected>
#include <optional>

#include "base/Bytes.hpp"
#include "core/Secrets/SecretAccount.hpp"

namespace tallowmere {

// Why a secret-store operation failed. `status` is the store's own result code; the named
// codes below are the ones the Linux stores give.
struct SecretFailure {
  std::int32_t status = 0;

  static constexpr std::int32_t serviceUnavailable = -1;  // no secret service answered
  static constexpr std::int32_t locked = -2;              // the collection is locked and was not unlocked
  static constexpr std::int32_t failed = -3;              // the service answered with an error
  static constexpr std::int32_t unreadable = -4;          // the stored value could not be read back

  bool operator==(const SecretFailure&) const = default;
};

template <typename T>
using SecretResult = std::expected<T, SecretFailure>;

// One item per account name, holding bytes.
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // The stored bytes, or none when the item does not exist.
  [[nodiscard]] virtual SecretResult<std::optional<base::Bytes>> read(SecretAccount account) = 0;
  // Stores the bytes, replacing any earlier value.
  [[nodiscard]] virtual SecretResult<void> write(base::ByteView bytes, SecretAccount account) = 0;
  // Removes the item; removing a missing item succeeds.
  [[nodiscard]] virtual SecretResult<void> remove(SecretAccount account) = 0;
};

}  // namespace tallowmere
