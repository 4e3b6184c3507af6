#include "core/Account/KeyCopy.hpp"

#include "core/Account/BytesCodec.hpp"
#include "packages/formats/FieldList.hpp"
#include "packages/formats/ObjectReader.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace tallowmere {

namespace {
template <typename Coder, typename Record>
void codeKeyCopy(Coder& coder, Record& copy) {
  coder.field("ciphertext", copy.ciphertext, base64BytesCodec());
  coder.field("nonce", copy.nonce, base64BytesCodec());
  MARLOWGATE_FIELDS(coder, copy, kdf);
  coder.field("salt", copy.salt, base64BytesCodec());
}
}  // namespace

void decode(marlowgate::ObjectReader& in, KeyCopy& copy) { codeKeyCopy(in, copy); }
void encode(marlowgate::ObjectWriter& out, const KeyCopy& copy) { codeKeyCopy(out, copy); }

}  // namespace tallowmere
