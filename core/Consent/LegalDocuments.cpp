#include "core/Consent/LegalDocuments.hpp"

namespace tallowmere::LegalDocuments {

namespace {

bool isAddressCharacter(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte < 0x7F;
}

// The host of an "https://host/..." address; nothing when the text is not one.
std::optional<std::string_view> httpsHost(std::string_view text) {
  constexpr std::string_view scheme = "https://";
  if (!text.starts_with(scheme)) return std::nullopt;
  for (char c : text)
    if (!isAddressCharacter(c)) return std::nullopt;
  auto rest = text.substr(scheme.size());
  auto host = rest.substr(0, rest.find_first_of("/?#"));
  auto at = host.rfind('@');
  if (at != std::string_view::npos) host = host.substr(at + 1);
  if (host.empty() || host.front() == ':') return std::nullopt;
  return host;
}

}  // namespace

std::string site(const std::optional<std::string>& configured) {
  if (configured && httpsHost(*configured)) return *configured;
  return std::string(fallbackSite);
}

std::string appendingPath(std::string_view base, std::string_view components) {
  // A query or fragment stays after the path it belongs to.
  auto schemeEnd = base.find("://");
  auto searchFrom = schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3;
  auto tailAt = base.find_first_of("?#", searchFrom);
  auto head = base.substr(0, tailAt);
  auto tail = tailAt == std::string_view::npos ? std::string_view{} : base.substr(tailAt);
  std::string out(head);
  if (out.empty() || out.back() != '/') out += '/';
  out += components;
  out += tail;
  return out;
}

std::string policyAddress(std::string_view base) { return appendingPath(base, "privacy/policy"); }
std::string termsAddress(std::string_view base) { return appendingPath(base, "terms"); }
std::string downloadAddress(std::string_view base) { return appendingPath(base, "download/linux"); }

}  // namespace tallowmere::LegalDocuments
