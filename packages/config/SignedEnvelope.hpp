#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "base/Bytes.hpp"
#include "packages/config/ConfigFailure.hpp"

namespace marlowgate {

// How the remote configuration travels and is kept: the document as base64, its Ed25519
// signature as base64, and the name of the signing key (carried, never trusted).
struct SignedEnvelope {
  // The largest envelope read at all, in bytes of its JSON text.
  static constexpr std::size_t sizeLimit = 65536;

  std::string payload;
  std::string signature;
  std::string keyID;

  // Refuses oversized data before any parsing; other keys than the three are ignored.
  [[nodiscard]] static std::expected<SignedEnvelope, ConfigFailure> decode(base::ByteView data);
  base::Bytes encode() const;

  // Signs a document as the maker's service does (the service double and tests use it).
  // Nothing when the private key is not 32 bytes.
  static std::optional<SignedEnvelope> signing(base::ByteView document, base::ByteView privateKey, std::string keyID);

  bool operator==(const SignedEnvelope&) const = default;
};

class ObjectReader;
class ObjectWriter;
void decode(ObjectReader& in, SignedEnvelope& envelope);
void encode(ObjectWriter& out, const SignedEnvelope& envelope);

}  // namespace marlowgate
