#pragma once

#include <optional>

#include "core/ServiceRules/RulesRoutes.hpp"

namespace tallowmere {

// The page a computer's View on the Web opens: "GET /web/from-linux" answers one fixed HTML
// document, its script and style sheet "/web/page.js" and "/web/page.css" on the same service.
// The hand-over's code and one-time key travel in the address's fragment, which a browser never
// sends: the page's own script reads them, redeems the code ("POST /v1/web/redeem"), opens the
// account key with the one-time key, lists the account's records with the reading token it was
// given ("GET /v1/web/objects") and opens each document in the browser. Every answer carries the
// share page's policy. Any other path under "/web" answers the fixed not-a-hand-over document;
// paths outside it are not the page's: none.
std::optional<RulesHttpAnswer> serveWebPage(const RulesHttpRequest& request);

}  // namespace tallowmere
