#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/Wire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere::RulesWire {

// The pieces every reader of a request body shares: the body as one object read with `read`
// (none when it is not one, or a member fails), and members that must read as ids or bytes.

template <typename In = Wire::Reader, typename Read>
auto readBody(base::ByteView body, Read read) -> std::optional<decltype(read(std::declval<In&>()))> {
  using Value = decltype(read(std::declval<In&>()));
  return Wire::readAnswer<In>(body, [&](In& in) { return std::optional<Value>(read(in)); });
}

// A body that is one request record, read by its listed members over `request` (which carries
// what the path already gave, such as the kind and the object's id).
template <Wire::ListsWireFields Request>
std::optional<Request> requestRecord(base::ByteView body, Request request = {}) {
  return readBody(body, [&](Wire::Reader& in) {
    Wire::readRequestFields(in, request);
    return request;
  });
}

// The same over a body already read as one object.
template <Wire::ListsWireFields Request>
std::optional<Request> requestRecord(const marlowgate::JSONObject& body, Request request = {}) {
  Wire::Reader in(body);
  Wire::readRequestFields(in, request);
  if (in.failed()) return std::nullopt;
  return request;
}

inline base::UUID readID(Wire::Reader& in, std::string_view key) {
  auto id = Wire::id(in.text(key));
  if (!id) in.fail();
  return id.value_or(base::UUID{});
}

inline base::Bytes readBytes(Wire::Reader& in, std::string_view text) {
  auto bytes = Wire::bytes(text);
  if (!bytes) in.fail();
  return bytes.value_or(base::Bytes{});
}

inline std::optional<base::Bytes> readOptionalBytes(Wire::Reader& in, std::string_view key) {
  auto text = in.optionalText(key);
  if (!text) return std::nullopt;
  return readBytes(in, *text);
}

}  // namespace tallowmere::RulesWire
