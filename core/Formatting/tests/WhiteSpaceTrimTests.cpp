/*
 * Checks trimming at both ends of a UTF-8 text, first with the built-in notion of white space and
 * then with a test passed by the caller. Whole strings are compared, so a change inside the text
 * or to malformed bytes shows up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Formatting/WhiteSpaceTrim.hpp"

namespace tallowmere {
namespace {

struct TrimCase {
  const char* what;
  std::string text;
  std::string trimmed;
};

TEST(WhiteSpaceTrim, TakesWhiteSpaceAndLineBreaksOffBothEndsOnly) {
  // Literals are split after a hex escape because the escape would otherwise run on into the
  // letters of Dee, which are hex digits too.
  const std::vector<TrimCase> cases = {
      {"nothing to take", "Dee", "Dee"},
      {"empty", "", ""},
      {"blank", " \t\n\r\v\f", ""},
      {"inner runs stay", "  Dee \t Ray  ", "Dee \t Ray"},
      {"next line, line and paragraph separators",
       "\xC2\x85\xE2\x80\xA8"
       "Dee\xE2\x80\xA9",
       "Dee"},
      {"no-break and ideographic spaces",
       "\xC2\xA0\xE3\x80\x80"
       "Dee\xE2\x80\xAF",
       "Dee"},
      {"en quad to hair space",
       "\xE2\x80\x80\xE2\x80\x8A"
       "Dee\xE2\x80\x82",
       "Dee"},
      {"a zero-width space is no white space",
       "\xE2\x80\x8B"
       "Dee",
       "\xE2\x80\x8B"
       "Dee"},
      {"a byte-order mark is no white space", "Dee\xEF\xBB\xBF", "Dee\xEF\xBB\xBF"},
      {"a combining mark stays on its letter", " e\xCC\x81 ", "e\xCC\x81"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(trimmedOfWhiteSpace(c.text), c.trimmed);
  }
}

TEST(WhiteSpaceTrim, StopsAtBytesThatAreNotUTF8AndKeepsThem) {
  EXPECT_EQ(trimmedOfWhiteSpace(" \xFF"
                                "Dee "),
            "\xFF"
            "Dee");
  // E2 80 starts a three-byte character whose last byte is absent; the space after it goes and the
  // two bytes stay.
  EXPECT_EQ(trimmedOfWhiteSpace(" Dee\xE2\x80 "), "Dee\xE2\x80");
  EXPECT_EQ(trimmedOfWhiteSpace("\xC0\xA0"), "\xC0\xA0");  // an overlong space is not a space
}

// A caller names what it trims: here tabs and spaces, and a line break stays.
TEST(WhiteSpaceTrim, TrimsOnlyWhatTheCallerNames) {
  const auto tabOrSpace = [](std::int32_t c) { return c == '\t' || c == ' '; };
  EXPECT_EQ(trimmedOf("\t dee@example.com  ", tabOrSpace), "dee@example.com");
  EXPECT_EQ(trimmedOf("\ndee@example.com\n", tabOrSpace), "\ndee@example.com\n");
  EXPECT_EQ(trimmedOf("  ", tabOrSpace), "");
  // A byte that is not UTF-8 ends the trim from either side with a caller's test as well.
  EXPECT_EQ(trimmedOf(" \xFF ", tabOrSpace), "\xFF");
}

}  // namespace
}  // namespace tallowmere
