/*
 * Codes byte members as base64 JSON strings through one codec, built on the first call and shared
 * by reference with every later caller.
 */
#include "packages/formats/Base64Codec.hpp"

#include "base/Base64.hpp"

namespace marlowgate {

const Codec<base::Bytes>& base64Codec() {
  static const Codec<base::Bytes> codec{
      [](const JSONValue& value) -> std::optional<base::Bytes> {
        const auto* text = value.string();
        return text ? base::base64::decode(*text) : std::nullopt;
      },
      [](const base::Bytes& bytes) -> std::optional<JSONValue> { return JSONValue(base::base64::encode(bytes)); }};
  return codec;
}

}  // namespace marlowgate
