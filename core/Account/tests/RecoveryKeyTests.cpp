/*
 * Builds recovery keys from known bytes and compares their printed forms, then feeds typed text
 * back through parse and check. Twenty bytes become 32 symbols of 5 bits, shown in groups of four.
 * Typed text may vary in case, separators and lookalike letters; parse turns it into a key or
 * nothing, and check also requires that key to be the same one.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Hex.hpp"
#include "core/Account/RecoveryKey.hpp"

namespace {

using namespace tallowmere;

// The first five bytes, 00 01 02 03 04, split into the 5-bit values 0 0 0 16 4 0 24 4, which read
// 000G40R4. Counting bytes thus expose a wrong bit or byte order, which equal bytes could hide.
RecoveryKey countingRecoveryKey() {
  base::Bytes bytes(20);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return *RecoveryKey::fromBytes(bytes);
}

TEST(RecoveryKey, TextsOfKnownKeys) {
  struct Case {
    const char* name;
    RecoveryKey key;
    const char* characters;
  } cases[] = {
      {"bytes 00 to 13", countingRecoveryKey(), "000G40R40M30E209185GR38E1W8124GK"},
      {"zero bytes", *RecoveryKey::fromBytes(base::Bytes(20, 0x00)), "00000000000000000000000000000000"},
      {"bytes of 255", *RecoveryKey::fromBytes(base::Bytes(20, 0xFF)), "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string symbols = c.characters;
    EXPECT_EQ(c.key.characters(), symbols);
    std::string grouped;
    // Seven spaces between eight groups make 39 characters. The two lines are characters 0 to 18
    // and 20 to 38, so the space at 19 belongs to neither.
    for (std::size_t i = 0; i < 32; i += 4) grouped += (i ? " " : "") + symbols.substr(i, 4);
    EXPECT_EQ(c.key.grouped(), grouped);
    EXPECT_EQ(c.key.grouped().size(), 39u);
    EXPECT_EQ(c.key.lines()[0], grouped.substr(0, 19));
    EXPECT_EQ(c.key.lines()[1], grouped.substr(20));
    EXPECT_EQ(RecoveryKey::parse(symbols), c.key);
  }
  // The 43 characters are 39 for the key, two line breaks, the k and a final line break.
  EXPECT_EQ(countingRecoveryKey().fileText("k"), countingRecoveryKey().grouped().text() + "\n\nk\n");
  EXPECT_EQ(countingRecoveryKey().fileText("k").size(), 43u);
}

TEST(RecoveryKey, MadeOnlyFromTwentyBytes) {
  EXPECT_FALSE(RecoveryKey::fromBytes(base::Bytes(19, 1)));
  EXPECT_FALSE(RecoveryKey::fromBytes(base::Bytes(21, 1)));
  auto made = RecoveryKey::make();
  EXPECT_EQ(made.bytes().size(), 20u);
  EXPECT_NE(RecoveryKey::make(), made);
  EXPECT_EQ(RecoveryKey::parse(made.grouped().view()), made);
}

// What a person may type for the key 000G 40R4 0M30 E209 185G R38E 1W81 24GK.
TEST(RecoveryKey, ParsingForgivesCaseSeparatorsAndLookalikes) {
  auto key = countingRecoveryKey();
  const char* readable[] = {
      "000G40R40M30E209185GR38E1W8124GK",         "000G 40R4 0M30 E209 185G R38E 1W81 24GK",
      "000G 40R4 0M30 E209\n185G R38E 1W81 24GK", "000g 40r4 0m30 e209 185g r38e 1w81 24gk",
      "000G-40R4-0M30-E209-185G-R38E-1W81-24GK",  "000G\t40R4\t\t0M30   E209 185G R38E 1W81 24GK  ",
      "  000G40R40M30E209185GR38E1W8124GK\n",     "OOOG 40R4 OM3O E2O9 L85G R38E IW8i 24GK",
  };
  for (const char* typed : readable) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(RecoveryKey::parse(typed), key);
    EXPECT_TRUE(key.check(typed));
  }
}

TEST(RecoveryKey, ParsingRefusesEverythingElse) {
  // A carriage return is refused although a bare line feed is accepted. The accented literals are
  // split because a \x escape takes in every hex digit that follows, so the 00 after it must begin
  // a new literal.
  const char* unreadable[] = {
      "",
      "000G40R40M30E209185GR38E1W8124G",    // 31 symbols
      "000G40R40M30E209185GR38E1W8124GK0",  // 33 symbols
      "000G,40R4,0M30,E209,185G,R38E,1W81,24GK",
      "000G 40R4 0M30 E209\r\n185G R38E 1W81 24GK",
      "000G 40R4 0M30 E209\r185G R38E 1W81 24GK",
      "000G 40R4 0M30 E209. 185G R38E 1W81 24GK",
      "000G_40R4 0M30 E209 185G R38E 1W81 24GK",
      "U00G 40R4 0M30 E209 185G R38E 1W81 24GK",
      "\xc3\x89"
      "00G 40R4 0M30 E209 185G R38E 1W81 24GK",  // É
      "E\xcc\x81"
      "00G 40R4 0M30 E209 185G R38E 1W81 24GK",  // E with a combining accent: one character
      "\xce\xb9"
      "00G 40R4 0M30 E209 185G R38E 1W81 24GK",  // Greek iota: its capital is no Latin I
  };
  for (const char* typed : unreadable) {
    SCOPED_TRACE(typed);
    EXPECT_FALSE(RecoveryKey::parse(typed));
    EXPECT_FALSE(countingRecoveryKey().check(typed));
  }
  // This text is readable but belongs to another key, so parse accepts it and check must not.
  EXPECT_FALSE(countingRecoveryKey().check(RecoveryKey::make().grouped().view()));
}

// Upper-casing follows the root locale's full rules whatever the process's locale: "i" and the
// dotless "ı" both become "I" (the value one), never the dotted capital of Turkish; "ß" becomes "SS".
TEST(RecoveryKey, UpperCasingIsTheRootLocales) {
  // Symbols are counted after upper-casing: the last text has 31 letters, and its ß becomes two,
  // giving 32. Both kinds of i end as the digit 1.
  struct Case {
    const char* typed;
    const char* characters;
  } cases[] = {
      {"iiii iiii iiii iiii iiii iiii iiii iiii", "11111111111111111111111111111111"},
      {"\xc4\xb1"
       "iii iiii iiii iiii iiii iiii iiii iiii",
       "11111111111111111111111111111111"},
      {"\xc3\x9f"
       "SS SSSS SSSS SSSS SSSS SSSS SSSS SSSS",
       "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    auto key = RecoveryKey::parse(c.typed);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->characters(), c.characters);
  }
}

}  // namespace
