/*
 * Decides which configured addresses make a usable service environment, joins request paths to the
 * base address, and tells from the host whether an environment is staging or production. A last
 * test covers the end of the month for the transcription allowance. The cases are plain values
 * without network access or shared state.
 */
#include <gtest/gtest.h>

#include "core/Configuration/RemoteConfig.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Service/ServiceEnvironment.hpp"

namespace {

using tallowmere::ServiceEnvironment;

TEST(ServiceEnvironment, OnlyHttpsAddressesWithAHostInLowerCase) {
  struct Case {
    std::optional<std::string_view> address;
    bool taken;
  };
  // Unlike an address typed by a person, a configured one is not tidied: a scheme in capitals is
  // refused, and so are a space or a line break. A missing address is refused like an empty one.
  for (const auto& c : {Case{"https://api.tallowmere.example/", true}, Case{"https://api.tallowmere.example", true},
                        Case{"https://api.example:8443/v1/", true}, Case{"HTTPS://api.example:8443/v1/", false},
                        Case{"Https://api.example/", false}, Case{"https://[::1]:8443/", true},
                        Case{"http://api.tallowmere.example/", false}, Case{"https://", false},
                        Case{"https:///path", false}, Case{"https://:443/", false}, Case{"ftp://host/", false},
                        Case{"https://host name/", false}, Case{"https://host/\n", false},
                        Case{"api.tallowmere.example", false}, Case{"", false}, Case{std::nullopt, false}}) {
    auto environment = ServiceEnvironment::configured(c.address);
    EXPECT_EQ(environment.has_value(), c.taken) << c.address.value_or("<none>");
    if (environment) {
      // The base address is kept exactly as configured, with or without its last slash; address()
      // deals with the slash when it joins a path.
      EXPECT_EQ(environment->baseURL, *c.address);
    }
  }
}

TEST(ServiceEnvironment, PathsLandUnderTheBaseAddressWithOneSlash) {
  EXPECT_EQ(ServiceEnvironment{"https://api.example.org/tm/"}.address("v1/sessions"),
            "https://api.example.org/tm/v1/sessions");
  EXPECT_EQ(ServiceEnvironment{"https://api.example.org/tm"}.address("v1/sessions"),
            "https://api.example.org/tm/v1/sessions");
  // The query after the path is passed on as it is, without escaping.
  EXPECT_EQ(ServiceEnvironment{"https://api.example.org"}.address("v1/changes?after=0&limit=200"),
            "https://api.example.org/v1/changes?after=0&limit=200");
}

TEST(ServiceEnvironment, BelongsToTheConfigurationEnvironmentOfItsHost) {
  // The prefix is taken from RemoteConfig, so the test follows the value of the build.
  auto prefix = std::string(tallowmere::RemoteConfig::buildStagingHostPrefix());
  EXPECT_EQ(ServiceEnvironment{"https://" + prefix + "example.org/api"}.configEnvironment(), "staging");
  // The same prefix in the path does not count; it has to begin the host.
  EXPECT_EQ(ServiceEnvironment{"https://api.example.org/" + prefix}.configEnvironment(), "production");
}

TEST(TranscriptionAllowanceAnswer, MonthEndIsTheNextMonthsFirstMomentInUTC) {
  using namespace std::chrono;
  auto at = [](int y, unsigned m, unsigned d, int h) { return sys_days{year{y} / month{m} / day{d}} + hours{h}; };
  // The hour within the last day does not matter, and December rolls over into the next year. The
  // last line is the edge: the first moment of February already belongs to February, so its end is
  // March 1 and not the same moment.
  EXPECT_EQ(tallowmere::TranscriptionAllowanceAnswer::monthEnd(at(2024, 1, 31, 23)), at(2024, 2, 1, 0));
  EXPECT_EQ(tallowmere::TranscriptionAllowanceAnswer::monthEnd(at(2024, 12, 15, 12)), at(2025, 1, 1, 0));
  EXPECT_EQ(tallowmere::TranscriptionAllowanceAnswer::monthEnd(at(2024, 2, 1, 0)), at(2024, 3, 1, 0));
}

}  // namespace
