/*
 * Turns an envelope into JSON bytes and back through one shared field list; both base64 members
 * pass through as plain text, neither decoded nor verified here.
 */
#include "packages/config/SignedEnvelope.hpp"

#include "base/Bytes.hpp"
#include "packages/formats/FieldList.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace marlowgate {

// Record is const when writing, so the one list serves both directions and a member added to it is
// read and written alike.
template <typename Coder, typename Record>
void codeSignedEnvelope(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, payload, signature, keyID);
}

void decode(ObjectReader& in, SignedEnvelope& envelope) { codeSignedEnvelope(in, envelope); }
void encode(ObjectWriter& out, const SignedEnvelope& envelope) { codeSignedEnvelope(out, envelope); }

std::expected<SignedEnvelope, ConfigFailure> SignedEnvelope::decode(base::ByteView data) {
  // Counted before any parsing, so an oversized answer costs no JSON work.
  if (data.size() > sizeLimit) return std::unexpected(ConfigFailure::tooLarge());
  auto envelope = decodeJSON<SignedEnvelope>(base::textViewOf(data));
  if (!envelope) return std::unexpected(ConfigFailure::unreadable("not an envelope"));
  return *std::move(envelope);
}

// Empty bytes mean that encodeJSON gave no text.
base::Bytes SignedEnvelope::encode() const {
  auto text = encodeJSON(*this, JSONStyle::compact);
  return text ? base::bytesOf(*text) : base::Bytes{};
}

}  // namespace marlowgate
