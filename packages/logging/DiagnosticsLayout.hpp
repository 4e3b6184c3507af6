#pragma once

#include <optional>
#include <string>
#include <vector>

#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/JSONValue.hpp"

namespace marlowgate {

// One top-level member of a diagnostics file: its name and its value, or nothing when the value
// could not be encoded.
struct DiagnosticsItem {
  std::string name;
  std::optional<JSONValue> value;
};

// An item of any value with a JSON form: its own `json()` when it has one, else the formats
// writer's. A value that cannot be encoded becomes an item without a value.
template <typename T>
DiagnosticsItem diagnosticsItem(std::string name, const T& value) {
  if constexpr (requires {
                  { value.json() } -> std::convertible_to<JSONValue>;
                }) {
    return {std::move(name), value.json()};
  } else {
    auto json = toJSON(value);
    return {std::move(name), json ? std::optional<JSONValue>(std::move(*json)) : std::nullopt};
  }
}

// The text layout of a diagnostics file: one JSON object whose top-level members come in the
// order the caller gives (the opening members, then the sections), each value pretty-printed
// with its keys sorted. A value that cannot be printed reads "null"; the others are unaffected.
namespace DiagnosticsLayout {

std::string text(const std::vector<DiagnosticsItem>& opening, const std::vector<DiagnosticsItem>& sections);

}  // namespace DiagnosticsLayout

}  // namespace marlowgate
