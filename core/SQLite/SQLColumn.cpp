/*
 * Lets a value be read through a view that owns nothing, and turned back into an owned SQLValue
 * when it has to last. The kind picks which member holds the payload, with text and blobs sharing
 * `bytes_`, so every read checks the kind first.
 */
#include "core/SQLite/SQLColumn.hpp"

namespace tallowmere {

// Text and blobs are borrowed from `value`, so it must stay alive and unchanged while this column
// is read; numbers are copied.
SQLColumn::SQLColumn(const SQLValue& value) : kind_(value.kind()) {
  switch (kind_) {
    case Kind::text:
      bytes_ = *value.text();
      break;
    case Kind::integer:
      integer_ = *value.integer();
      break;
    case Kind::real:
      real_ = *value.real();
      break;
    case Kind::blob:
      bytes_ = {reinterpret_cast<const char*>(value.blob()->data()), value.blob()->size()};
      break;
    case Kind::null:
      break;
  }
}

std::optional<std::int64_t> SQLColumn::integer() const {
  if (kind_ == Kind::integer) return integer_;
  // Shares SQLValue's rule, so 2.9 reads as 2 here too, and a NaN reads as nothing.
  if (kind_ == Kind::real) return SQLValue::truncated(real_);
  return std::nullopt;
}

std::optional<double> SQLColumn::real() const {
  if (kind_ == Kind::real) return real_;
  if (kind_ == Kind::integer) return static_cast<double>(integer_);
  return std::nullopt;
}

std::optional<std::string_view> SQLColumn::text() const {
  return kind_ == Kind::text ? std::optional<std::string_view>(bytes_) : std::nullopt;
}

std::optional<std::span<const std::uint8_t>> SQLColumn::blob() const {
  // Text is refused although its bytes lie in the same member, so a caller cannot mistake one for
  // the other.
  if (kind_ != Kind::blob) return std::nullopt;
  return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size());
}

SQLValue SQLColumn::value() const {
  switch (kind_) {
    case Kind::text:
      // Empty text becomes an empty string, not null, because the kind decides and not the length.
      return SQLValue(std::string(bytes_));
    case Kind::integer:
      return SQLValue(integer_);
    case Kind::real:
      return SQLValue(real_);
    case Kind::blob: {
      auto bytes = *blob();
      return SQLValue(base::Bytes(bytes.begin(), bytes.end()));
    }
    case Kind::null:
      break;
  }
  return SQLValue();
}

}  // namespace tallowmere
