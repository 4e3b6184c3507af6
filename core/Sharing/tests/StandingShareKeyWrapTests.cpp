// The 125-byte wrap of an every-meeting share's key to the partner's pinned key.

#include <gtest/gtest.h>

#include "core/Sharing/StandingShareKeyWrap.hpp"
#include "core/Sharing/tests/SharingTestKeys.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::sharingtest;

ShareKey wrapKey() { return *ShareKey::fromBytes(countingBytes(0, 32)); }

// Wrapping takes its one-time key pair and nonce as arguments. Fixing both makes the output
// repeatable, so it can be compared byte for byte.
TEST(StandingShareKeyWrap, MatchesTheIndependentAnswerAndOpensForTheRecipient) {
  auto a = keysA();
  auto b = keysB();
  auto wrapped =
      StandingShareKeyWrap::wrap(wrapKey(), accountA, a, accountB, b.publicKey(), shareID, keysE(), fixedNonce());
  ASSERT_TRUE(wrapped);
  // The parts are the ephemeral public key (65 bytes), the nonce (12), the encrypted key (32) and
  // the tag (16), 125 in all. The nonce can be seen in the hex as 64 to 6f, which is 100 to 111.
  EXPECT_EQ(hexOf(*wrapped),
            "040217e617f0b6443928278f96999e69a23a4f2c152bdf6d6cdf66e5b80282d4ed194a7debcb97712d2dda3ca85aa8765a56f45fc7"
            "58599652f2897c65306e57946465666768696a6b6c6d6e6f59226e202afda24c5dca2af6967e9fae3c8a35b4e59244be1ca14af5"
            "2ad21f6dc2c93866deef5733763227bfbda39d3e");
  // The ephemeral key is not passed in; unwrapping has to take it from the wrap's first 65 bytes.
  auto key = StandingShareKeyWrap::unwrap(*wrapped, accountA, a.publicKey(), accountB, b, shareID);
  ASSERT_TRUE(key);
  EXPECT_TRUE(std::ranges::equal(key->bytes(), wrapKey().bytes()));
  // Lower-case ids give the very same context as the capitals above.
  EXPECT_EQ(base::textOf(StandingShareKeyWrap::info(accountA, accountB, shareID)),
            "tallowmere/standing-share/v1|6b29fc40-ca47-1067-b31d-00dd010662da|0f8fad5b-d9cb-469f-a165-70867728950e|"
            "7d444840-9dc0-11d1-b245-5ffdce74fad2");
}

TEST(StandingShareKeyWrap, OpensOnlyForTheSameSenderRecipientAndShare) {
  auto a = keysA();
  auto b = keysB();
  auto c = keysC();
  auto wrapped =
      *StandingShareKeyWrap::wrap(wrapKey(), accountA, a, accountB, b.publicKey(), shareID, keysE(), fixedNonce());
  // Flips one bit in a fresh copy, so the cases do not affect each other. With the layout above,
  // 65 is the first nonce byte, 77 the first byte of ciphertext and 124 the last of the tag.
  auto flip = [&](std::size_t at) {
    base::Bytes copy(wrapped.begin(), wrapped.end());
    copy[at] ^= 0x01;
    return copy;
  };
  base::Bytes whole(wrapped.begin(), wrapped.end());
  auto shorter = whole;
  shorter.pop_back();
  auto longer = whole;
  longer.push_back(0);
  auto offCurve = whole;
  offCurve[64] ^= 0x01;
  const struct {
    const char* name;
    base::Bytes bytes;
    base::UUID sender;
    // This view and the pointer below borrow from the key pairs a, b and c, which must live as
    // long as the table.
    base::ByteView senderPublic;
    base::UUID recipient;
    const ShareKeyPair* recipientPrivate;
    base::UUID share;
  } cases[] = {
      {"124 bytes", shorter, accountA, a.publicKey(), accountB, &b, shareID},
      {"126 bytes", longer, accountA, a.publicKey(), accountB, &b, shareID},
      {"sender and recipient ids swapped", whole, accountB, a.publicKey(), accountA, &b, shareID},
      {"another share", whole, accountA, a.publicKey(), accountB, &b, accountC},
      {"another sender's public key", whole, accountA, c.publicKey(), accountB, &b, shareID},
      {"another recipient's private key", whole, accountA, a.publicKey(), accountB, &c, shareID},
      {"an ephemeral key off the curve", offCurve, accountA, a.publicKey(), accountB, &b, shareID},
      {"the nonce changed", flip(65), accountA, a.publicKey(), accountB, &b, shareID},
      {"the ciphertext changed", flip(77), accountA, a.publicKey(), accountB, &b, shareID},
      {"the tag changed", flip(124), accountA, a.publicKey(), accountB, &b, shareID},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    EXPECT_FALSE(
        StandingShareKeyWrap::unwrap(t.bytes, t.sender, t.senderPublic, t.recipient, *t.recipientPrivate, t.share));
  }
}

// Length and prefix are those of a real key, so the failure must come from checking the point. It
// is returned as a WrapFailure instead of a wrap nobody could open.
TEST(StandingShareKeyWrap, WrappingToSomethingThatIsNoKeyFails) {
  base::Bytes notAKey(65, 0);
  notAKey[0] = 0x04;
  EXPECT_EQ(StandingShareKeyWrap::wrap(wrapKey(), accountA, keysA(), accountB, notAKey, shareID, keysE(), fixedNonce()),
            std::unexpected(StandingShareKeyWrap::WrapFailure{}));
}

}  // namespace
