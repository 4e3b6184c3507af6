#include "packages/config/SignedEnvelope.hpp"

#include "packages/formats/JSONCoding.hpp"

namespace marlowgate {

void decode(ObjectReader& in, SignedEnvelope& envelope) {
  in.field("payload", envelope.payload);
  in.field("signature", envelope.signature);
  in.field("keyID", envelope.keyID);
}

void encode(ObjectWriter& out, const SignedEnvelope& envelope) {
  out.field("payload", envelope.payload);
  out.field("signature", envelope.signature);
  out.field("keyID", envelope.keyID);
}

std::expected<SignedEnvelope, ConfigFailure> SignedEnvelope::decode(base::ByteView data) {
  // Counted before any parsing, so an oversized answer costs no JSON work.
  if (data.size() > sizeLimit) return std::unexpected(ConfigFailure::tooLarge());
  auto envelope = decodeJSON<SignedEnvelope>(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  if (!envelope) return std::unexpected(ConfigFailure::unreadable("not an envelope"));
  return *std::move(envelope);
}

base::Bytes SignedEnvelope::encode() const {
  auto text = encodeJSON(*this, JSONStyle::compact);
  return text ? base::bytesOf(*text) : base::Bytes{};
}

}  // namespace marlowgate
