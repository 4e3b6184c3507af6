#pragma once

#include "base/Bytes.hpp"
#include "packages/formats/CodingDeclarations.hpp"

namespace tallowmere {

// A value sealed with AES-256-GCM: the ciphertext with the 16-byte tag appended, and the nonce.
struct SealedBytes {
  base::Bytes ciphertext;
  base::Bytes nonce;

  bool operator==(const SealedBytes&) const = default;
};

// "ciphertext" and "nonce", both required, as base64.
void decode(marlowgate::ObjectReader& in, SealedBytes& sealed);
void encode(marlowgate::ObjectWriter& out, const SealedBytes& sealed);

}  // namespace tallowmere
