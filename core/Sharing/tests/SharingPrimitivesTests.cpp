// The primitives every sharing construction stands on, against published answers: HMAC-SHA256
// (RFC 4231), AES-256-GCM (test cases 15 and 16 published with the GCM mode), P-256 key agreement
// (RFC 5903 section 8.1) and the refusal of public keys that are no curve point.

#include <gtest/gtest.h>

#include <string>

#include "core/Account/AESGCM.hpp"
#include "core/Sharing/HMACSHA256.hpp"
#include "core/Sharing/P256.hpp"
#include "core/Sharing/tests/SharingTestKeys.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::sharingtest;

// One known answer, with the expected code in lower-case hex as hexOf writes it.
struct HMACCase {
  const char* name;
  base::Bytes key;
  std::string message;
  const char* code;
};

// SHA-256 works on 64-byte blocks. The 131-byte keys must be hashed before use, while the 4, 20
// and 25-byte ones are padded, so the cases cover both ways a key is prepared.
TEST(SharingPrimitives, HMACGivesTheRFC4231Answers) {
  // The two literals join into one message, and the space at the end of the first belongs to it.
  const std::string longKeyMessage =
      "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
      "hashed before being used by the HMAC algorithm.";
  const HMACCase cases[] = {
      {"case 1", base::Bytes(20, 0x0b), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"case 2", base::bytesOf("Jefe"), "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"case 3", base::Bytes(20, 0xaa), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {"case 4", countingBytes(1, 25), std::string(50, '\xcd'),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {"case 6", base::Bytes(131, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {"case 7", base::Bytes(131, 0xaa), longKeyMessage,
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto message = base::bytesOf(c.message);
    EXPECT_EQ(hexOf(HMACSHA256::code(c.key, message)), c.code);
    // Checks the verifier with the published code, not with one computed here, so it does not
    // depend on the line above.
    EXPECT_TRUE(HMACSHA256::verifies(unhex(c.code), c.key, message));
  }
}

TEST(SharingPrimitives, HMACVerificationRefusesAnyOtherCode) {
  auto key = base::Bytes(20, 0x0b);
  auto message = base::bytesOf("Hi There");
  auto good = HMACSHA256::code(key, message);
  base::Bytes flipped(good.begin(), good.end());
  // The code has 32 bytes, so this touches only the last one. A comparison that stopped early
  // would let it through.
  flipped[31] ^= 0x01;
  // The shorter and the longer code agree with the right one on all the bytes they share, so only
  // a length check turns them down.
  base::Bytes shorter(good.begin(), good.end() - 1);
  base::Bytes longer(good.begin(), good.end());
  longer.push_back(0);
  EXPECT_FALSE(HMACSHA256::verifies(flipped, key, message));
  EXPECT_FALSE(HMACSHA256::verifies(shorter, key, message));
  EXPECT_FALSE(HMACSHA256::verifies(longer, key, message));
  EXPECT_FALSE(HMACSHA256::verifies({}, key, message));
  EXPECT_FALSE(HMACSHA256::verifies(good, key, base::bytesOf("Hi there")));
}

TEST(SharingPrimitives, AESGCMGivesTheAnswersOfTestCases15And16) {
  auto key = unhex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
  auto nonce = unhex("cafebabefacedbaddecaf888");
  auto plaintext = unhex(
      "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de6"
      "57ba637b391aafd255");
  struct {
    const char* name;
    // How much of the shared plaintext the case takes: all 64 bytes, or the first 60, which ends
    // inside a 16-byte block.
    std::size_t length;
    const char* associated;
    // Split over adjacent literals that join into one string. The lone "a" is one of its digits,
    // and dropping it would leave an odd number of them.
    const char* ciphertext;
    const char* tag;
  } const cases[] = {
      {"case 15", 64, "",
       "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0"
       "a"
       "bcc9f662898015ad",
       "b094dac5d93471bdec1a502270e3cc6c"},
      {"case 16", 60, "feedfacedeadbeeffeedfacedeadbeefabaddad2",
       "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0"
       "a"
       "bcc9f662",
       "76fc6ece0f4e1768cddf8853bb2d551b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A view into plaintext, which has to outlive it; nothing is copied.
    base::ByteView input(plaintext.data(), c.length);
    auto associated = unhex(c.associated);
    // Starts empty because sealing appends, and earlier content would end up in the comparison
    // below.
    base::Bytes sealed;
    ASSERT_TRUE(AESGCM::sealAppending(key, nonce, associated, input, sealed));
    // The tag follows the ciphertext directly, so case 15 gives 64 + 16 = 80 bytes and case 16
    // gives 76.
    EXPECT_EQ(hexOf(sealed), std::string(c.ciphertext) + c.tag);
    base::Bytes opened;
    // Opening takes the ciphertext and the tag as separate arguments, unlike the joined output of
    // sealing.
    ASSERT_TRUE(AESGCM::openAppending(key, nonce, associated, unhex(c.ciphertext), unhex(c.tag), opened));
    EXPECT_EQ(opened, base::Bytes(input.begin(), input.end()));
  }
}

// Each side combines its own private key with the other's public key, and both must arrive at the
// same 32 bytes.
TEST(SharingPrimitives, KeyAgreementGivesTheRFC5903Secret) {
  const char* secret = "d683aa5c5e0206d4840bc4518a2b15ae456b0590391c4265bf54db0984513246";
  auto a = keysA();
  auto b = keysB();
  // Pins the step from private to public key first, so a fault there is not mistaken for one in
  // the agreement.
  EXPECT_EQ(hexOf(a.publicKey()),
            "04dad0b65394221cf9b051e1feca5787d098dfe637fc90b9ef945d0c3772581180"
            "5271a0461cdb8252d61f1c456fa3e59ab1f45b33accf5f58389e0577b8990bb3");
  auto fromA = P256::sharedSecret(a, b.publicKey());
  auto fromB = P256::sharedSecret(b, a.publicKey());
  ASSERT_TRUE(fromA && fromB);
  EXPECT_EQ(hexOf(*fromA), secret);
  EXPECT_EQ(hexOf(*fromB), secret);
}

TEST(SharingPrimitives, PublicKeysThatAreNoCurvePointAreRefused) {
  auto b = keysB();
  auto good = base::Bytes(b.publicKey().begin(), b.publicKey().end());
  auto offCurve = good;
  offCurve[64] ^= 0x01;
  // x equal to the field prime: no field element, whatever y is.
  auto fieldPrime = unhex("04ffffffff00000001000000000000000000000000ffffffffffffffffffffffff");
  // The 33 bytes above are the 0x04 and x. Adding the good key's 32 bytes of y restores the full
  // length of 65, so the size cannot be the reason for the refusal.
  fieldPrime.insert(fieldPrime.end(), good.begin() + 33, good.end());
  base::Bytes compressed(good.begin(), good.begin() + 33);
  // The prefix is 0x02 for an even y and 0x03 for an odd one. This names the same good point
  // correctly, so it is the form that is refused and not the point.
  compressed[0] = 0x02 | (good[64] & 1);
  base::Bytes bare(good.begin() + 1, good.end());
  auto hybrid = good;
  // The hybrid prefix is 0x06 or 0x07 by the parity of y. The length is right here, so the first
  // byte has to be checked too.
  hybrid[0] = 0x06 | (good[64] & 1);
  auto longer = good;
  longer.push_back(0);
  // A correct prefix with x and y both zero, which does not satisfy the curve equation.
  base::Bytes infinity(65, 0);
  infinity[0] = 0x04;
  const struct {
    const char* name;
    base::Bytes bytes;
  } cases[] = {
      {"a point off the curve", offCurve},
      {"a coordinate equal to the field prime", fieldPrime},
      {"the point at infinity written out", infinity},
      {"the compressed form of a good point", compressed},
      {"a good point without its 0x04", bare},
      {"the hybrid form of a good point", hybrid},
      {"a good point with a byte more", longer},
      {"nothing", {}},
  };
  auto a = keysA();
  // The unchanged key has to pass, or a check that refused everything would satisfy the loop
  // below.
  EXPECT_TRUE(P256::isPublicKey(good));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(P256::isPublicKey(c.bytes));
    // The agreement must refuse these bytes itself and not rely on its caller having asked
    // isPublicKey first.
    EXPECT_FALSE(P256::sharedSecret(a, c.bytes));
  }
}

}  // namespace
