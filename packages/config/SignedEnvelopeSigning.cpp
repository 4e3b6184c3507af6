/*
 * Builds a signed envelope from the raw bytes of a document.
 */
#include "base/Base64.hpp"
#include "packages/config/Ed25519.hpp"
#include "packages/config/SignedEnvelope.hpp"

namespace marlowgate {

std::optional<SignedEnvelope> SignedEnvelope::signing(base::ByteView document, base::ByteView privateKey,
                                                      std::string keyID) {
  // The signature covers the raw bytes, not their base64 text, so the payload must be decoded
  // before verifying.
  auto signature = ed25519::sign(privateKey, document);
  if (!signature) return std::nullopt;
  return SignedEnvelope{base::base64::encode(document), base::base64::encode(*signature), std::move(keyID)};
}

}  // namespace marlowgate
