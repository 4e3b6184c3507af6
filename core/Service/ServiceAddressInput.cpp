/*
 * Checks a service address a person typed and rewrites it in one fixed form, or names the first
 * problem found. readServiceAddress strips the text from the outside in (spaces, scheme, closing
 * slash), then splits host from port and hands them to the helpers. serviceAddressHost undoes the
 * form for display and relies on its lower-case scheme.
 */
#include "core/Service/ServiceAddressInput.hpp"
#include "base/Text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tallowmere {

namespace {

// Letters, digits, "-" and "." in labels that neither start nor end with "-" or are empty.
bool isHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t start = 0;
  // With <= a closing dot is caught: "box." leaves start at 4, the size, and the empty label there
  // is refused. An IPv4 address passes as four labels of digits.
  while (start <= host.size()) {
    const auto dot = host.find('.', start);
    const auto label = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    if (!std::ranges::all_of(label, [](unsigned char c) { return std::isalnum(c) || c == '-'; })) return false;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return true;
}

bool isBracketedIPv6(std::string_view host) {
  // The shortest address that fits is "[::]", four characters.
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  const auto inner = host.substr(1, host.size() - 2);
  return std::ranges::count(inner, ':') >= 2 &&
         std::ranges::all_of(inner, [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; });
}

bool isPort(std::string_view text) {
  int port = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // The emptiness test comes first, as front() needs a character. "80a" stops before the end of
  // the text, and "70000" reads as a number but is out of range.
  return !text.empty() && error == std::errc{} && end == text.data() + text.size() && port >= 1 && port <= 65535 &&
         std::isdigit(static_cast<unsigned char>(text.front()));
}

}  // namespace

std::expected<std::string, ServiceAddressProblem> readServiceAddress(std::string_view typed) {
  while (!typed.empty() && std::isspace(static_cast<unsigned char>(typed.front()))) typed.remove_prefix(1);
  while (!typed.empty() && std::isspace(static_cast<unsigned char>(typed.back()))) typed.remove_suffix(1);
  if (typed.empty()) return std::unexpected(ServiceAddressProblem::empty);
  constexpr std::string_view scheme = "https://";
  if (typed.size() < scheme.size() || base::lowerCased(typed.substr(0, scheme.size())) != scheme)
    return std::unexpected(ServiceAddressProblem::notHttps);
  auto rest = typed.substr(scheme.size());
  if (rest.ends_with('/')) rest.remove_suffix(1);
  if (rest.empty()) return std::unexpected(ServiceAddressProblem::noHost);
  if (std::ranges::any_of(rest, [](unsigned char c) { return c == '/' || c == '?' || c == '#' || c == '@'; }))
    return std::unexpected(ServiceAddressProblem::notAnAddress);
  // Spaces, control characters and bytes beyond ASCII stop here, so the host check and the
  // lower-casing below see plain ASCII.
  if (std::ranges::any_of(rest, [](unsigned char c) { return c <= 0x20 || c >= 0x7F; }))
    return std::unexpected(ServiceAddressProblem::badHost);

  // The port follows the first ":" after an IPv6 address's brackets.
  const auto close = rest.find(']');
  if (rest.starts_with('[') && close == std::string_view::npos) return std::unexpected(ServiceAddressProblem::badHost);
  // Starting at the bracket skips the address's own colons: in "[::1]:8443" the bracket is at 4
  // and the colon found at 5, so the host is "[::1]". Without any colon, the host is all of rest.
  const auto colon = rest.find(':', close == std::string_view::npos ? 0 : close);
  const auto host = rest.substr(0, colon);
  if (colon != std::string_view::npos && !isPort(rest.substr(colon + 1)))
    return std::unexpected(ServiceAddressProblem::badPort);
  // Reached by ":8443", whose port is good but whose host is empty.
  if (host.empty()) return std::unexpected(ServiceAddressProblem::noHost);
  if (!isHostName(host) && !isBracketedIPv6(host)) return std::unexpected(ServiceAddressProblem::badHost);
  return std::string(scheme) + base::lowerCased(rest) + "/";
}

std::string serviceAddressHost(std::string_view address) {
  constexpr std::string_view scheme = "https://";
  if (address.starts_with(scheme)) address.remove_prefix(scheme.size());
  if (address.ends_with('/')) address.remove_suffix(1);
  return std::string(address);
}

}  // namespace tallowmere
