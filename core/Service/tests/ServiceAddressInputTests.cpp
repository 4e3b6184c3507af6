// Reading the address of a service a person types: https, a host and an optional port, nothing
// else; every other input names its problem.
#include <gtest/gtest.h>

#include "core/Service/ServiceAddressInput.hpp"

namespace tallowmere {
namespace {

// Spaces around the input are removed, scheme and host become lower case, and the result ends in
// one slash. The port is kept as typed, and an IPv6 host keeps its brackets.
TEST(ServiceAddressInput, AnHttpsAddressWithAHostAndAnOptionalPortIsTakenInOneForm) {
  struct Case {
    const char* typed;
    const char* taken;
  } cases[] = {
      {"https://box.example", "https://box.example/"},
      {"https://box.example/", "https://box.example/"},
      {"  https://box.example:8443  ", "https://box.example:8443/"},
      {"HTTPS://Box.Example:8443/", "https://box.example:8443/"},
      {"https://127.0.0.1:40123/", "https://127.0.0.1:40123/"},
      {"https://[::1]:8443", "https://[::1]:8443/"},
      {"https://[fe80::1]", "https://[fe80::1]/"},
      {"https://my-box.home.arpa:1", "https://my-box.home.arpa:1/"},
      {"https://localhost:65535", "https://localhost:65535/"},
  };
  for (const auto& c : cases) EXPECT_EQ(readServiceAddress(c.typed), c.taken) << c.typed;
}

TEST(ServiceAddressInput, AnythingElseNamesItsProblem) {
  using P = ServiceAddressProblem;
  struct Case {
    const char* typed;
    P problem;
  } cases[] = {
      {"", P::empty},
      {"   ", P::empty},
      {"http://box.example", P::notHttps},
      {"box.example:8443", P::notHttps},
      {"ftp://box.example", P::notHttps},
      {"https:/box.example", P::notHttps},
      {"https://", P::noHost},
      {"https:///", P::noHost},
      {"https://:8443", P::noHost},
      {"https://box.example:0", P::badPort},
      {"https://box.example:65536", P::badPort},
      {"https://box.example:", P::badPort},
      {"https://box.example:84x3", P::badPort},
      {"https://box.example:+80", P::badPort},
      {"https://box_example", P::badHost},
      {"https://-box.example", P::badHost},
      {"https://box..example", P::badHost},
      {"https://box example", P::badHost},
      {"https://box\t.example", P::badHost},
      {"https://[::1", P::badHost},
      {"https://[zz::1]", P::badHost},
      {"https://box.example/v1", P::notAnAddress},
      {"https://box.example//", P::notAnAddress},
      {"https://box.example?x=1", P::notAnAddress},
      {"https://box.example#top", P::notAnAddress},
      {"https://me@box.example", P::notAnAddress},
  };
  // Comparing with std::unexpected succeeds only when the result holds an error and it is this
  // one, so an address taken by mistake fails as well. Ports are bounded on both sides: 0 and
  // 65536 are badPort, while the test above takes 1 and 65535.
  for (const auto& c : cases) EXPECT_EQ(readServiceAddress(c.typed), std::unexpected(c.problem)) << c.typed;
}

TEST(ServiceAddressInput, TheHostOfAnAddressNamesTheServiceInWords) {
  // The port belongs to the name shown, while the scheme and the closing slash go. The input is in
  // the form that readServiceAddress returns.
  EXPECT_EQ(serviceAddressHost("https://box.example:8443/"), "box.example:8443");
  EXPECT_EQ(serviceAddressHost("https://[::1]/"), "[::1]");
}

}  // namespace
}  // namespace tallowmere
