// The remote configurations the program takes follow the service it talks to: a build with the
// maker's production address takes production configurations and refuses staging ones, and the
// other way round for a staging address or a build without a service.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "packages/config/ConfigLoader.hpp"
#include "packages/config/tests/ConfigFixtures.hpp"
#include "platform/App/LiveEnvironment.hpp"

namespace {

using tallowmere::platform::LiveEnvironment;

TEST(LiveEnvironmentConfiguration, TheServiceAddressDecidesWhichConfigurationsAreTaken) {
  struct Case {
    const char* name;
    std::optional<std::string> address;
    std::string environment;
  };
  const Case cases[] = {
      {"the maker's service", "https://api.tallowmere.example/", "production"},
      {"the maker's service, no slash", "https://api.tallowmere.example", "production"},
      {"a staging host", "https://staging.tallowmere.example/api/", "staging"},
      {"no address (a debug build's double)", std::nullopt, "staging"},
      {"an address the client refuses", "http://api.tallowmere.example/", "staging"},
  };
  const auto bundled = configfixtures::text(configfixtures::goodDocument("2026-12-01.1", "any"));
  const auto production = configfixtures::envelopeBytes(configfixtures::goodDocument("2026-12-02.1", "production"));
  const auto staging = configfixtures::envelopeBytes(configfixtures::goodDocument("2026-12-02.1", "staging"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto environment = LiveEnvironment::configurationEnvironment(c.address);
    EXPECT_EQ(environment, c.environment);
    auto loader = marlowgate::ConfigLoader::make(base::bytesOf(bundled), std::filesystem::path("/nonexistent/kept"),
                                                 configfixtures::publicKey, environment, std::nullopt);
    ASSERT_TRUE(loader);
    EXPECT_EQ(loader->open(production).has_value(), c.environment == "production");
    EXPECT_EQ(loader->open(staging).has_value(), c.environment == "staging");
  }
}

}  // namespace
