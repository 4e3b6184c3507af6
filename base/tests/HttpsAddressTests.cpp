/*
 * Runs base::isHttpsAddress over one table of addresses and compares each answer with the one its
 * row expects. The accepted rows come first; the refused ones follow, grouped roughly by the part
 * at fault: scheme, missing host, user name, port, IPv6 literal, then bytes that may not stand in
 * an address. Rows share no state, so a new one can go anywhere in the table.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "base/HttpsAddress.hpp"

namespace {

TEST(HttpsAddress, TakesOnlyHttpsToANamedHostWithVisibleASCII) {
  struct Case {
    std::string_view shows;
    // A view carries its own length, so a row can hold a zero byte. That row gives 22 by hand: 20
    // bytes of address, the zero and the x. Made from the bare literal, the view would stop at the
    // zero and leave it untested.
    std::string_view address;
    bool taken;
  };
  // In a URL the host begins after the at sign, so the row that reads as example.com really names
  // elsewhere.example. The port rows sit on the limits: 65535 is taken, 65536 and 0 are not.
  const Case cases[] = {
      {"a host alone", "https://example.com", true},
      {"a path, query and fragment", "https://example.com/a/b?c=d&e=%20#f", true},
      {"a query straight after the host", "https://example.com?x=1", true},
      {"a port", "https://api.example:8443/v1/", true},
      {"the highest port", "https://example.com:65535", true},
      {"an address of four numbers", "https://127.0.0.1:8443/", true},
      {"an IPv6 literal", "https://[::1]:8443/", true},
      {"a host in capitals", "https://Example.COM/", true},
      {"the scheme in capitals", "HTTPS://example.com", false},
      {"the scheme in mixed case", "Https://example.com", false},
      {"plain http", "http://example.com", false},
      {"another scheme", "ftp://example.com", false},
      {"no scheme", "example.com", false},
      {"the scheme alone", "https://", false},
      {"the scheme without its slashes", "https:example.com", false},
      {"a path without a host", "https:///path", false},
      {"a query without a host", "https://?x=1", false},
      {"a fragment without a host", "https://#top", false},
      {"a port without a host", "https://:443/", false},
      {"a user name", "https://user@example.com/", false},
      {"a user name that reads as a host", "https://example.com@elsewhere.example/", false},
      {"a user name and password", "https://me:pw@example.com/", false},
      {"an empty user name", "https://@example.com/", false},
      {"an at sign and no host", "https://@/", false},
      {"an empty port", "https://example.com:/", false},
      {"port 0", "https://example.com:0", false},
      {"a port over 65535", "https://example.com:65536", false},
      {"a port of letters", "https://example.com:84x3", false},
      {"a signed port", "https://example.com:+80", false},
      {"an empty IPv6 literal", "https://[]/", false},
      {"an unclosed IPv6 literal", "https://[::1/", false},
      {"letters outside hexadecimal in an IPv6 literal", "https://[zz::1]/", false},
      {"text after an IPv6 literal", "https://[::1]x/", false},
      {"a backslash in the host", "https://example.com\\elsewhere.example/", false},
      {"an underscore in the host", "https://exa_mple.com/", false},
      {"a space in the host", "https://exa mple.com", false},
      {"a space in the path", "https://example.com/a b", false},
      {"a line end", "https://example.com/\n", false},
      {"a tab", "https://example.com/\t", false},
      {"a delete character", "https://example.com/\x7F", false},
      {"a zero byte", std::string_view("https://example.com/\0x", 22), false},
      {"a letter of another encoding", "https://example.com/\xC3\xA9", false},
      {"a host of another encoding", "https://\xC3\xA9xample.com/", false},
      {"nothing", "", false},
  };
  // EXPECT goes on after a mismatch, so one run reports every wrong row.
  for (const auto& c : cases) EXPECT_EQ(base::isHttpsAddress(c.address), c.taken) << c.shows << ": " << c.address;
}

}  // namespace
