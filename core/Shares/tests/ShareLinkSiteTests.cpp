/*
 * Checks in one table that shareLinkSite gives a person's own address when the service is their
 * own and the address is https, and the fallback site in the other cases.
 */
#include <gtest/gtest.h>

#include "core/Consent/LegalDocuments.hpp"
#include "core/Shares/ShareLinkSite.hpp"

namespace tallowmere {
namespace {

TEST(ShareLinkSite, LinksPointAtTheServiceThatServesTheirPage) {
  using K = ServiceInUse::Kind;
  // Read from LegalDocuments, not typed out, so the cases follow a change of that address.
  const std::string maker(LegalDocuments::fallbackSite);
  struct Case {
    const char* name;
    ServiceInUse inUse;
    std::string expected;
  } cases[] = {
      {"the person's own service", {K::own, "https://box.example:8443/"}, "https://box.example:8443/"},
      {"the build's own service", {K::builtIn, std::nullopt}, maker},
      {"a double on this computer", {K::onThisComputer, std::nullopt}, maker},
      {"no service", {K::none, std::nullopt}, maker},
      {"an own service stored without an address", {K::own, std::nullopt}, maker},
      {"an own address that is not https", {K::own, "http://box.example/"}, maker},
  };
  for (const auto& c : cases) EXPECT_EQ(shareLinkSite(c.inUse), c.expected) << c.name;
}

}  // namespace
}  // namespace tallowmere
