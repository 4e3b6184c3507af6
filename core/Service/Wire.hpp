#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/Bytes.hpp"
#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere::Wire {

// The JSON conventions every body to and from the maker's service follows.

using Moment = std::chrono::system_clock::time_point;

// Bytes as base64url without "=".
std::string base64url(base::ByteView bytes);
// Base64url or standard Base64, padded or not ("-" and "+", "_" and "/" read alike); none for any
// other character or a length no Base64 text has.
std::optional<base::Bytes> bytes(std::string_view text);

// A UUID as 36 lower-case characters; read in either case.
std::string idText(const base::UUID& id);
std::optional<base::UUID> id(std::string_view text);

// "2026-03-01T09:30:00.250Z": UTC, milliseconds, the zone as "Z".
std::string momentText(Moment moment);
// An internet date and time ("Z" or an offset such as "+02:00"), with fractional seconds or
// without; none for anything else (a date alone, a number of seconds) and for a time the clock
// cannot hold (before 1677 or after 2262-04-11).
std::optional<Moment> moment(std::string_view text);

// One value by these conventions: an id, a moment, bytes or a closed-list word as its text, any
// other value as JSON has it.
template <typename T>
marlowgate::JSONValue wireValue(const T& value) {
  if constexpr (std::is_same_v<T, base::UUID>)
    return idText(value);
  else if constexpr (std::is_same_v<T, Moment>)
    return momentText(value);
  else if constexpr (std::is_same_v<T, base::Bytes>)
    return base64url(value);
  else if constexpr (base::HasEnumTexts<T>)
    return std::string(base::toText(value));
  else
    return value;
}

// Writes `value` under `key` by these conventions.
template <typename T>
void put(marlowgate::JSONObject& out, std::string_view key, const T& value) {
  out.emplace(key, wireValue(value));
}

// The same, and nothing at all for none: an absent member is left out, never null.
template <typename T>
void putOptional(marlowgate::JSONObject& out, std::string_view key, const std::optional<T>& value) {
  if (value) put(out, key, *value);
}

// A request body: compact, members sorted, "/" unescaped. None when it cannot be written (a text
// that is not UTF-8, a number that is not finite): such a body is never sent.
std::optional<base::Bytes> encode(const marlowgate::JSONObject& body);
// The body as one JSON object; none for anything else.
std::optional<marlowgate::JSONObject> objectOf(base::ByteView body);

}  // namespace tallowmere::Wire
