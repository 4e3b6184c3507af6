/*
 * Maps a sealed value to and from its two named base64 fields; reading and writing share one
 * template.
 */
#include "core/Account/SealedBytes.hpp"

#include "packages/formats/Base64Codec.hpp"
#include "packages/formats/ObjectReader.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace tallowmere {

namespace {
// Record is const when encoding; one field list keeps both directions on the same names.
template <typename Coder, typename Record>
void codeSealedBytes(Coder& coder, Record& sealed) {
  coder.field("ciphertext", sealed.ciphertext, marlowgate::base64Codec());
  coder.field("nonce", sealed.nonce, marlowgate::base64Codec());
}
}  // namespace

void decode(marlowgate::ObjectReader& in, SealedBytes& sealed) { codeSealedBytes(in, sealed); }
void encode(marlowgate::ObjectWriter& out, const SealedBytes& sealed) { codeSealedBytes(out, sealed); }

}  // namespace tallowmere
