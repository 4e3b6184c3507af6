/*
 * Picks the site for share links: the own service's address when one is set, otherwise the default
 * site.
 */
#include "core/Shares/ShareLinkSite.hpp"

#include "core/Consent/LegalDocuments.hpp"

namespace tallowmere {

std::string shareLinkSite(const ServiceInUse& inUse) {
  if (inUse.kind == ServiceInUse::Kind::own && inUse.address) return LegalDocuments::site(inUse.address);
  return LegalDocuments::site(std::nullopt);
}

}  // namespace tallowmere
