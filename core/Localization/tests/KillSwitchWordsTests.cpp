/*
 * Checks the text and optional link built from a lead key, a message and an address. The first
 * test covers how the parts are joined, the second which addresses are accepted as a link at all.
 * An address that is not accepted leaves the message in place and the link empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/HttpsAddress.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/KillSwitchWords.hpp"
#include "core/Localization/tests/ShippedStrings.hpp"

namespace tallowmere::L10n {
namespace {

// Without a lead the text does not start with a space, and an empty message stays empty even
// beside a link. The message is not read as a pattern or as markup, so "{count}" and "<b>" appear
// as written.
TEST(KillSwitchWords, LeadMessageAndLinkAreJoinedBySingleSpacesOnly) {
  const auto& en = shippedEnglish();
  using Link = KillSwitchWords::Link;
  struct Case {
    std::optional<Key> lead;
    std::string message;
    std::optional<std::string> link;
    KillSwitchWords expected;
  };
  const std::vector<Case> cases{
      {std::nullopt, "Back soon.", std::nullopt, {"Back soon.", std::nullopt}},
      {killSwitchScreenshot,
       "Back soon.",
       "https://example.com/status",
       {"Reading names from screenshots is paused. Back soon.", Link{"Read more", "https://example.com/status"}}},
      {std::nullopt, "", "https://example.com", {"", Link{"Read more", "https://example.com"}}},
      {std::nullopt, "<b>not bold</b> {count}", std::nullopt, {"<b>not bold</b> {count}", std::nullopt}},
  };
  for (const auto& c : cases) EXPECT_EQ(killSwitchWords(en, c.lead, c.message, c.link), c.expected) << c.message;
}

// The same addresses go through the check itself and through the words, so the two cannot drift
// apart. Refused are other schemes, an upper-case scheme, an empty host, an @ after the host,
// spaces, line ends and non-ASCII characters.
TEST(KillSwitchWords, OnlyHttpsAddressesBecomeLinks) {
  struct Case {
    std::string address;
    bool offered;
  };
  const std::vector<Case> cases{
      {"https://example.com/a?b=c#d", true},
      {"HTTPS://example.com", false},
      {"https://?x=1", false},
      {"https://example.com@elsewhere.example/", false},
      {"http://example.com", false},
      {"javascript://x%0Aalert(1)", false},
      {"file:///etc/passwd", false},
      {"https://", false},
      {"https:///path", false},
      {"https://exa mple.com", false},
      {"https://example.com/\n", false},
      {"ftp://example.com", false},
      {"https://example.com/é", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::isHttpsAddress(c.address), c.offered) << c.address;
    EXPECT_EQ(killSwitchWords(shippedEnglish(), std::nullopt, "m", c.address).link.has_value(), c.offered) << c.address;
  }
}

}  // namespace
}  // namespace tallowmere::L10n
