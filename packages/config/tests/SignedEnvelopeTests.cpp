/*
 * Pins down which bytes decode into a SignedEnvelope and which failure comes back otherwise.
 * Accepted text must survive encoding and decoding again unchanged; refused text falls into two
 * groups, not an envelope or too large. The size limit is tested from both sides, with texts built
 * to an exact length.
 */
#include <gtest/gtest.h>

#include "packages/config/SignedEnvelope.hpp"

namespace {

using marlowgate::ConfigFailure;
using marlowgate::SignedEnvelope;

// An envelope whose JSON text is exactly `size` bytes, padded inside the key name.
std::string envelopeOfSize(std::size_t size) {
  // The size must be at least head plus tail: the subtraction below is unsigned, so a smaller one
  // would wrap to a huge padding length.
  std::string head = R"({"payload":"e30=","signature":"AAAA","keyID":")";
  std::string tail = "\"}";
  return head + std::string(size - head.size() - tail.size(), 'k') + tail;
}

TEST(SignedEnvelope, ReadsTheThreeTextsAndIgnoresOtherKeys) {
  auto envelope = SignedEnvelope::decode(base::bytesOf(R"({"payload":"e30=","signature":"c2ln","keyID":"k1","x":3})"));
  ASSERT_TRUE(envelope);
  EXPECT_EQ(*envelope, (SignedEnvelope{"e30=", "c2ln", "k1"}));
  auto again = SignedEnvelope::decode(envelope->encode());
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *envelope);
}

TEST(SignedEnvelope, RefusesWhatIsNotAnEnvelope) {
  struct Case {
    const char* name;
    std::string text;
    ConfigFailure expected;
  };
  // The last row is both oversized and malformed and expects tooLarge, so the size has to win over
  // the parse failure.
  const Case cases[] = {
      {"not JSON", "payload", ConfigFailure::unreadable("not an envelope")},
      {"an array", "[]", ConfigFailure::unreadable("not an envelope")},
      {"no key name", R"({"payload":"e30=","signature":"c2ln"})", ConfigFailure::unreadable("not an envelope")},
      {"number for signature", R"({"payload":"e30=","signature":5,"keyID":""})",
       ConfigFailure::unreadable("not an envelope")},
      {"null payload", R"({"payload":null,"signature":"c2ln","keyID":""})",
       ConfigFailure::unreadable("not an envelope")},
      {"one byte too many", envelopeOfSize(SignedEnvelope::sizeLimit + 1), ConfigFailure::tooLarge()},
      {"far too large and not JSON", std::string(200000, '{'), ConfigFailure::tooLarge()},
  };
  for (const auto& c : cases) {
    auto result = SignedEnvelope::decode(base::bytesOf(c.text));
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.expected) << c.name;
  }
}

TEST(SignedEnvelope, ReadsAnEnvelopeOfExactlyTheLimit) {
  auto text = envelopeOfSize(SignedEnvelope::sizeLimit);
  // Guards the helper: a text one byte short would pass below without touching the limit.
  ASSERT_EQ(text.size(), SignedEnvelope::sizeLimit);
  EXPECT_TRUE(SignedEnvelope::decode(base::bytesOf(text)));
}

}  // namespace
