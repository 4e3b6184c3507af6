#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "core/SQLite/SQLColumn.hpp"
#include "core/SQLite/SQLValue.hpp"
#include "packages/formats/Timestamp.hpp"

// How the store keeps each kind of value in a column, and how it reads one back. A value of the
// wrong kind reads as nothing; the caller decides the fallback.
namespace tallowmere::stored {

inline SQLValue id(const base::UUID& value) { return SQLValue(value.text()); }
inline SQLValue id(const std::optional<base::UUID>& value) { return value ? id(*value) : SQLValue(); }
inline SQLValue moment(const marlowgate::Timestamp& value) { return SQLValue(value.text()); }
inline SQLValue moment(const std::optional<marlowgate::Timestamp>& value) {
  return value ? moment(*value) : SQLValue();
}
inline SQLValue flag(bool value) { return SQLValue(std::int64_t{value ? 1 : 0}); }
inline SQLValue text(const std::optional<std::string>& value) { return value ? SQLValue(*value) : SQLValue(); }
template <typename E>
SQLValue choice(E value) {
  return SQLValue(base::toText(value));
}
template <typename E>
SQLValue choice(const std::optional<E>& value) {
  return value ? choice(*value) : SQLValue();
}

// Each reader takes a column seen in place or a held value, with the same rule for both.
std::optional<base::UUID> readID(SQLColumn value);
std::optional<marlowgate::Timestamp> readMoment(SQLColumn value);
// Non-zero is yes; no number at all is no.
bool readFlag(SQLColumn value);
// An integer as it is, a real truncated toward zero.
std::optional<std::int64_t> readWhole(SQLColumn value);
// A real as it is, an integer widened.
std::optional<double> readSeconds(SQLColumn value);
std::optional<std::string> readText(SQLColumn value);
template <typename E>
std::optional<E> readChoice(SQLColumn value) {
  auto raw = value.text();
  return raw ? base::fromText<E>(*raw) : std::nullopt;
}

inline std::optional<base::UUID> readID(const SQLValue& value) { return readID(SQLColumn(value)); }
inline std::optional<marlowgate::Timestamp> readMoment(const SQLValue& value) { return readMoment(SQLColumn(value)); }
inline bool readFlag(const SQLValue& value) { return readFlag(SQLColumn(value)); }
inline std::optional<std::int64_t> readWhole(const SQLValue& value) { return readWhole(SQLColumn(value)); }
inline std::optional<double> readSeconds(const SQLValue& value) { return readSeconds(SQLColumn(value)); }
inline std::optional<std::string> readText(const SQLValue& value) { return readText(SQLColumn(value)); }
template <typename E>
std::optional<E> readChoice(const SQLValue& value) {
  return readChoice<E>(SQLColumn(value));
}

// Puts rows in the order of a moment of theirs, by the instant: moments are kept as texts with
// the offset of where they were taken, which sort differently. Rows of one instant keep the order
// they came in.
template <typename Row, typename Moment>
void sortByMoment(std::vector<Row>& rows, Moment moment) {
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    return moment(a).millisecondsSince1970 < moment(b).millisecondsSince1970;
  });
}

}  // namespace tallowmere::stored
