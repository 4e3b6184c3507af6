#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/Bytes.hpp"
#include "base/EnumText.hpp"
#include "core/Settings/KeyValueStore.hpp"
#include "core/Settings/SettingsKey.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// How one setting's value is read from and written to the store, for every kind of stored form
// the groups of settings use. Reading never fails (anything unreadable reads as absent or as the
// fallback given); writing an absent value removes the key. Copies share the store.
class SettingValues {
 public:
  explicit SettingValues(std::shared_ptr<KeyValueStore> store) : store_(std::move(store)) {}

  const std::shared_ptr<KeyValueStore>& store() const { return store_; }

  bool flag(SettingsKey key, bool fallback) const;
  void setFlag(SettingsKey key, bool value);
  std::optional<std::string> text(SettingsKey key) const;
  void setText(SettingsKey key, const std::optional<std::string>& value);
  std::optional<std::int64_t> number(SettingsKey key) const;
  void setNumber(SettingsKey key, std::optional<std::int64_t> value);
  // Never negative: a stored value below 1 reads 0, a negative value is written as 0.
  std::int64_t count(SettingsKey key) const;
  void setCount(SettingsKey key, std::int64_t value);
  std::optional<marlowgate::Timestamp> moment(SettingsKey key) const;
  void setMoment(SettingsKey key, const std::optional<marlowgate::Timestamp>& value);
  std::optional<base::Bytes> bytes(SettingsKey key) const;
  void setBytes(SettingsKey key, const std::optional<base::Bytes>& value);
  // JSON in a bytes value; bytes that do not parse read as absent. A value with no JSON form (a
  // number that is not finite) removes the key.
  std::optional<marlowgate::JSONValue> json(SettingsKey key) const;
  void setJSON(SettingsKey key, const marlowgate::JSONValue& value);

  // A case stored as its raw text; a text naming no case reads as absent.
  template <typename E>
  std::optional<E> choice(SettingsKey key) const {
    auto stored = text(key);
    return stored ? base::fromText<E>(*stored) : std::nullopt;
  }

 private:
  std::shared_ptr<KeyValueStore> store_;
};

}  // namespace tallowmere
