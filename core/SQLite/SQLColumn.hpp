#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/SQLite/SQLValue.hpp"

namespace tallowmere {

// One column value seen in place: the current row of a statement while it is being read, or an
// SQLValue that outlives the view. Nothing is copied; the readers of a whole table decode from
// these, so a row costs no allocation until it becomes a row value. Reads follow SQLValue's rules.
class SQLColumn {
 public:
  using Kind = SQLValue::Kind;

  SQLColumn() = default;  // null
  explicit SQLColumn(const SQLValue& value);
  static SQLColumn ofText(std::string_view value) { return SQLColumn(Kind::text, 0, 0, value); }
  static SQLColumn ofInteger(std::int64_t value) { return SQLColumn(Kind::integer, value, 0, {}); }
  static SQLColumn ofReal(double value) { return SQLColumn(Kind::real, 0, value, {}); }
  static SQLColumn ofBlob(std::span<const std::uint8_t> bytes) {
    return SQLColumn(Kind::blob, 0, 0, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  }

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::null; }
  std::optional<std::int64_t> integer() const;
  std::optional<double> real() const;
  std::optional<std::string_view> text() const;
  std::optional<std::span<const std::uint8_t>> blob() const;
  // An owned copy.
  SQLValue value() const;

 private:
  SQLColumn(Kind kind, std::int64_t integer, double real, std::string_view bytes)
      : kind_(kind), integer_(integer), real_(real), bytes_(bytes) {}
  Kind kind_ = Kind::null;
  std::int64_t integer_ = 0;
  double real_ = 0;
  std::string_view bytes_;  // the text, or the blob's bytes
};

}  // namespace tallowmere
