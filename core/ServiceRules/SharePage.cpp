/*
 * Answers the paths under "/s/" from a fixed set of documents, and leaves other paths to the
 * caller by returning none. The method is judged first, then the two asset names, then the share
 * id, and each branch ends in fixedDocument, so refusals carry the same headers as the page.
 */
#include "core/ServiceRules/SharePage.hpp"

#include <string>

#include "base/UUID.hpp"
#include "core/ServiceRules/SharePageDocuments.hpp"

namespace tallowmere {

namespace {

// "<id>" or "<id>/", the id in any case, and nothing else.
bool sharePageNamesAShare(std::string_view rest) {
  // Only one slash is dropped: an id with two still has 37 characters and fails the length test.
  if (rest.ends_with('/')) rest.remove_suffix(1);
  return rest.size() == 36 && base::UUID::fromText(rest).has_value();
}

}  // namespace

std::optional<RulesHttpAnswer> serveSharePage(const RulesHttpRequest& request) {
  constexpr std::string_view prefix = "/s/";
  if (!request.path.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = std::string_view(request.path).substr(prefix.size());
  constexpr const char* html = "text/html; charset=utf-8";
  if (request.method != "GET" && request.method != "HEAD")
    return SharePage::fixedDocument(405, SharePage::notALink, html);
  if (rest == "page.js") return SharePage::fixedDocument(200, SharePage::script, "text/javascript; charset=utf-8");
  if (rest == "page.css") return SharePage::fixedDocument(200, SharePage::style, "text/css; charset=utf-8");
  // Only the id's form is checked here, so a well-formed id of no share still gets 200; the page's
  // script learns the share's state later.
  if (sharePageNamesAShare(rest)) return SharePage::fixedDocument(200, SharePage::page, html);
  return SharePage::fixedDocument(404, SharePage::notALink, html);
}

namespace SharePage {

RulesHttpAnswer fixedDocument(int status, std::string_view body, const char* contentType) {
  RulesHttpAnswer answer{status, base::Bytes(body.begin(), body.end()), std::nullopt};
  answer.contentType = contentType;
  answer.headers = {
      {"Content-Security-Policy", contentSecurityPolicy},
      // A share page's path names the share: no other site learns it from the page.
      {"Referrer-Policy", "no-referrer"},
      {"X-Content-Type-Options", "nosniff"},
      {"X-Frame-Options", "DENY"},
      {"Cross-Origin-Opener-Policy", "same-origin"},
      {"Cache-Control", "no-store"},
  };
  if (status == 405) answer.headers.emplace("Allow", "GET");
  return answer;
}

}  // namespace SharePage

}  // namespace tallowmere
