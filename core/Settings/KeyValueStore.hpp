#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Bytes.hpp"

namespace tallowmere {

// The one seam through which the person's settings reach permanent storage. Four kinds of value
// under text keys; a missing key and a key holding another kind both read as absent, never as
// false, zero or empty. Nothing fails: an unreadable value is simply absent.
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  virtual std::optional<bool> boolean(std::string_view key) const = 0;
  virtual std::optional<std::int64_t> integer(std::string_view key) const = 0;
  virtual std::optional<std::string> string(std::string_view key) const = 0;
  virtual std::optional<base::Bytes> data(std::string_view key) const = 0;

  virtual void setBoolean(bool value, std::string_view key) = 0;
  virtual void setInteger(std::int64_t value, std::string_view key) = 0;
  virtual void setString(std::string_view value, std::string_view key) = 0;
  virtual void setData(base::ByteView value, std::string_view key) = 0;
  virtual void remove(std::string_view key) = 0;
};

}  // namespace tallowmere
