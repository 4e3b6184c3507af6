// MD5 against the test suite of RFC 1321, whole and fed in pieces.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/Digest.hpp"
#include "base/Hex.hpp"

namespace {

// Passes pointer and length, so no terminating zero is needed, but the text must stay alive while
// the result is in use.
base::ByteView digestTestBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct MD5Vector {
  std::string_view message;
  std::string_view digest;
};

constexpr MD5Vector rfc1321Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(MD5, GivesTheDigestsOfTheRFC1321Suite) {
  for (const auto& vector : rfc1321Suite) {
    auto digest = base::digest::md5(digestTestBytes(vector.message));
    // ASSERT rather than EXPECT, because the digest is dereferenced on the next line.
    ASSERT_TRUE(digest.has_value()) << vector.message;
    EXPECT_EQ(base::hex::encode(*digest), vector.digest) << vector.message;
  }
}

TEST(MD5, FedInPiecesOfAnySizeGivesTheSameDigestAsWhole) {
  for (const auto& vector : rfc1321Suite) {
    // MD5 works on blocks of 64 bytes: pieces of 1 and 7 straddle or part-fill a block, a piece of
    // 64 fills one exactly. The 80-digit message arrives as 64 + 16 bytes, or as eleven pieces of
    // 7 and one of 3.
    for (std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(64)}) {
      base::digest::MD5Stream stream;
      // The empty message skips this loop, so finish() must also answer when nothing was added.
      // substr cuts the last piece to what is left.
      for (std::size_t at = 0; at < vector.message.size(); at += piece)
        stream.add(digestTestBytes(vector.message.substr(at, piece)));
      auto digest = stream.finish();
      ASSERT_TRUE(digest.has_value());
      EXPECT_EQ(base::hex::encode(*digest), vector.digest) << vector.message << " in pieces of " << piece;
    }
  }
}

}  // namespace
