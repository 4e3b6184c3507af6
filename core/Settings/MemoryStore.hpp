#pragma once

#include <map>
#include <mutex>
#include <variant>
#include <vector>

#include "core/Settings/KeyValueStore.hpp"

namespace tallowmere {

// A locked in-memory store that keeps each value's kind: a Boolean never reads as an integer
// and an integer never as a Boolean.
class MemoryStore final : public KeyValueStore {
 public:
  std::optional<bool> boolean(std::string_view key) const override;
  std::optional<std::int64_t> integer(std::string_view key) const override;
  std::optional<std::string> string(std::string_view key) const override;
  std::optional<base::Bytes> data(std::string_view key) const override;

  void setBoolean(bool value, std::string_view key) override;
  void setInteger(std::int64_t value, std::string_view key) override;
  void setString(std::string_view value, std::string_view key) override;
  void setData(base::ByteView value, std::string_view key) override;
  void remove(std::string_view key) override;

  // Every key present, sorted ascending.
  std::vector<std::string> keys() const;

 private:
  using Value = std::variant<bool, std::int64_t, std::string, base::Bytes>;

  template <typename T>
  std::optional<T> get(std::string_view key) const;
  void put(std::string_view key, Value value);

  mutable std::mutex lock_;
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace tallowmere
