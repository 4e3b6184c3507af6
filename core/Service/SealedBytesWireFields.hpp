#pragma once

#include <tuple>

#include "core/Account/SealedBytes.hpp"
#include "core/Service/WireFields.hpp"

// Sealed bytes as the partners file's bodies carry them, flattened beside the revision.
template <>
struct tallowmere::Wire::WireFieldsOf<tallowmere::SealedBytes> {
  using S = tallowmere::SealedBytes;
  static constexpr std::tuple fields{wireField("ciphertext", &S::ciphertext), wireField("nonce", &S::nonce)};
};
