/*
 * Checks the boxes of a six-digit code as plain values, with no window: digits and a box's new
 * text go in, and the new digits, the move of the focus and whether anything changed come out.
 * Text with few digits edits one box, while a pasted code of six or more fills them all. Joining
 * and splitting a held code are checked last.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/App/CodeEntry.hpp"

namespace {

using tallowmere::CodeEntry;
using Focus = CodeEntry::Focus;

CodeEntry::Digits codeEntryDigits(const std::string& code) { return CodeEntry::fromCode(code); }

TEST(CodeEntryTest, AnEditOfOneBoxKeepsOnlyItsLastAsciiDigit) {
  // The typed text is all that the field shows after the key, the old digit included: typing 7
  // behind a held 4 arrives as "47", and the last digit, 7, wins.
  struct Case {
    const char* shows;
    std::string before;
    std::size_t box;
    std::string typed;  // the field's whole new text
    std::string digit;  // what the box holds afterwards
    Focus focus;
    bool changed;
  };
  const Case cases[] = {
      {"a digit in an empty box moves on", "", 0, "4", "4", Focus::next, true},
      {"a digit after the one held replaces it", "4", 0, "47", "7", Focus::next, true},
      {"a letter in an empty box is dropped", "", 0, "a", "", Focus::stays, false},
      {"a letter after a digit leaves the digit", "4", 0, "4a", "4", Focus::stays, false},
      {"deleting the digit empties the box, focus stays", "12", 1, "", "", Focus::stays, true},
      {"delete in an empty box changes nothing", "1", 1, "", "", Focus::stays, false},
      {"three pasted digits keep the last", "", 2, "789", "9", Focus::next, true},
      {"an Arabic-Indic three is no digit", "", 0, "\xd9\xa3", "", Focus::stays, false},
      {"a fullwidth five is no digit", "", 0, "\xef\xbc\x95", "", Focus::stays, false},
      {"a superscript two is no digit", "", 0, "\xc2\xb2", "", Focus::stays, false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.shows);
    const auto before = codeEntryDigits(each.before);
    const auto edit = CodeEntry::edit(before, each.box, each.typed);
    EXPECT_EQ(edit.digits[each.box], each.digit);
    EXPECT_EQ(edit.focus, each.focus);
    EXPECT_EQ(edit.changed, each.changed);
    // An edit of one box must leave the other boxes as they were.
    for (std::size_t other = 0; other < CodeEntry::length; ++other) {
      if (other == each.box) continue;
      EXPECT_EQ(edit.digits[other], before[other]);
    }
  }
}

// Spaces, dashes and line breaks are skipped before counting. A digit already in the box comes
// first in the text, so "5123456" drops the 5 and yields 123456.
TEST(CodeEntryTest, APastedCodeFillsEveryBoxWithItsLastSixDigits) {
  struct Case {
    const char* shows;
    std::size_t box;
    std::string pasted;
    std::string code;
  };
  const Case cases[] = {
      {"six digits into the first box", 0, "123456", "123456"},
      {"pairs with spaces", 0, "12 34 56", "123456"},
      {"a dash and a line break", 3, "123-456\n", "123456"},
      {"eight digits keep the last six", 0, "98123456", "123456"},
      {"into a box that held a digit", 4, "5123456", "123456"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.shows);
    const auto edit = CodeEntry::edit(codeEntryDigits(""), each.box, each.pasted);
    EXPECT_EQ(CodeEntry::joined(edit.digits), each.code);
    EXPECT_EQ(edit.focus, Focus::spread);
  }
  // The same code pasted over itself changes nothing and moves nothing.
  const auto again = CodeEntry::edit(codeEntryDigits("123456"), 0, "1123456");
  // Box 0 held 1, so the text is that 1 and the pasted 123456. Its last six digits equal the code
  // held, hence no change and no spread.
  EXPECT_FALSE(again.changed);
  EXPECT_EQ(again.focus, Focus::stays);
}

TEST(CodeEntryTest, AHeldCodeShowsAgainInItsBoxes) {
  const auto digits = codeEntryDigits("42");
  EXPECT_EQ(digits[0], "4");
  EXPECT_EQ(digits[1], "2");
  EXPECT_EQ(digits[2], "");
  EXPECT_EQ(CodeEntry::joined(digits), "42");
  // A held code that is too long keeps its first six digits, whereas a paste keeps its last six.
  EXPECT_EQ(CodeEntry::joined(codeEntryDigits("1234567")), "123456");
}

}  // namespace
