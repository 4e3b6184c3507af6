/*
 * Keeps settings in a sorted map guarded by one mutex. The typed getters and setters go through
 * one get and one put, which take the lock themselves, as do removing and listing. The mutex is
 * not recursive, so none of these may call another while holding it.
 */
#include "core/Settings/MemoryStore.hpp"

namespace tallowmere {

template <typename T>
std::optional<T> MemoryStore::get(std::string_view key) const {
  std::lock_guard guard(lock_);
  auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  // The variant's active type decides: asking for an integer under a key that holds a Boolean
  // gives nullopt, with no conversion.
  if (auto* value = std::get_if<T>(&found->second)) return *value;
  return std::nullopt;
}

void MemoryStore::put(std::string_view key, Value value) {
  std::lock_guard guard(lock_);
  // Replaces the kind along with the value, so a key holds one kind at a time.
  values_.insert_or_assign(std::string(key), std::move(value));
}

std::optional<bool> MemoryStore::boolean(std::string_view key) const { return get<bool>(key); }
std::optional<std::int64_t> MemoryStore::integer(std::string_view key) const { return get<std::int64_t>(key); }
std::optional<std::string> MemoryStore::string(std::string_view key) const { return get<std::string>(key); }
std::optional<base::Bytes> MemoryStore::data(std::string_view key) const { return get<base::Bytes>(key); }

void MemoryStore::setBoolean(bool value, std::string_view key) { put(key, value); }
void MemoryStore::setInteger(std::int64_t value, std::string_view key) { put(key, value); }
// The view is copied into an owned string, since the caller's text may not outlive the call.
void MemoryStore::setString(std::string_view value, std::string_view key) { put(key, std::string(value)); }
void MemoryStore::setData(base::ByteView value, std::string_view key) {
  put(key, base::Bytes(value.begin(), value.end()));
}

void MemoryStore::remove(std::string_view key) {
  std::lock_guard guard(lock_);
  // Erasing by iterator lets the lookup use the view directly; a missing key is left as a no-op.
  auto found = values_.find(key);
  if (found != values_.end()) values_.erase(found);
}

std::vector<std::string> MemoryStore::keys() const {
  std::lock_guard guard(lock_);
  std::vector<std::string> result;
  for (const auto& [key, value] : values_) result.push_back(key);
  return result;  // the map is already sorted by byte order
}

}  // namespace tallowmere
