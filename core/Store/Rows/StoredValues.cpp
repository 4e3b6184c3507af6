/*
 * Reads stored columns in two steps: the column answers only for a fitting kind, then ids and
 * moments are parsed from their text, and a miss at either step gives nothing.
 */
#include "core/Store/Rows/StoredValues.hpp"

namespace tallowmere::stored {

std::optional<base::UUID> readID(SQLColumn value) {
  auto raw = value.text();
  return raw ? base::UUID::fromText(*raw) : std::nullopt;
}

std::optional<marlowgate::Timestamp> readMoment(SQLColumn value) {
  auto raw = value.text();
  return raw ? marlowgate::Timestamp::fromText(*raw) : std::nullopt;
}

// NULL and 0 both give false, 2 gives true.
bool readFlag(SQLColumn value) { return value.integer().value_or(0) != 0; }

std::optional<std::int64_t> readWhole(SQLColumn value) { return value.integer(); }

std::optional<double> readSeconds(SQLColumn value) { return value.real(); }

std::optional<std::string> readText(SQLColumn value) {
  auto raw = value.text();
  return raw ? std::optional<std::string>(std::string(*raw)) : std::nullopt;
}

}  // namespace tallowmere::stored
