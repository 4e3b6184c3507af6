/*
 * Checks key derivation, signing and both ways of verifying, the free function and a PublicKey
 * made once, against RFC 8032 vectors and altered inputs. The two ways must agree, so the vectors
 * and the refusals run through both. A further test uses copies of one key from several threads,
 * and the last one covers private keys of the wrong size.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/Hex.hpp"
#include "packages/config/Ed25519.hpp"

namespace {

namespace ed = marlowgate::ed25519;

// The result is dereferenced unchecked, so the text must be valid hex. An empty text stands for
// the empty message of the first vector.
base::Bytes hex(const char* text) { return *base::hex::decode(text); }

struct Vector {
  const char* name;
  const char* privateKey;
  const char* publicKey;
  const char* message;
  const char* signature;
};

// RFC 8032, section 7.1, tests 1 to 3.
const Vector rfc8032[] = {
    {"empty message", "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe"
     "24655141438e7a100b"},
    {"one byte", "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302a"
     "eeb00d291612bb0c00"},
    {"two bytes", "c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
     "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed2"
     "8dc027beceea1ec40a"},
};

TEST(Ed25519, MatchesTheRfc8032Vectors) {
  for (const auto& v : rfc8032) {
    SCOPED_TRACE(v.name);
    EXPECT_TRUE(ed::verify(hex(v.publicKey), hex(v.message), hex(v.signature)));
    const auto key = ed::PublicKey::from(hex(v.publicKey));
    ASSERT_TRUE(key.has_value());
    EXPECT_TRUE(key->verify(hex(v.message), hex(v.signature)));
    EXPECT_EQ(ed::publicKeyOf(hex(v.privateKey)), hex(v.publicKey));
    // Ed25519 signing uses no random input, so the signature can be compared byte for byte with
    // the published one.
    EXPECT_EQ(ed::sign(hex(v.privateKey), hex(v.message)), hex(v.signature));
  }
}

TEST(Ed25519, RefusesAnythingButTheExactSignedBytes) {
  // This vector has a two-byte message, af82, so flipping index 1 changes its last byte to 83.
  const auto& v = rfc8032[2];
  const auto key = hex(v.publicKey);
  const auto message = hex(v.message);
  const auto signature = hex(v.signature);
  // Takes the bytes by value, so the originals stay unchanged for the cases that follow.
  auto flipped = [](base::Bytes bytes, std::size_t at) {
    bytes[at] ^= 0x01;
    return bytes;
  };
  auto cut = [](base::Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
  };
  struct Case {
    const char* name;
    base::Bytes key, message, signature;
  };
  // A signature is R in bytes 0 to 31 followed by S in bytes 32 to 63, so index 0 falls in R and
  // index 40 in S.
  const Case cases[] = {
      {"message changed", key, flipped(message, 1), signature},
      {"message extended", key,
       [&] {
         auto m = message;
         m.push_back(0);
         return m;
       }(),
       signature},
      {"signature R changed", key, message, flipped(signature, 0)},
      {"signature S changed", key, message, flipped(signature, 40)},
      {"another key", hex(rfc8032[0].publicKey), message, signature},
      {"signature of 63 bytes", key, message, cut(signature, 63)},
      {"signature of 65 bytes", key, message,
       [&] {
         auto s = signature;
         s.push_back(0);
         return s;
       }()},
      {"key of 31 bytes", cut(key, 31), message, signature},
      {"key of 33 bytes",
       [&] {
         auto k = key;
         k.push_back(0);
         return k;
       }(),
       message, signature},
      {"empty key", {}, message, signature},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ed::verify(c.key, c.message, c.signature)) << c.name;
    const auto made = ed::PublicKey::from(c.key);
    // Refusal may come from either step: from gives nothing for a key of the wrong length, and
    // otherwise verify must say no. The && keeps verify from being called on an empty optional.
    EXPECT_FALSE(made && made->verify(c.message, c.signature)) << c.name << ", with a key made once";
  }
}

// A key made once verifies message after message, and so do its copies, from several threads at once.
TEST(Ed25519, AKeyMadeOnceVerifiesManyMessagesFromAnyThread) {
  const auto& v = rfc8032[2];
  const auto key = ed::PublicKey::from(hex(v.publicKey));
  ASSERT_TRUE(key.has_value());
  const auto message = hex(v.message);
  const auto signature = hex(v.signature);
  auto other = hex(v.message);
  other[0] ^= 0x01;
  // Atomic because all four threads may add to it at once.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  // Each thread owns its copy of the key and borrows the messages, which outlive it because of the
  // join below. Four threads with 50 rounds of two make 400 verifications.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([copy = *key, &message, &signature, &other, &wrong] {
      // Good and bad messages alternate, so a verification influenced by the one before it, or by
      // another thread, would show up in wrong.
      for (int i = 0; i < 50; ++i) {
        if (!copy.verify(message, signature)) ++wrong;
        if (copy.verify(other, signature)) ++wrong;
      }
    });
  // Needed before wrong is read, and also because destroying a thread that was not joined ends the
  // program.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_TRUE(key->verify(message, signature)) << "the first key is still whole after its copies went";
}

// One byte too few and one too many, each tried on one of the two functions that take a private
// key.
TEST(Ed25519, SigningNeedsA32BytePrivateKey) {
  EXPECT_FALSE(ed::sign(base::Bytes(31, 1), base::bytesOf("x")));
  EXPECT_FALSE(ed::publicKeyOf(base::Bytes(33, 1)));
}

}  // namespace
