/*
 * Picks the site's base address and joins page paths to it, with pageAddress alone able to answer
 * nothing.
 */
#include "core/Consent/LegalDocuments.hpp"

#include "base/AddressPath.hpp"
#include "base/HttpsAddress.hpp"

namespace tallowmere::LegalDocuments {

std::string site(const std::optional<std::string>& configured) {
  // A missing or refused setting falls through to the fallback site.
  if (configured && base::isHttpsAddress(*configured)) return *configured;
  return std::string(fallbackSite);
}

std::string policyAddress(std::string_view base) { return ::base::appendingPath(base, "privacy/policy"); }
std::string termsAddress(std::string_view base) { return ::base::appendingPath(base, "terms"); }
std::string downloadAddress(std::string_view base) { return ::base::appendingPath(base, "download/linux"); }

std::optional<std::string> pageAddress(std::string_view site, std::string_view path) {
  if (!base::isHttpsAddress(site)) return std::nullopt;
  auto page = base::appendingPath(site, path);
  // Checked again after the join, because `path` also shapes the address that would be opened.
  if (!base::isHttpsAddress(page)) return std::nullopt;
  return page;
}

}  // namespace tallowmere::LegalDocuments
