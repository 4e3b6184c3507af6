/*
 * Pins the texts of the consent vocabularies: each state goes to its text and back and is checked
 * for whether it allows, and the parsers must give an empty result for near misses.
 */
#include <gtest/gtest.h>

#include "packages/consent/ConsentState.hpp"

namespace {

using namespace marlowgate;

TEST(ConsentState, OnlyDefaultOnAndGrantedAllow) {
  struct Case {
    ConsentState state;
    const char* text;
    bool allows;
  };
  for (const auto& c :
       {Case{ConsentState::defaultOn, "default_on", true}, Case{ConsentState::granted, "granted", true},
        Case{ConsentState::declined, "declined", false}, Case{ConsentState::withdrawn, "withdrawn", false}}) {
    EXPECT_EQ(toText(c.state), c.text);
    EXPECT_EQ(consentStateFromText(c.text), c.state);
    EXPECT_EQ(allows(c.state), c.allows) << c.text;
  }
}

TEST(ConsentState, VocabulariesRefuseOtherTexts) {
  // Matching is exact, so a capital, the enumerator's own spelling, an empty text and a trailing
  // space are all refused.
  for (const char* text : {"Granted", "defaultOn", "", "on", "granted "}) EXPECT_FALSE(consentStateFromText(text));
  EXPECT_EQ(changedByFromText("account"), ChangedBy::account);
  EXPECT_FALSE(changedByFromText("Person"));
  // The text differs from the enumerator's name, so one cannot be derived from the other.
  EXPECT_EQ(surfaceFromText("linux"), Surface::linuxDesktop);
  EXPECT_EQ(surfaceFromText("mac"), Surface::mac);  // written by earlier versions
  EXPECT_EQ(surfaceFromText("web"), Surface::web);
  EXPECT_EQ(surfaceFromText("iphone"), Surface::iphone);
  EXPECT_FALSE(surfaceFromText("android"));
  EXPECT_FALSE(surfaceFromText("Mac"));
  EXPECT_FALSE(surfaceFromText("Linux"));
}

}  // namespace
