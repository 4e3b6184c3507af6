#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Secrets/SecretStore.hpp"

namespace tallowmere {

// Where this computer keeps the account key of each account: one item per account identifier,
// holding the key's 32 raw bytes. Nothing else lives here. A missing item reads as success with
// nothing; a failure (a locked keyring, no service) is never mistaken for a missing item.
class AccountKeyStore {
 public:
  struct Attributes {
    bool synchronizable = false;  // shared between the person's devices by the store itself
    std::string service;
    bool operator==(const Attributes&) const = default;
  };

  virtual ~AccountKeyStore() = default;
  [[nodiscard]] virtual SecretResult<std::optional<base::Bytes>> read(const base::UUID& account) = 0;
  // Replaces any bytes kept for the account.
  [[nodiscard]] virtual SecretResult<void> write(const base::UUID& account, base::ByteView bytes) = 0;
  // Removing a missing item succeeds.
  [[nodiscard]] virtual SecretResult<void> remove(const base::UUID& account) = 0;
  // Answers only when the item exists and can be read.
  virtual std::optional<Attributes> attributes(const base::UUID& account) = 0;
};

// An in-memory stand-in for a keyring that follows the person between their devices: devices made
// with sharing see one dictionary, as computers of one account would; a device made without it has
// a dictionary of its own. Tests use it for two computers of one account; the in-memory
// environment uses a `LocalOnly` store. Never fails.
class FakeKeychainCloud {
  struct Items {
    std::mutex lock;
    std::map<base::UUID, base::Bytes> keys;
  };

 public:
  static constexpr const char* service = "app.tallowmere.account-key";

  // One device's view of the shared dictionary.
  class View final : public AccountKeyStore {
   public:
    explicit View(std::shared_ptr<Items> items) : items_(std::move(items)) {}
    [[nodiscard]] SecretResult<std::optional<base::Bytes>> read(const base::UUID& account) override;
    [[nodiscard]] SecretResult<void> write(const base::UUID& account, base::ByteView bytes) override;
    [[nodiscard]] SecretResult<void> remove(const base::UUID& account) override;
    std::optional<Attributes> attributes(const base::UUID& account) override;

   private:
    std::shared_ptr<Items> items_;
  };

  // A device whose keys stay its own.
  class LocalOnly final : public AccountKeyStore {
   public:
    [[nodiscard]] SecretResult<std::optional<base::Bytes>> read(const base::UUID& account) override;
    [[nodiscard]] SecretResult<void> write(const base::UUID& account, base::ByteView bytes) override;
    [[nodiscard]] SecretResult<void> remove(const base::UUID& account) override;
    std::optional<Attributes> attributes(const base::UUID& account) override;

   private:
    View own_{std::make_shared<Items>()};
  };

  std::shared_ptr<AccountKeyStore> device(bool sharing) const;
  // The entries of the shared dictionary.
  std::size_t itemCount() const;

 private:
  std::shared_ptr<Items> shared_ = std::make_shared<Items>();
};

// The name the in-memory environment still builds its store by.
using LocalOnlyAccountKeyStore = FakeKeychainCloud::LocalOnly;

}  // namespace tallowmere
