#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/SyncObjects.hpp"
#include "core/Service/Wire.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere::DoubleWire {

// The pieces every reader of a request body shares: the body as one object read with `read`
// (none when it is not one, or a member fails), and members that must read as ids or bytes.

template <typename In = Wire::Reader, typename Read>
auto readBody(base::ByteView body, Read read) -> std::optional<decltype(read(std::declval<In&>()))> {
  using Value = decltype(read(std::declval<In&>()));
  return Wire::readAnswer<In>(body, [&](In& in) { return std::optional<Value>(read(in)); });
}

// Each element of `list` read as one object by `read`, through a reader of its own; an element
// that is not an object, or one with a member that breaks a rule, fails `in`. No list is none.
template <typename Read>
auto readEach(Wire::Reader& in, const marlowgate::JSONArray* list, Read read)
    -> std::vector<decltype(read(std::declval<Wire::Reader&>()))> {
  std::vector<decltype(read(std::declval<Wire::Reader&>()))> all;
  if (!list) return all;
  for (const auto& element : *list) {
    if (!element.object()) {
      in.fail();
      break;
    }
    Wire::Reader one(*element.object());
    all.push_back(read(one));
    if (one.failed()) in.fail();
  }
  return all;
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

// The seals of the shares a deletion ends, as a tombstone or a withdrawal sends them; none when the
// request names none.
inline std::vector<ShareDeletionSeal> readShareSeals(Wire::Reader& in) {
  return readEach(in, in.optionalArray("shareSeals"), [](Wire::Reader& seal) {
    return ShareDeletionSeal{readID(seal, "shareId"), readBytes(seal, seal.text("seal"))};
  });
}

}  // namespace tallowmere::DoubleWire
