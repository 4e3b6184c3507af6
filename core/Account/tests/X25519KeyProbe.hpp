#pragma once

#include <optional>

#include "base/Bytes.hpp"
#include "core/Account/X25519Key.hpp"

namespace tallowmere {

// Keys of known bytes, which the program never makes (its keys come from the random source), for
// tests against published vectors; the key names this class its friend.
struct X25519KeyProbe {
  // The key of 32 given bytes; none for any other length.
  static std::optional<X25519Key> fromPrivateBytes(base::ByteView bytes) { return X25519Key::fromPrivateBytes(bytes); }
};

}  // namespace tallowmere
