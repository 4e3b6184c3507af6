#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <memory>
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

// The library sealing the whole plaintext in one update, to compare sliced runs with.
base::Bytes aesgcmOneCall(const base::Bytes& key, const AESGCM::Nonce& nonce, const base::Bytes& plaintext) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  base::Bytes out(plaintext.size() + AESGCM::tagCount);
  int written = 0;
  EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data());
  EVP_EncryptUpdate(context.get(), out.data(), &written, plaintext.data(), static_cast<int>(plaintext.size()));
  EVP_EncryptFinal_ex(context.get(), out.data() + written, &written);
  EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, out.data() + plaintext.size());
  return out;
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
    {"cavp no data", "b52c505a37d78eda5dd34f20c22540ea1b58963cf8e5bf8ffa85f9f2492505b4", "516c33929df5a3284ff463d7", "",
     "", "", "bdc1ac884d332457a1d2664f168c76f0"},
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

// Long boxes go through the cipher in slices: the box is the one a single call of the library
// makes, it opens whole, and one altered byte at its end still refuses all of it.
TEST(AESGCM, LongBoxesRunTheCounterOnAcrossSlices) {
  base::Bytes key(AESGCM::keyCount, 0x42);
  auto nonce = AESGCM::randomNonce();
  base::Bytes plaintext(600 * 1024 + 5);
  for (std::size_t i = 0; i < plaintext.size(); ++i) plaintext[i] = static_cast<std::uint8_t>(i * 7 + i / 251);

  base::Bytes whole;
  ASSERT_TRUE(AESGCM::sealAppending(key, nonce, {}, plaintext, whole));
  EXPECT_EQ(whole, aesgcmOneCall(key, nonce, plaintext));

  auto ciphertext = base::ByteView(whole).first(plaintext.size());
  auto tag = base::ByteView(whole).last(AESGCM::tagCount);
  base::Bytes opened{9};
  ASSERT_TRUE(AESGCM::openAppending(key, nonce, {}, ciphertext, tag, opened));
  EXPECT_EQ(base::Bytes(opened.begin() + 1, opened.end()), plaintext);

  base::Bytes altered(ciphertext.begin(), ciphertext.end());
  altered.back() ^= 1;
  base::Bytes refused{9};
  EXPECT_FALSE(AESGCM::openAppending(key, nonce, {}, altered, tag, refused));
  EXPECT_EQ(refused, base::Bytes{9});
}

TEST(AESGCM, RandomNoncesDiffer) { EXPECT_NE(AESGCM::randomNonce(), AESGCM::randomNonce()); }

}  // namespace
