/*
 * Checks the Base64 and hexadecimal coders in both directions: known bytes must give known text,
 * that text must decode back to the bytes, and malformed text must be refused as a whole. A
 * refusal is distinct from an empty result, because the empty text is valid and decodes to no
 * bytes.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "base/Base64.hpp"
#include "base/Hex.hpp"

namespace {

namespace b64 = base::base64;
using base::bytesOf;

TEST(Base64, EncodesTheRfc4648Vectors) {
  struct Case {
    const char* plain;
    const char* padded;
    const char* unpadded;
  };
  for (const auto& c : {Case{"", "", ""}, Case{"f", "Zg==", "Zg"}, Case{"fo", "Zm8=", "Zm8"},
                        Case{"foo", "Zm9v", "Zm9v"}, Case{"foob", "Zm9vYg==", "Zm9vYg"},
                        Case{"fooba", "Zm9vYmE=", "Zm9vYmE"}, Case{"foobar", "Zm9vYmFy", "Zm9vYmFy"}}) {
    auto bytes = bytesOf(c.plain);
    EXPECT_EQ(b64::encode(bytes), c.padded);
    EXPECT_EQ(b64::encode(bytes, b64::Alphabet::standard, b64::Padding::without), c.unpadded);
    // Padding is optional when decoding: "Zg==" and "Zg" both give "f".
    EXPECT_EQ(b64::decode(c.padded), bytes) << c.padded;
    EXPECT_EQ(b64::decode(c.unpadded), bytes) << c.unpadded;
  }
}

TEST(Base64, UrlSafeAlphabetReplacesPlusAndSlash) {
  // These 24 bits split into the six-bit values 62, 63, 62, 63, the two digits in which the
  // alphabets differ.
  const base::Bytes bytes{0xFB, 0xFF, 0xBF};
  EXPECT_EQ(b64::encode(bytes), "+/+/");
  EXPECT_EQ(b64::encode(bytes, b64::Alphabet::urlSafe), "-_-_");
  EXPECT_EQ(b64::decode("-_-_", b64::Alphabet::urlSafe), bytes);
  // Decoding keeps strictly to the alphabet it is given and does not accept the other one's
  // digits.
  EXPECT_FALSE(b64::decode("-_-_", b64::Alphabet::standard));
  EXPECT_FALSE(b64::decode("+/+/", b64::Alphabet::urlSafe));
}

TEST(Base64, RefusesMalformedText) {
  // "Z" carries six bits, too few for a byte. "Zh==" would give the same byte as "Zg==" but has a
  // bit set among the four left over, so accepting it would give one byte several texts.
  for (const char* text : {"Z", "Zg=", "Zg===", "Z===", "Zm9v!", "Zm 9v", "=Zm9", "Zh==", "Zm9=Yg=="}) {
    EXPECT_FALSE(b64::decode(text)) << text;
  }
}

TEST(Hex, RoundTripsInEitherCaseAndRefusesOthers) {
  const base::Bytes bytes{0x00, 0x7F, 0xAB, 0xFF};
  EXPECT_EQ(base::hex::encode(bytes), "007fabff");
  EXPECT_EQ(base::hex::encode(bytes, base::hex::Case::upper), "007FABFF");
  EXPECT_EQ(base::hex::decode("007FabFF"), bytes);
  // Bytes past 0x7F are negative where char is signed, so a digit look-up must cope with them.
  for (const char* text : {"0", "0g", "00 1", "-1", "007f:b", "00\xc3\xa9", "G0", "0\x80"})
    EXPECT_FALSE(base::hex::decode(text)) << text;
  EXPECT_EQ(base::hex::decode(""), base::Bytes{});
}

TEST(Hex, DecodesIntoAPlaceOfExactlyHalfTheDigits) {
  struct Case {
    const char* name;
    std::string_view text;
    bool decodes;
  };
  const Case cases[] = {
      {"four bytes in either case", "007FabFF", true},
      {"a digit short", "007FabF", false},
      {"a byte short", "007Fab", false},
      {"a byte over", "007FabFF00", false},
      {"another character last", "007FabFg", false},
  };
  for (const auto& c : cases) {
    // The target's size sets the length: four bytes take exactly eight digits, and fewer or more
    // are refused instead of part-filled or cut.
    std::array<std::uint8_t, 4> into{};
    EXPECT_EQ(base::hex::decode(c.text, into), c.decodes) << c.name;
    if (c.decodes) {
      EXPECT_EQ(base::Bytes(into.begin(), into.end()), (base::Bytes{0x00, 0x7F, 0xAB, 0xFF})) << c.name;
    }
  }
}

}  // namespace
