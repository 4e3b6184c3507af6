#pragma once

// Whole values to and from JSON through the record codecs: the entry points for code that holds a
// record and wants its JSONValue or its text.

#include <expected>
#include <string>
#include <string_view>

#include "packages/formats/ObjectReader.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace marlowgate {

template <typename T>
[[nodiscard]] std::expected<T, FieldError> fromJSON(const JSONValue& value) {
  CodingState state;
  T out{};
  coding::readValue(value, out, state, FieldPath{});
  if (state.error) return std::unexpected(std::move(*state.error));
  return out;
}

template <typename T>
[[nodiscard]] std::expected<JSONValue, FieldError> toJSON(const T& value) {
  CodingState state;
  JSONValue out = coding::writeValue(value, state, FieldPath{});
  if (state.error) return std::unexpected(std::move(*state.error));
  return out;
}

// "not_json" (with an empty path) when the text is not JSON.
template <typename T>
[[nodiscard]] std::expected<T, FieldError> decodeJSON(std::string_view text) {
  auto parsed = JSONValue::parse(text);
  if (!parsed) return std::unexpected(FieldError{FormatFailure::notJSON, {}});
  return fromJSON<T>(*parsed);
}

// Without a final newline.
template <typename T>
[[nodiscard]] std::expected<std::string, FieldError> encodeJSON(const T& value, JSONStyle style) {
  auto json = toJSON(value);
  if (!json) return std::unexpected(std::move(json.error()));
  auto text = json->print(style);
  if (!text) return std::unexpected(FieldError{FormatFailure::couldNotWrite, {}});
  return std::move(*text);
}

}  // namespace marlowgate
