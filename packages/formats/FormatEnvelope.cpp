#include "packages/formats/FormatEnvelope.hpp"
#include "packages/formats/FieldList.hpp"

#include "packages/formats/JSONCoding.hpp"

namespace marlowgate {

namespace {

// Every member but the "id", which a reader takes only when it is UUID text.
template <typename Coder, typename Record>
void codeEnvelope(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, formatVersion, kind, userID);
}

}  // namespace

void decode(ObjectReader& in, FormatEnvelope& envelope) {
  codeEnvelope(in, envelope);
  // A document's own "id" member may hold anything; only UUID text makes it the envelope's id.
  auto* id = in.value("id");
  auto* text = id ? id->string() : nullptr;
  envelope.id = text ? base::UUID::fromText(*text) : std::nullopt;
}

void encode(ObjectWriter& out, const FormatEnvelope& envelope) {
  codeEnvelope(out, envelope);
  MARLOWGATE_FIELDS(out, envelope, id);
}

std::expected<FormatEnvelope, FormatFailure> FormatEnvelope::fromDocument(const JSONValue& document) {
  if (!document.object()) return std::unexpected(FormatFailure::noEnvelope);
  auto envelope = fromJSON<FormatEnvelope>(document);
  if (!envelope || envelope->formatVersion <= 0) return std::unexpected(FormatFailure::noEnvelope);
  return std::move(*envelope);
}

std::expected<FormatEnvelope, FormatFailure> FormatEnvelope::read(std::string_view bytes) {
  auto document = JSONValue::parse(bytes);
  if (!document) return std::unexpected(FormatFailure::notJSON);
  return fromDocument(*document);
}

}  // namespace marlowgate
