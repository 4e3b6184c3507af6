#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/Bytes.hpp"

namespace tallowmere {

// One value bound to a statement or read from a column. Equal only when the kind and the payload
// are equal: the integer 1 and the real 1.0 differ, and a real NaN equals nothing.
class SQLValue {
 public:
  enum class Kind { text, integer, real, blob, null };

  SQLValue() = default;
  SQLValue(std::nullptr_t) {}
  SQLValue(std::string text) : storage_(std::move(text)) {}
  SQLValue(std::string_view text) : storage_(std::string(text)) {}
  SQLValue(const char* text) : storage_(std::string(text)) {}
  template <std::integral Integer>
  SQLValue(Integer value) : storage_(static_cast<std::int64_t>(value)) {}
  SQLValue(double value) : storage_(value) {}
  SQLValue(base::Bytes bytes) : storage_(std::move(bytes)) {}

  Kind kind() const { return static_cast<Kind>(storage_.index()); }
  bool isNull() const { return kind() == Kind::null; }

  // The whole number a reader sees: an integer as it is, a real truncated toward zero when it is
  // finite and fits; nothing for any other value.
  std::optional<std::int64_t> integer() const;
  // A real as it is, an integer widened; nothing for any other value.
  std::optional<double> real() const;
  const std::string* text() const { return std::get_if<std::string>(&storage_); }
  const base::Bytes* blob() const { return std::get_if<base::Bytes>(&storage_); }

  // The rule of `integer` for a real: truncated toward zero when finite and within range.
  static std::optional<std::int64_t> truncated(double value);

  bool operator==(const SQLValue&) const = default;

 private:
  struct Null {
    bool operator==(const Null&) const = default;
  };
  std::variant<std::string, std::int64_t, double, base::Bytes, Null> storage_{Null{}};
};

}  // namespace tallowmere
