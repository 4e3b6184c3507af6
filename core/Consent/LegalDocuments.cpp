#include "core/Consent/LegalDocuments.hpp"

#include "base/HttpsAddress.hpp"

namespace tallowmere::LegalDocuments {

std::string site(const std::optional<std::string>& configured) {
  if (configured && base::isHttpsAddress(*configured)) return *configured;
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
