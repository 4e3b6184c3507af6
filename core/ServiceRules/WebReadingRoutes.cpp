// The routes of the web side: the hand-over's redeem and the reading's listing. Both answers carry
// what only the browser that redeemed may see, so no cache keeps them.

#include "core/Service/Wire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/ServiceRules/RulesRouteAnswers.hpp"
#include "core/ServiceRules/RulesRoutes.hpp"
#include "core/ServiceRules/RulesWireReading.hpp"
#include "core/ServiceRules/ServiceRules.hpp"

namespace tallowmere {

namespace {

namespace A = RulesRouteAnswers;
using marlowgate::JSONObject;

// Takes the answer by value and replaces any Cache-Control already on it, so the header ends up
// holding this one value.
RulesHttpAnswer webReadingUncached(RulesHttpAnswer answer) {
  answer.headers.insert_or_assign("Cache-Control", "no-store");
  return answer;
}

std::optional<std::string> webReadingCodeOf(base::ByteView body) {
  return RulesWire::readBody(body, [](Wire::Reader& in) { return in.text("code"); });
}

// Builds the redeem answer's body. Ids, byte fields and the moment go through the Wire text forms,
// while the token is passed on as it stands.
JSONObject webReadingRedeemed(const RedeemedHandover& redeemed) {
  JSONObject out{{"accountId", Wire::idText(redeemed.accountID)},
                 {"sealedAccountKey", Wire::base64url(redeemed.sealedAccountKey)},
                 {"nonce", Wire::base64url(redeemed.nonce)},
                 {"token", redeemed.readingToken},
                 {"expiresAt", Wire::momentText(redeemed.expiresAt)}};
  // With no record in the hand-over the field is left out altogether, not sent as null.
  if (redeemed.recordID) out.emplace("recordId", Wire::idText(*redeemed.recordID));
  return out;
}

JSONObject webReadingListed(const std::vector<SyncObjectRow>& rows) { return {{"objects", Wire::fieldsArray(rows)}}; }

}  // namespace

// Nullopt means that neither route matched, which includes a known path with another method: GET
// on /v1/web/redeem falls through to the end.
std::optional<RulesHttpAnswer> serveWebReadingRequest(ServiceRules& service, const RulesHttpRequest& request) {
  // The wrapper sits outside A::with, so whatever answer comes back carries the header, not just a
  // successful redeem.
  if (request.path == "/v1/web/redeem" && request.method == "POST")
    return webReadingUncached(A::with(request, webReadingCodeOf, [&](const std::string& code) {
      return A::answer(service.web().redeem(code), webReadingRedeemed);
    }));
  // This route reads no body; the request's token is all that is handed to the listing.
  if (request.path == "/v1/web/objects" && request.method == "GET")
    return webReadingUncached(A::answer(service.web().objects(request.token()), webReadingListed));
  return std::nullopt;
}

}  // namespace tallowmere
