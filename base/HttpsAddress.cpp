#include "base/HttpsAddress.hpp"

#include <algorithm>
#include <charconv>

#include "base/Hex.hpp"
#include "base/Text.hpp"

namespace base {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isNameCharacter(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
}

bool isPort(std::string_view digits) {
  if (digits.empty() || digits.size() > 5 || !std::ranges::all_of(digits, isDigit)) return false;
  unsigned value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value >= 1 && value <= 65535;
}

// The host and optional port, "name", "name:443", "[::1]" or "[::1]:443". A user name before an
// "@" is refused with everything else: it can make an address read as another host's.
bool isHostAndPort(std::string_view authority) {
  std::string_view host;
  std::string_view afterHost;
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(1, close - 1);
    afterHost = authority.substr(close + 1);
    if (host.empty() ||
        !std::ranges::all_of(host, [](char c) { return hex::digitValue(c) >= 0 || c == ':' || c == '.'; }))
      return false;
  } else {
    const auto colon = authority.find(':');
    host = authority.substr(0, colon);
    afterHost = colon == std::string_view::npos ? std::string_view{} : authority.substr(colon);
    if (host.empty() || !std::ranges::all_of(host, isNameCharacter)) return false;
  }
  return afterHost.empty() || (afterHost.starts_with(':') && isPort(afterHost.substr(1)));
}

}  // namespace

bool isHttpsAddress(std::string_view address) {
  constexpr std::string_view scheme = "https://";
  if (!address.starts_with(scheme)) return false;
  if (!isVisibleASCII(address)) return false;
  const auto rest = address.substr(scheme.size());
  // Searched a character at a time: `find_first_of` looks each one up in the set through memchr.
  const auto end = std::ranges::find_if(rest, [](char c) { return c == '/' || c == '?' || c == '#'; });
  return isHostAndPort(rest.substr(0, std::size_t(end - rest.begin())));
}

}  // namespace base
