/*
 * Gives settings typed access to a key-value store, turning each key into its text first. Flags,
 * texts, numbers and bytes map straight onto the store's four kinds. Moments are layered on text,
 * counts on integers and JSON on bytes, so a key must be read through the same kind it was written
 * with. A value that is missing or cannot be parsed reads as absent, or as the fallback for flags
 * and zero for counts.
 */
#include "core/Settings/SettingValues.hpp"

#include <utility>

namespace tallowmere {

namespace {

std::string_view settingKeyText(SettingsKey key) { return base::toText(key); }

// A setting given no value is removed, so that it reads as never set.
template <typename Value, typename Stored>
void setOrRemove(KeyValueStore& store, SettingsKey key, const std::optional<Value>& value,
                 void (KeyValueStore::*set)(Stored, std::string_view)) {
  // The member pointer picks the store's setter, and its parameter type may differ from the
  // value's: an owned string is passed on as a view, for instance.
  if (value)
    (store.*set)(*value, settingKeyText(key));
  else
    store.remove(settingKeyText(key));
}

}  // namespace

bool SettingValues::flag(SettingsKey key, bool fallback) const {
  // The fallback applies only when the store has no Boolean under the key; a stored false stays
  // false even if the fallback is true.
  return store_->boolean(settingKeyText(key)).value_or(fallback);
}
void SettingValues::setFlag(SettingsKey key, bool value) { store_->setBoolean(value, settingKeyText(key)); }

std::optional<std::string> SettingValues::text(SettingsKey key) const { return store_->string(settingKeyText(key)); }
void SettingValues::setText(SettingsKey key, const std::optional<std::string>& value) {
  setOrRemove(*store_, key, value, &KeyValueStore::setString);
}

std::optional<std::int64_t> SettingValues::number(SettingsKey key) const {
  return store_->integer(settingKeyText(key));
}
void SettingValues::setNumber(SettingsKey key, std::optional<std::int64_t> value) {
  setOrRemove(*store_, key, value, &KeyValueStore::setInteger);
}

std::int64_t SettingValues::count(SettingsKey key) const {
  auto stored = number(key);
  // A stored -3, a stored 0 and a missing key all give 0, while 5 gives 5.
  return stored && *stored >= 1 ? *stored : 0;
}
void SettingValues::setCount(SettingsKey key, std::int64_t value) {
  // Zero is written as a value and the key is kept, unlike the optional setters, which remove it.
  store_->setInteger(value >= 1 ? value : 0, settingKeyText(key));
}

std::optional<marlowgate::Timestamp> SettingValues::moment(SettingsKey key) const {
  auto stored = text(key);
  // Text that is not a timestamp reads as absent, just like a key never set.
  return stored ? marlowgate::Timestamp::fromText(*stored) : std::nullopt;
}
void SettingValues::setMoment(SettingsKey key, const std::optional<marlowgate::Timestamp>& value) {
  setText(key, value ? std::optional(value->text()) : std::nullopt);
}

std::optional<base::Bytes> SettingValues::bytes(SettingsKey key) const { return store_->data(settingKeyText(key)); }
void SettingValues::setBytes(SettingsKey key, const std::optional<base::Bytes>& value) {
  setOrRemove(*store_, key, value, &KeyValueStore::setData);
}

std::optional<marlowgate::JSONValue> SettingValues::json(SettingsKey key) const {
  auto stored = bytes(key);
  if (!stored) return std::nullopt;
  // Parsing can fail on damaged bytes; callers then see the same nullopt as for a missing key.
  auto value = marlowgate::JSONValue::parse(base::textOf(*stored));
  if (!value) return std::nullopt;
  return std::move(*value);
}
void SettingValues::setJSON(SettingsKey key, const marlowgate::JSONValue& value) {
  auto text = value.print(marlowgate::JSONStyle::compact);
  // If the value cannot be printed, the key is removed, so the earlier value does not survive a
  // failed write.
  setBytes(key, text ? std::optional(base::bytesOf(*text)) : std::nullopt);
}

}  // namespace tallowmere
