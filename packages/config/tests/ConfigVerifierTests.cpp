/*
 * Checks that verify answers the decoded payload when the signature holds and a ConfigFailure when
 * it does not. The cases start from a correctly signed envelope and alter the payload, the
 * signature, the key name or the public key. A payload that is not strict base64 is unreadable,
 * while the bad signatures and keys tried here all give signatureInvalid. The last test covers the
 * text form of the failures.
 */
#include <gtest/gtest.h>

#include "base/Base64.hpp"
#include "packages/config/ConfigVerifier.hpp"
#include "packages/config/Ed25519.hpp"
#include "packages/config/SignedEnvelope.hpp"

namespace {

using marlowgate::ConfigFailure;
using marlowgate::SignedEnvelope;
using marlowgate::ConfigVerifier::verify;

const base::Bytes signingKey(32, 0x11);
const base::Bytes otherSigningKey(32, 0x22);
// Has to follow signingKey, because the variables of one file are initialised from top to bottom.
const base::Bytes publicKey = *marlowgate::ed25519::publicKeyOf(signingKey);
const std::string document = R"({"formatVersion":1,"kind":"remote-config"})";

SignedEnvelope signedDocument(std::string_view text = document, const base::Bytes& key = signingKey) {
  return *SignedEnvelope::signing(base::bytesOf(text), key, "key-1");
}

// Cuts the signature or fills it with zero bytes, then encodes it again. The text stays proper
// base64, so only the length is wrong: 63 loses the last byte and 65 gains a zero.
std::string reencodedSignature(const SignedEnvelope& envelope, std::size_t size) {
  auto bytes = *base::base64::decode(envelope.signature);
  bytes.resize(size, 0);
  return base::base64::encode(bytes);
}

TEST(ConfigVerifier, AnswersThePayloadBytesOfAGoodSignature) {
  struct Case {
    const char* name;
    SignedEnvelope envelope;
    base::Bytes expected;
  };
  // The signature does not cover the key name, and verify uses the key it is handed, so neither an
  // empty nor an unknown name changes the result.
  auto emptyKeyID = signedDocument();
  emptyKeyID.keyID = "";
  auto unknownKeyID = signedDocument();
  unknownKeyID.keyID = "no-such-key";
  const Case cases[] = {
      {"document", signedDocument(), base::bytesOf(document)},
      {"empty key name", emptyKeyID, base::bytesOf(document)},
      {"unknown key name", unknownKeyID, base::bytesOf(document)},
      // The signature covers any bytes; refusing a non-document is the document reader's job.
      {"bytes that are not JSON", signedDocument("not json at all"), base::bytesOf("not json at all")},
  };
  for (const auto& c : cases) {
    auto result = verify(c.envelope, publicKey);
    ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error().text();
    EXPECT_EQ(*result, c.expected) << c.name;
  }
}

TEST(ConfigVerifier, RefusesWhatDoesNotVerify) {
  struct Case {
    const char* name;
    SignedEnvelope envelope;
    base::Bytes key;
    ConfigFailure expected;
  };
  // The variable does not get in the way of base::base64 below, since a name in front of :: is
  // looked up without regard to variables.
  auto base = signedDocument();

  auto changedPayload = base;  // one base64 letter swapped for another
  // Choosing between two letters makes sure that something changes: writing a fixed A over an A
  // would leave the signature good.
  changedPayload.payload[4] = changedPayload.payload[4] == 'A' ? 'B' : 'A';
  auto reformatted = base;  // the same document with other whitespace
  // Members and values are the same, but the signature is over bytes, so two added spaces and the
  // like are enough to break it.
  reformatted.payload = base::base64::encode(base::bytesOf(R"({ "formatVersion": 1, "kind": "remote-config" })"));
  auto short63 = base;
  short63.signature = reencodedSignature(base, 63);
  auto long65 = base;
  long65.signature = reencodedSignature(base, 65);
  auto signatureNotBase64 = base;
  // The length stays the same, but '!' is outside the base64 alphabet. In the signature this
  // counts as signatureInvalid, not as unreadable.
  signatureNotBase64.signature = "!!" + base.signature.substr(2);
  auto lineBreak = base;
  // Position 8 lies between two groups of four letters, where a lenient decoder would skip the
  // break and still get the signed bytes.
  lineBreak.payload.insert(8, "\n");
  // The full base64 of "ab" is "YWI=", so only the padding is missing and the signature still fits
  // the two bytes.
  auto unpadded = signedDocument("ab");
  unpadded.payload = "YWI";
  auto spaces = base;
  spaces.payload.insert(4, " ");

  const Case cases[] = {
      {"payload letter changed", changedPayload, publicKey, ConfigFailure::signatureInvalid()},
      {"payload re-encoded", reformatted, publicKey, ConfigFailure::signatureInvalid()},
      {"signed with another key", signedDocument(document, otherSigningKey), publicKey,
       ConfigFailure::signatureInvalid()},
      {"signature of 63 bytes", short63, publicKey, ConfigFailure::signatureInvalid()},
      {"signature of 65 bytes", long65, publicKey, ConfigFailure::signatureInvalid()},
      {"signature not base64", signatureNotBase64, publicKey, ConfigFailure::signatureInvalid()},
      {"public key of 31 bytes", base, base::Bytes(publicKey.begin(), publicKey.end() - 1),
       ConfigFailure::signatureInvalid()},
      {"no public key", base, {}, ConfigFailure::signatureInvalid()},
      {"line break in payload", lineBreak, publicKey, ConfigFailure::unreadable("payload is not base64")},
      {"space in payload", spaces, publicKey, ConfigFailure::unreadable("payload is not base64")},
      {"payload without padding", unpadded, publicKey, ConfigFailure::unreadable("payload is not base64")},
  };
  for (const auto& c : cases) {
    auto result = verify(c.envelope, c.key);
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error(), c.expected) << c.name << ": " << result.error().text();
  }
}

// A case without a value prints its bare name, a number follows in parentheses, and a reason also
// gets quotes.
TEST(ConfigFailure, TextNamesTheCaseWithItsPayload) {
  EXPECT_EQ(ConfigFailure::tooLarge().text(), "tooLarge");
  EXPECT_EQ(ConfigFailure::newerFormat(2).text(), "newerFormat(2)");
  EXPECT_EQ(ConfigFailure::unreadable("not an envelope").text(), "unreadable(\"not an envelope\")");
}

}  // namespace
