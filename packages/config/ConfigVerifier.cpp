#include "packages/config/ConfigVerifier.hpp"

#include "base/Base64.hpp"
#include "packages/config/Ed25519.hpp"
#include "packages/config/SignedEnvelope.hpp"

namespace marlowgate {

namespace {

// Standard alphabet with complete padding; no line breaks or spaces.
std::optional<base::Bytes> strictBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  return base::base64::decode(text, base::base64::Alphabet::standard);
}

}  // namespace

std::expected<base::Bytes, ConfigFailure> ConfigVerifier::verify(const SignedEnvelope& envelope,
                                                                 base::ByteView publicKey) {
  auto payload = strictBase64(envelope.payload);
  if (!payload) return std::unexpected(ConfigFailure::unreadable("payload is not base64"));
  auto signature = strictBase64(envelope.signature);
  if (!signature || signature->size() != ed25519::signatureSize)
    return std::unexpected(ConfigFailure::signatureInvalid());
  // The signed message is the document's bytes as carried, never the base64 text or the envelope.
  if (!ed25519::verify(publicKey, *payload, *signature)) return std::unexpected(ConfigFailure::signatureInvalid());
  return *std::move(payload);
}

}  // namespace marlowgate
