#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "packages/formats/JSONValue.hpp"

namespace marlowgate {

// A hand-made coding of one value type, for the few members whose JSON form is not the one their
// C++ type implies. Given to a reader or writer for a member of type T, optional<T>, vector<T> or
// map<string, T>, it codes each element.
template <typename T>
struct Codec {
  std::function<std::optional<T>(const JSONValue&)> read;   // nothing: "wrong_type"
  std::function<std::optional<JSONValue>(const T&)> write;  // nothing: "could_not_write"
};

// For enums that keep their own toText / fromText functions:
//   in.field("kind", record.kind, textCodec<TrackKind>(toText, trackKindFromText));
template <typename E, typename Text>
Codec<E> textCodec(Text (*toText)(E), std::optional<E> (*fromText)(std::string_view)) {
  return {[fromText](const JSONValue& value) -> std::optional<E> {
            auto* text = value.string();
            return text ? fromText(*text) : std::nullopt;
          },
          [toText](const E& value) -> std::optional<JSONValue> { return JSONValue(std::string_view(toText(value))); }};
}

}  // namespace marlowgate
