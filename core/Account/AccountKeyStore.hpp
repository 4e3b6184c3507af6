#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Secrets/SecretStore.hpp"

namespace tallowmere {

// Where the account key of each account is kept, one item per account identifier.
class AccountKeyStore {
 public:
  struct Attributes {
    bool synchronized = false;  // shared between the person's devices by the store itself
    std::string service;
    bool operator==(const Attributes&) const = default;
  };

  virtual ~AccountKeyStore() = default;
  [[nodiscard]] virtual SecretResult<std::optional<base::Bytes>> read(const base::UUID& account) = 0;
  [[nodiscard]] virtual SecretResult<void> write(const base::UUID& account, base::ByteView bytes) = 0;
  [[nodiscard]] virtual SecretResult<void> remove(const base::UUID& account) = 0;
  // Answers only when an item exists.
  virtual std::optional<Attributes> attributes(const base::UUID& account) = 0;
};

// Keeps the keys in memory on this device only: the in-memory environment's store.
class LocalOnlyAccountKeyStore final : public AccountKeyStore {
 public:
  [[nodiscard]] SecretResult<std::optional<base::Bytes>> read(const base::UUID& account) override {
    std::lock_guard guard(lock_);
    auto found = keys_.find(account);
    if (found == keys_.end()) return std::optional<base::Bytes>{};
    return std::optional<base::Bytes>{found->second};
  }
  [[nodiscard]] SecretResult<void> write(const base::UUID& account, base::ByteView bytes) override {
    std::lock_guard guard(lock_);
    keys_[account] = base::Bytes(bytes.begin(), bytes.end());
    return {};
  }
  [[nodiscard]] SecretResult<void> remove(const base::UUID& account) override {
    std::lock_guard guard(lock_);
    keys_.erase(account);
    return {};
  }
  std::optional<Attributes> attributes(const base::UUID& account) override {
    std::lock_guard guard(lock_);
    if (!keys_.contains(account)) return std::nullopt;
    return Attributes{false, "memory"};
  }

 private:
  std::mutex lock_;
  std::map<base::UUID, base::Bytes> keys_;
};

}  // namespace tallowmere
