// SRP-6a against RFC 5054's published vectors (Appendix B: the 1024-bit group with SHA-1) through
// the same generic code the code exchange runs with the 3072-bit group and SHA-256; the proofs
// against a plain computation of their formulas; X25519 against RFC 7748's vectors.
#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/evp.h>

#include <string>

#include "base/Hex.hpp"
#include "core/Account/SRP6a.hpp"
#include "core/Account/X25519Key.hpp"
#include "core/Account/tests/X25519KeyProbe.hpp"

namespace {

using namespace tallowmere;

// Dereferences the decoded value unchecked, so the text passed in must be well-formed hex.
base::Bytes srpTestHex(const std::string& text) { return *base::hex::decode(text); }
std::string srpTestText(base::ByteView bytes) { return base::hex::encode(bytes, base::hex::Case::upper); }

// RFC 5054, Appendix A: the 1024-bit group; Appendix B: its test vectors.
const std::string rfcPrime1024 =
    "EEAF0AB9ADB38DD69C33F80AFA8FC5E86072618775FF3C0B9EA2314C9C256576"
    "D674DF7496EA81D3383B4813D692C6E0E0D5D8E250B98BE48E495C1D6089DAD1"
    "5DC7D7B46154D6B6CE8EF4AD69B15D4982559B297BCF1885C529F566660E57EC"
    "68EDBC3C05726CC02FD4CBF4976EAA9AFD5138FE8376435B9FC61D2FC0EB06E3";
const std::string rfcVerifier =
    "7E273DE8696FFC4F4E337D05B4B375BEB0DDE1569E8FA00A9886D8129BADA1F1"
    "822223CA1A605B530E379BA4729FDC59F105B4787E5186F5C671085A1447B52A"
    "48CF1970B4FB6F8400BBF4CEBFBB168152E08AB5EA53D15C1AFF87B2B9DA6E04"
    "E058AD51CC72BFC9033B564E26480D78E955A5E29E7AB245DB2BE315E2099AFB";
const std::string rfcA =
    "61D5E490F6F1B79547B0704C436F523DD0E560F0C64115BB72557EC44352E890"
    "3211C04692272D8B2D1A5358A2CF1B6E0BFCF99F921530EC8E39356179EAE45E"
    "42BA92AEACED825171E1E8B9AF6D9C03E1327F44BE087EF06530E69F66615261"
    "EEF54073CA11CF5858F0EDFDFE15EFEAB349EF5D76988A3672FAC47B0769447B";
const std::string rfcB =
    "BD0C61512C692C0CB6D041FA01BB152D4916A1E77AF46AE105393011BAF38964"
    "DC46A0670DD125B95A981652236F99D9B681CBF87837EC996C6DA04453728610"
    "D0C6DDB58B318885D7D82C7F8DEB75CE7BD4FBAA37089E6F9C6059F388838E7A"
    "00030B331EB76840910440B1B27AAEAEEB4012B7D7665238A8E3FB004B117B58";
const std::string rfcS =
    "B0DC82BABCF30674AE450C0287745E7990A3381F63B387AAF271A10D233861E3"
    "59B48220F7C4693C9AE12B0A6F67809F0876E2D013800D6C41BB59B6D5979B5C"
    "00A172B4A2A5903A0BDCAF8A709585EB2AFAFA8F3499B200210DCC1F10EB3394"
    "3CD67FC88A2F39A4BE5BEC4EC0A3212DC346D7E474B29EDE8A469FFECA686E5A";
const std::string rfcIdentity = "alice";
const std::string rfcPassword = "password123";
const std::string rfcSalt = "BEB25379D1A8581EB5A727673A2441EE";
const std::string rfcPrivateA = "60975527035CF2AD1989806F0407210BC81EDC04E2762A56AFD529DDDA2D4393";
const std::string rfcPrivateB = "E487CB59D31AC550471E81F00F6928E01DDA08E974A004F49E61F5D105284D20";

// Generator 2 and SHA-1 belong to the 1024-bit vectors, so digests here are 20 bytes and padded
// numbers 128.
SRP6a rfcAppendixB() { return SRP6a({srpTestHex(rfcPrime1024), 2}, SRP6a::Hash::sha1); }

// The values build on each other: x gives the verifier, the verifier and the private values give A
// and B, these give u, and S needs them all. Checking in that order makes the first failure point
// to the step that went wrong.
TEST(SRP6a, RFC5054AppendixBThroughTheGenericCore) {
  auto srp = rfcAppendixB();
  const auto salt = srpTestHex(rfcSalt);
  EXPECT_EQ(srpTestText(srp.k()), "7556AA045AEF2CDD07ABAF0F665C3E818913186F");
  EXPECT_EQ(srpTestText(srp.x(rfcIdentity, rfcPassword, salt)), "945C04E9AD206E63AD1BB257902F94FBC2D4D71E");
  const auto verifier = srp.verifier(rfcIdentity, rfcPassword, salt);
  EXPECT_EQ(srpTestText(verifier), rfcVerifier);
  // A given private value makes the key pair repeatable, and the result must be tested before use.
  // The calls without one, made for the 3072-bit group, return a pair that is used directly.
  auto client = srp.clientKeys(srpTestHex(rfcPrivateA));
  auto server = srp.serverKeys(verifier, srpTestHex(rfcPrivateB));
  ASSERT_TRUE(client && server);
  EXPECT_EQ(srpTestText(client->publicValue), rfcA);
  EXPECT_EQ(srpTestText(server->publicValue), rfcB);
  EXPECT_EQ(srpTestText(srp.u(client->publicValue, server->publicValue)), "CE38B9593487DA98554ED47D70A7AE5F462EF019");
  // The client computes S from the password and B, the server from the verifier and A. Both must
  // reach rfcS, though the server call never receives the password.
  auto clientSecret = srp.clientSecret(rfcIdentity, rfcPassword, salt, *client, server->publicValue);
  auto serverSecret = srp.serverSecret(client->publicValue, *server, verifier);
  ASSERT_TRUE(clientSecret && serverSecret);
  EXPECT_EQ(srpTestText(clientSecret->bytes), rfcS);
  EXPECT_EQ(srpTestText(serverSecret->bytes), rfcS);
}

// The proofs as their formulas say, computed here with the digest alone over the RFC's values.
base::Bytes srpTestSHA1(const base::Bytes& input) {
  // SHA-1 gives 20 bytes, so the buffer is sized before the call. A failing digest is reported by
  // EXPECT_EQ, but the function still returns its buffer.
  base::Bytes out(20);
  unsigned int length = 0;
  EXPECT_EQ(EVP_Digest(input.data(), input.size(), out.data(), &length, EVP_sha1(), nullptr), 1);
  return out;
}

TEST(SRP6a, TheProofsAreThoseOfTheirFormulasOverThePaddedForms) {
  auto srp = rfcAppendixB();
  const auto salt = srpTestHex(rfcSalt);
  const auto prime = srpTestHex(rfcPrime1024);
  // The generator is hashed at the prime's full length: 127 zero bytes and then 2. Hashing the
  // single byte 2 would give another digest and so other proofs.
  base::Bytes paddedG(prime.size(), 0);
  paddedG.back() = 2;
  auto hashN = srpTestSHA1(prime);
  const auto hashG = srpTestSHA1(paddedG);
  for (std::size_t i = 0; i < hashN.size(); ++i) hashN[i] ^= hashG[i];
  // The session key is the digest of S, so both proofs depend on S only through it.
  const auto key = srpTestSHA1(srpTestHex(rfcS));
  base::Bytes m1Input = hashN;
  // M1 covers H(N) xor H(g), H(identity), salt, A, B and the session key, in this order: 20 + 20 +
  // 16 + 128 + 128 + 20 = 332 bytes. M2 below covers A, M1 and the session key, which ties the
  // server's answer to the client's proof.
  for (const auto& part : {srpTestSHA1(base::bytesOf(rfcIdentity)), salt, srpTestHex(rfcA), srpTestHex(rfcB), key})
    m1Input.insert(m1Input.end(), part.begin(), part.end());
  const auto m1 = srpTestSHA1(m1Input);
  base::Bytes m2Input = srpTestHex(rfcA);
  for (const auto& part : {m1, key}) m2Input.insert(m2Input.end(), part.begin(), part.end());
  const auto m2 = srpTestSHA1(m2Input);

  const SRPSecret secret(srpTestHex(rfcS));
  EXPECT_EQ(srp.sessionKey(secret), key);
  EXPECT_EQ(srp.clientProof(rfcIdentity, salt, srpTestHex(rfcA), srpTestHex(rfcB), secret), m1);
  EXPECT_EQ(srp.serverProof(srpTestHex(rfcA), m1, secret), m2);
  // A correct client proof is answered with the server's proof and a wrong one with nothing, so
  // this call gives no answer without the check.
  EXPECT_EQ(srp.checkClientProof(m1, rfcIdentity, salt, srpTestHex(rfcA), srpTestHex(rfcB), secret), m2);
  EXPECT_TRUE(srp.checkServerProof(m2, m1, srpTestHex(rfcA), secret));

  auto wrong = m1;
  wrong[7] ^= 1;
  EXPECT_EQ(srp.checkClientProof(wrong, rfcIdentity, salt, srpTestHex(rfcA), srpTestHex(rfcB), secret), std::nullopt);
  EXPECT_FALSE(srp.checkServerProof(wrong, m1, srpTestHex(rfcA), secret));
  // A correct beginning is not enough: 19 of the 20 bytes must be refused, so the length counts as
  // well as the content.
  EXPECT_FALSE(srp.checkServerProof(base::Bytes(m2.begin(), m2.end() - 1), m1, srpTestHex(rfcA), secret));
}

// A multiple of N as A makes the server's S zero whatever the password is, since S is a power of a
// product that contains A. Both sides therefore return no secret for such a value, at each of the
// lengths tried.
TEST(SRP6a, PublicValuesThatAreZeroModuloThePrimeAreRefused) {
  auto srp = rfcAppendixB();
  const auto salt = srpTestHex(rfcSalt);
  const auto verifier = srp.verifier(rfcIdentity, rfcPassword, salt);
  auto client = *srp.clientKeys(srpTestHex(rfcPrivateA));
  auto server = *srp.serverKeys(verifier, srpTestHex(rfcPrivateB));
  const auto prime = srpTestHex(rfcPrime1024);
  // N itself, twice N (one byte longer) and zero.
  BIGNUM* n = BN_bin2bn(prime.data(), static_cast<int>(prime.size()), nullptr);
  BIGNUM* doubled = BN_new();
  ASSERT_TRUE(BN_lshift1(doubled, n));
  // N begins with the byte EE, so doubling it carries into a 129th byte. The buffer takes its size
  // from the doubled number because BN_bn2bin writes that many bytes and is not told how much room
  // there is.
  base::Bytes twice(static_cast<std::size_t>(BN_num_bytes(doubled)), 0);
  BN_bn2bin(doubled, twice.data());
  BN_free(n);
  BN_free(doubled);
  for (const auto& zero : {prime, twice, base::Bytes(prime.size(), 0), base::Bytes{0}}) {
    EXPECT_EQ(srp.clientSecret(rfcIdentity, rfcPassword, salt, client, zero), std::nullopt);
    EXPECT_EQ(srp.serverSecret(zero, server, verifier), std::nullopt);
  }
}

TEST(SRP6a, PublicValuesAlwaysHaveThePrimesLength) {
  auto srp = rfcAppendixB();
  // g^1 = 2: a value whose every byte but the last is zero still travels in full.
  auto small = srp.clientKeys(base::Bytes{1});
  ASSERT_TRUE(small);
  // The private value 1 forces 127 leading zero bytes. A random key pair gives even one such byte
  // only about once in 256 tries, so the four rounds below would seldom show one being lost.
  ASSERT_EQ(small->publicValue.size(), 128u);
  EXPECT_EQ(small->publicValue.back(), 2);
  EXPECT_EQ(srp.padded(base::Bytes{0, 0, 2}), small->publicValue) << "a received number of any length";
  // 129 bytes of ff exceed the 128-byte length and cannot be cut without changing the number, so
  // there is no padded form.
  EXPECT_EQ(srp.padded(base::Bytes(129, 0xff)), std::nullopt);

  SRP6a exchange(SRP6a::group3072(), SRP6a::Hash::sha256);
  EXPECT_EQ(exchange.length(), 384u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(exchange.clientKeys().publicValue.size(), 384u);
    EXPECT_EQ(exchange.serverKeys(exchange.verifier("id", "123456", base::Bytes(16, 1))).publicValue.size(), 384u);
  }
}

TEST(SRP6a, TheExchangeGroupIsRFC5054s3072BitGroup) {
  // RFC 5054, Appendix A, the 3072-bit group: this prime, generator 5.
  const std::string appendixA =
      "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74"
      "020BBEA63B139B22514A08798E3404DDEF9519B3CD3A431B302B0A6DF25F1437"
      "4FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
      "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE45B3DC2007CB8A163BF05"
      "98DA48361C55D39A69163FA8FD24CF5F83655D23DCA3AD961C62F356208552BB"
      "9ED529077096966D670C354E4ABC9804F1746C08CA18217C32905E462E36CE3B"
      "E39E772C180E86039B2783A2EC07A28FB5C55DF06F4C52C9DE2BCBF695581718"
      "3995497CEA956AE515D2261898FA051015728E5A8AAAC42DAD33170D04507A33"
      "A85521ABDF1CBA64ECFB850458DBEF0A8AEA71575D060C7DB3970F85A6E1E4C7"
      "ABF5AE8CDB0933D71E8C94E04A25619DCEE3D2261AD2EE6BF12FFA06D98A0864"
      "D87602733EC86A64521F2B18177B200CBBE117577A615D6C770988C0BAD946E2"
      "08E24FA074E5AB3143DB5BFCE0FD108E4B82D120A93AD2CAFFFFFFFFFFFFFFFF";
  auto group = SRP6a::group3072();
  EXPECT_EQ(srpTestText(group.prime), appendixA);
  EXPECT_EQ(group.generator, 5u);
}

TEST(SRP6a, BothSidesOfTheExchangeGroupMeetOnlyOverTheSamePassword) {
  SRP6a srp(SRP6a::group3072(), SRP6a::Hash::sha256);
  const auto salt = base::Bytes(16, 7);
  const auto verifier = srp.verifier("request", "042137", salt);
  auto client = srp.clientKeys();
  auto server = srp.serverKeys(verifier);
  auto right = srp.clientSecret("request", "042137", salt, client, server.publicValue);
  // Both client calls share the salt, key pair and server value, so the last digit of the password
  // is the one difference. The wrong password still yields a secret; the mismatch shows only when
  // secrets or proofs are compared.
  auto wrong = srp.clientSecret("request", "042138", salt, client, server.publicValue);
  auto served = srp.serverSecret(client.publicValue, server, verifier);
  ASSERT_TRUE(right && wrong && served);
  EXPECT_EQ(right->bytes, served->bytes);
  EXPECT_NE(wrong->bytes, served->bytes);
  EXPECT_EQ(right->bytes.size(), 384u);
}

// RFC 7748, section 6.1.
TEST(X25519Key, RFC7748SectionSixOne) {
  auto alice =
      X25519KeyProbe::fromPrivateBytes(srpTestHex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a"));
  auto bob =
      X25519KeyProbe::fromPrivateBytes(srpTestHex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb"));
  ASSERT_TRUE(alice && bob);
  EXPECT_EQ(base::hex::encode(alice->publicKey()), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
  EXPECT_EQ(base::hex::encode(bob->publicKey()), "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
  // Each side combines its own private key with the other's public key, and both must reach the
  // same 32 bytes.
  auto fromAlice = alice->sharedSecret(bob->publicKey());
  auto fromBob = bob->sharedSecret(alice->publicKey());
  ASSERT_TRUE(fromAlice && fromBob);
  EXPECT_EQ(base::hex::encode(fromAlice->view()), "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
  EXPECT_EQ(*fromAlice, *fromBob);
}

// sharedSecret takes a peer key of exactly 32 bytes; one byte fewer or more gives no secret
// instead of being padded or cut.
TEST(X25519Key, UnusablePeerKeysGiveNoSecret) {
  auto key = X25519Key::make();
  EXPECT_EQ(key.sharedSecret(base::Bytes(31, 9)), std::nullopt);
  EXPECT_EQ(key.sharedSecret(base::Bytes(33, 9)), std::nullopt);
  // The point of order one (all zeros) agrees on the all-zero secret, which is refused.
  EXPECT_EQ(key.sharedSecret(base::Bytes(32, 0)), std::nullopt);
  EXPECT_EQ(X25519KeyProbe::fromPrivateBytes(base::Bytes(31, 1)), std::nullopt);
}

}  // namespace
