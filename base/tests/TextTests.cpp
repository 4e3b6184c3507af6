/*
 * Pins down the text helpers as working on bytes and on ASCII alone: trimming, changing case, and
 * the two character tests. Each table row or call is independent, and bytes of UTF-8 appear
 * throughout to show that they are neither changed nor mistaken for ASCII.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "base/Text.hpp"

namespace {

TEST(Text, TrimsOnlyTheGivenCharactersAtEachEnd) {
  struct Case {
    // The last three are the expected results of trimming the start, the end and both, so each row
    // checks three functions on one input.
    std::string_view text, characters, start, end, both;
  };
  const Case cases[] = {
      {" \ta b\t ", base::blanks, "a b\t ", " \ta b", "a b"},
      {"\r\n x \n", base::blanks, "\r\n x \n", "\r\n x \n", "\r\n x \n"},  // line ends are not blanks
      {"\r\n x \n\f", base::asciiWhiteSpace, "x \n\f", "\r\n x", "x"},
      {" \t ", base::blanks, "", "", ""},
      {"", base::blanks, "", "", ""},
      {"x", base::blanks, "x", "x", "x"},
      {"\xC2\xA0x\xC2\xA0", base::asciiWhiteSpace, "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0",
       "\xC2\xA0x\xC2\xA0"},  // a no-break space is Unicode's, not ASCII's
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::trimmedStart(c.text, c.characters), c.start) << c.text;
    EXPECT_EQ(base::trimmedEnd(c.text, c.characters), c.end) << c.text;
    EXPECT_EQ(base::trimmed(c.text, c.characters), c.both) << c.text;
  }
}

TEST(Text, ChangesTheCaseOfASCIILettersOnly) {
  // The at sign (0x40) and the opening bracket (0x5B) stand just outside A to Z. A range one too
  // wide would add 0x20 and turn them into a grave accent and a brace.
  EXPECT_EQ(base::lowerCased("HTTPS://Host.EXAMPLE/Path-09_Z@["), "https://host.example/path-09_z@[");
  // The same limits for a to z: the grave accent is 0x60 and the brace 0x7B.
  EXPECT_EQ(base::upperCased("abc-xyz `{09"), "ABC-XYZ `{09");
  // Bytes of other characters stay as they are, whatever the program's locale makes of them.
  EXPECT_EQ(base::lowerCased("\xC3\x89t\xC3\xA9"), "\xC3\x89t\xC3\xA9");
  EXPECT_EQ(base::upperCased("\xC3\xA9t\xC3\xA9"), "\xC3\xA9T\xC3\xA9");
  EXPECT_EQ(base::lowerCased(""), "");
}

TEST(Text, VisibleASCIIIsEveryByteFromExclamationMarkToTilde) {
  struct Case {
    std::string_view text;
    bool visible;
  };
  const Case cases[] = {
      {"sk-proj_09AZaz~!", true},
      {"", true},
      {"two words", false},
      {"line\r\nX-Other: 1", false},
      {"tab\there", false},
      {"delete\x7F", false},
      {std::string_view("nul\0", 4), false},
      {"caf\xC3\xA9", false},  // a byte of UTF-8 is another encoding's
      {"\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(base::isVisibleASCII(c.text), c.visible) << c.text;
}

// Not the opposite of being visible: a space is neither visible nor a control. The rows with UTF-8
// also catch a comparison of signed chars, where 0xC3 is -61 and so would count as below a space.
TEST(Text, AnASCIIControlIsAByteBelowASpaceOrDelete) {
  struct Case {
    std::string_view text;
    bool control;
  };
  const Case cases[] = {
      {"two words, \"quoted\"", false},
      {"", false},
      {"caf\xC3\xA9 \xC2\x85", false},  // UTF-8, even of a C1 control, is not ASCII's
      {"line\nbreak", true},
      {"\r", true},
      {"tab\t", true},
      {"delete\x7F", true},
      {std::string_view("nul\0", 4), true},
      {"\x1F", true},
  };
  for (const auto& c : cases) EXPECT_EQ(base::holdsASCIIControl(c.text), c.control) << c.text;
}

}  // namespace
