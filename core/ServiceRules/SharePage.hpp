#pragma once

#include <optional>
#include <string_view>

#include "core/ServiceRules/RulesRoutes.hpp"

namespace tallowmere {

// The page a share link opens: "GET /s/<share id>" answers one fixed HTML document, and its
// script and style sheet come from "/s/page.js" and "/s/page.css" on the same service. The key
// travels in the link's fragment, which a browser never sends: only the page's own script reads
// it, opens the share over the service's own routes ("GET /v1/shares/<id>" and the part
// addresses it answers) and unseals the parts in the browser. Nothing of a request goes into a
// document; every answer carries a policy that lets the page run only its own script and talk
// only to its own service. Any other path under "/s/" answers the fixed not-a-link document.
// Paths outside "/s/" are not the page's: none.
std::optional<RulesHttpAnswer> serveSharePage(const RulesHttpRequest& request);

namespace SharePage {

// What every answer of the page carries, the policy first.
inline constexpr const char* contentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src blob:; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// One of a page's fixed documents as the service answers it: under the policy, sending no
// referrer, never framed, sniffed or kept; a 405 says GET is the one method. The web page's
// documents are answered the same way.
RulesHttpAnswer fixedDocument(int status, std::string_view body, const char* contentType);

}  // namespace SharePage

}  // namespace tallowmere
