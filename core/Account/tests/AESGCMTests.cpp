#include <gtest/gtest.h>

#include <string>

#include "base/Hex.hpp"
#include "core/Account/AESGCM.hpp"

namespace {

using namespace tallowmere;

base::Bytes aesgcmHex(std::string_view text) { return *base::hex::decode(text); }

AESGCM::Nonce aesgcmNonce(std::string_view text) {
  AESGCM::Nonce nonce{};
  auto bytes = aesgcmHex(text);
  std::copy(bytes.begin(), bytes.end(), nonce.begin());
  return nonce;
}

struct AESGCMVector {
  const char* name;
  const char* key;
  const char* nonce;
  const char* associatedData;
  const char* plaintext;
  const char* ciphertext;
  const char* tag;
};

// Published AES-256-GCM known answers: two with a zero key (an empty and a one-block plaintext),
// and encryptions with an empty plaintext (the form of a deletion seal: a tag over associated data
// alone).
const AESGCMVector aesgcmVectors[] = {
    {"gcm case 13", "0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "",
     "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
    {"gcm case 14", "0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "",
     "00000000000000000000000000000000", "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
    {"cavp no data", "b52c505a37d78eda5dd34f20c22540ea1b58963cf8e5bf8ffa85f9f2492505b4", "516c33929df5a3284ff463d7",
     "", "", "", "bdc1ac884d332457a1d2664f168c76f0"},
    {"cavp associated data only", "78dc4e0aaf52d935c3c01eea57428f00ca1fd475f5da86a49c8dd73d68c8e223",
     "d79cf22d504cc793c3fb6c8a", "b96baa8c1c75a671bfb2d08d06be5f36", "", "", "3e5d486aa2e30b22e040b85723a06e76"},
};

TEST(AESGCM, SealsAndOpensThePublishedVectors) {
  for (const auto& vector : aesgcmVectors) {
    SCOPED_TRACE(vector.name);
    base::Bytes sealed{0xAA};  // appended after what the buffer already holds
    ASSERT_TRUE(AESGCM::sealAppending(aesgcmHex(vector.key), aesgcmNonce(vector.nonce),
                                      aesgcmHex(vector.associatedData), aesgcmHex(vector.plaintext), sealed));
    EXPECT_EQ(base::hex::encode(sealed), std::string("aa") + vector.ciphertext + vector.tag);

    base::Bytes opened{0xBB};
    ASSERT_TRUE(AESGCM::openAppending(aesgcmHex(vector.key), aesgcmNonce(vector.nonce),
                                      aesgcmHex(vector.associatedData), aesgcmHex(vector.ciphertext),
                                      aesgcmHex(vector.tag), opened));
    EXPECT_EQ(base::hex::encode(opened), std::string("bb") + vector.plaintext);
  }
}

// A box that does not authenticate hands out nothing, and the buffer keeps what it held.
TEST(AESGCM, RefusedBoxesLeaveTheBufferAsItWas) {
  const auto& vector = aesgcmVectors[1];
  auto key = aesgcmHex(vector.key);
  auto nonce = aesgcmHex(vector.nonce);
  auto ciphertext = aesgcmHex(vector.ciphertext);
  auto tag = aesgcmHex(vector.tag);
  auto otherKey = key;
  otherKey[31] ^= 1;
  auto otherTag = tag;
  otherTag[0] ^= 0x80;
  auto otherText = ciphertext;
  otherText[5] ^= 4;
  auto longNonce = nonce;
  longNonce.push_back(0);
  struct Case {
    const char* name;
    base::Bytes key, nonce, associated, ciphertext, tag;
  } cases[] = {
      {"another key", otherKey, nonce, {}, ciphertext, tag},
      {"altered tag", key, nonce, {}, ciphertext, otherTag},
      {"altered ciphertext", key, nonce, {}, otherText, tag},
      {"associated data added", key, nonce, {0x01}, ciphertext, tag},
      {"short tag", key, nonce, {}, ciphertext, base::Bytes(tag.begin(), tag.end() - 1)},
      {"13-byte nonce", key, longNonce, {}, ciphertext, tag},
      {"short key", base::Bytes(key.begin(), key.end() - 1), nonce, {}, ciphertext, tag},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    base::Bytes out{1, 2, 3};
    EXPECT_FALSE(AESGCM::openAppending(c.key, c.nonce, c.associated, c.ciphertext, c.tag, out));
    EXPECT_EQ(out, (base::Bytes{1, 2, 3}));
  }
}

TEST(AESGCM, RandomNoncesDiffer) { EXPECT_NE(AESGCM::randomNonce(), AESGCM::randomNonce()); }

}  // namespace
