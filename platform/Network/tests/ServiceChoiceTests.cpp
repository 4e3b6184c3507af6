/*
 * Checks that the text of an address alone decides which client is built: a lower-case https
 * address with a host gives the HTTPS client, and anything else gives a NoService object, never a
 * null pointer.
 */
#include <gtest/gtest.h>

#include "core/Service/HttpsServiceClient.hpp"
#include "platform/Network/ServiceChoice.hpp"

namespace {

using namespace tallowmere;

TEST(ServiceChoice, AnHttpsAddressGivesTheHttpsClientAndAnythingElseNoService) {
  const auto appInfo = AppInfo::fromBuildTexts("2.1", "417", std::nullopt, std::nullopt);
  struct Case {
    std::optional<std::string_view> address;
    bool https;
  };
  for (const auto& c : {Case{"https://api.example.org/tm/", true}, Case{"http://api.example.org/", false},
                        Case{"HTTPS://api.example.org/", false}, Case{"https:///tm", false}, Case{"", false},
                        Case{std::nullopt, false}}) {
    auto client = platform::chooseServiceClient(c.address, appInfo);
    ASSERT_TRUE(client);
    auto* https = dynamic_cast<HttpsServiceClient*>(client.get());
    EXPECT_EQ(https != nullptr, c.https) << c.address.value_or("<none>");
    EXPECT_EQ(dynamic_cast<NoService*>(client.get()) != nullptr, !c.https) << c.address.value_or("<none>");
    if (https) {
      EXPECT_EQ(https->clientName(), "linux/2.1/417");
      // The base URL is the configured address unchanged, trailing slash included.
      EXPECT_EQ(client->transcriptionBaseURL(), std::string(*c.address));
    } else {
      EXPECT_FALSE(client->transcriptionBaseURL());
    }
  }
}

}  // namespace
