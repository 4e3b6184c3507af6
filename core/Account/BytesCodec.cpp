/*
 * Maps byte strings to JSON base64 text and back through one shared codec.
 */
#include "core/Account/BytesCodec.hpp"

#include "base/Base64.hpp"

namespace tallowmere {

const marlowgate::Codec<base::Bytes>& base64BytesCodec() {
  static const marlowgate::Codec<base::Bytes> codec{
      [](const marlowgate::JSONValue& value) -> std::optional<base::Bytes> {
        const auto* text = value.string();
        // A JSON value that isn't a string gives nullopt, the same answer as text that doesn't
        // decode.
        return text ? base::base64::decode(*text) : std::nullopt;
      },
      [](const base::Bytes& bytes) -> std::optional<marlowgate::JSONValue> {
        return marlowgate::JSONValue(base::base64::encode(bytes));
      }};
  return codec;
}

}  // namespace tallowmere
