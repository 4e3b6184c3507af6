/*
 * Checks the override first as a table of texts and expected looks, then through the environment
 * variable that the current look consults before the desktop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Appearance/DesktopLook.hpp"

namespace tallowmere::platform {
namespace {

TEST(DesktopLookOverride, NamesTheAppearanceContrastAndMotion) {
  struct Case {
    std::string text;
    std::optional<DesktopLook> expected;
  };
  // The inner braces hold dark and high contrast, the last value reduced motion. "Dark" fails on
  // its capital, "darker" on the "er" left over.
  const std::vector<Case> cases{
      {"light", DesktopLook{{false, false}, false}},
      {"dark", DesktopLook{{true, false}, false}},
      {"light-high", DesktopLook{{false, true}, false}},
      {"dark-high-still", DesktopLook{{true, true}, true}},
      {"dark-still", DesktopLook{{true, false}, true}},
      {"", std::nullopt},
      {"Dark", std::nullopt},
      {"dark-still-high", std::nullopt},
      {"darker", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(lookFromOverride(c.text), c.expected) << c.text;
}

TEST(DesktopLookOverride, WinsOverTheDesktop) {
  ::setenv("TALLOWMERE_APPEARANCE", "dark-high", 1);
  // An EXPECT lets the test run on after a mismatch, so the variable is still unset for later
  // tests in this process.
  EXPECT_EQ(currentDesktopLook(), (DesktopLook{{true, true}, false}));
  ::unsetenv("TALLOWMERE_APPEARANCE");
}

}  // namespace
}  // namespace tallowmere::platform
