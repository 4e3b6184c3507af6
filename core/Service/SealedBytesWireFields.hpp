#pragma once

#include <tuple>

#include "core/Account/SealedBytes.hpp"
#include "core/Service/WireFields.hpp"

// Sealed bytes as the bodies carry them: an object of their own (a private key's copy), or
// flattened beside a partners file's revision.
template <>
struct tallowmere::Wire::WireFieldsOf<tallowmere::SealedBytes> {
  using S = tallowmere::SealedBytes;
  static constexpr std::tuple fields{wireField("ciphertext", &S::ciphertext), wireField("nonce", &S::nonce)};
};
