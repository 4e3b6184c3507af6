/*
 * Reads and writes a sealed key copy, with one template setting the fields and their order for
 * both directions.
 */
#include "core/Account/KeyCopy.hpp"

#include "packages/formats/Base64Codec.hpp"
#include "packages/formats/FieldList.hpp"
#include "packages/formats/ObjectReader.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace tallowmere {

namespace {
template <typename Coder, typename Record>
void codeKeyCopy(Coder& coder, Record& copy) {
  // Byte members name their codec explicitly to become base64 text; `kdf` below goes without one.
  coder.field("ciphertext", copy.ciphertext, marlowgate::base64Codec());
  coder.field("nonce", copy.nonce, marlowgate::base64Codec());
  MARLOWGATE_FIELDS(coder, copy, kdf);
  coder.field("salt", copy.salt, marlowgate::base64Codec());
}
}  // namespace

void decode(marlowgate::ObjectReader& in, KeyCopy& copy) { codeKeyCopy(in, copy); }
void encode(marlowgate::ObjectWriter& out, const KeyCopy& copy) { codeKeyCopy(out, copy); }

}  // namespace tallowmere
