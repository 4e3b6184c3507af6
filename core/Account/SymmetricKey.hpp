#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/Bytes.hpp"

namespace tallowmere {

// A 256-bit key of AES-256-GCM: the account key's inside, the unlocking keys, object and file keys.
// Every copy wipes its bytes when it goes, so no freed memory still holds a key.
struct SymmetricKey {
  static constexpr std::size_t byteCount = 32;
  std::array<std::uint8_t, byteCount> bytes{};

  ~SymmetricKey();

  // 256 bits from the system's random source.
  static SymmetricKey make();
  // None unless exactly 32 bytes are given.
  static std::optional<SymmetricKey> fromBytes(base::ByteView bytes);

  base::ByteView view() const { return bytes; }
  bool operator==(const SymmetricKey&) const = default;
};

}  // namespace tallowmere
