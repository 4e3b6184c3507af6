/*
 * Checks breaksNames against a table of texts: a plain comma or any kind of line break counts
 * wherever it stands, while spaces, tabs and look-alike characters do not.
 */
#include <gtest/gtest.h>

#include <QString>

#include "app/Meeting/NameBreaks.hpp"

namespace tallowmere::app {
namespace {

TEST(NameBreaksTest, ACommaOrAnyLineBreakBreaksNamesAndNothingElseDoes) {
  // Two of the texts are split into adjoining literals because a hex escape takes in every hex
  // digit after it: the B of "Bob" would become part of the character code.
  const struct {
    QString text;
    bool breaks;
  } cases[] = {
      {"", false},
      {"Ann", false},
      {"Ann Bob", false},
      {"Ann\tBob", false},
      {QString::fromUtf16(u"Ann\u00A0Bob"), false},  // a no-break space is inside one name
      {QString::fromUtf16(u"Ann\uFF0CBob"), false},  // a full-width comma is not the comma
      {"Ann,", true},
      {",Ann", true},
      {"Ann\nBob", true},
      {"Ann\x0B"
       "Bob",
       true},
      {"Ann\x0C"
       "Bob",
       true},
      {"Ann\rBob", true},
      {QString::fromUtf16(u"Ann\u0085Bob"), true},
      {QString::fromUtf16(u"Ann\u2028Bob"), true},
      {QString::fromUtf16(u"Ann\u2029Bob"), true},
  };
  for (const auto& [text, breaks] : cases) EXPECT_EQ(breaksNames(text), breaks) << text.toStdString();
}

}  // namespace
}  // namespace tallowmere::app
