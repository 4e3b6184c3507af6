#include "core/ServiceRules/WebPage.hpp"

#include <string>

#include "core/ServiceRules/SharePage.hpp"
#include "core/ServiceRules/WebPageDocuments.hpp"

namespace tallowmere {

std::optional<RulesHttpAnswer> serveWebPage(const RulesHttpRequest& request) {
  const std::string_view path = request.path;
  if (path != "/web" && !path.starts_with("/web/")) return std::nullopt;
  const std::string_view rest = path.substr(std::min(path.size(), std::string_view("/web/").size()));
  constexpr const char* html = "text/html; charset=utf-8";
  if (request.method != "GET" && request.method != "HEAD")
    return SharePage::fixedDocument(405, WebPage::notAHandover, html);
  if (rest == "page.js") return SharePage::fixedDocument(200, WebPage::script, "text/javascript; charset=utf-8");
  if (rest == "page.css") return SharePage::fixedDocument(200, WebPage::style, "text/css; charset=utf-8");
  if (rest == "from-linux" || rest == "from-linux/") return SharePage::fixedDocument(200, WebPage::page, html);
  return SharePage::fixedDocument(404, WebPage::notAHandover, html);
}

}  // namespace tallowmere
