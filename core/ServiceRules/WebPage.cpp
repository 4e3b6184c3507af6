#include "core/ServiceRules/WebPage.hpp"

#include <string>

#include "core/ServiceRules/SharePage.hpp"
#include "core/ServiceRules/WebPageDocuments.hpp"

namespace tallowmere {

namespace {

DoubleHttpAnswer webPageAnswer(int status, std::string_view body, const char* contentType) {
  DoubleHttpAnswer answer{status, base::Bytes(body.begin(), body.end()), std::nullopt};
  answer.contentType = contentType;
  answer.headers = {
      {"Content-Security-Policy", SharePage::contentSecurityPolicy},
      {"Referrer-Policy", "no-referrer"},
      {"X-Content-Type-Options", "nosniff"},
      {"X-Frame-Options", "DENY"},
      {"Cross-Origin-Opener-Policy", "same-origin"},
      {"Cache-Control", "no-store"},
  };
  if (status == 405) answer.headers.emplace("Allow", "GET");
  return answer;
}

}  // namespace

std::optional<DoubleHttpAnswer> serveWebPage(const DoubleHttpRequest& request) {
  const std::string_view path = request.path;
  if (path != "/web" && !path.starts_with("/web/")) return std::nullopt;
  const std::string_view rest = path.substr(std::min(path.size(), std::string_view("/web/").size()));
  constexpr const char* html = "text/html; charset=utf-8";
  if (request.method != "GET" && request.method != "HEAD") return webPageAnswer(405, WebPage::notAHandover, html);
  if (rest == "page.js") return webPageAnswer(200, WebPage::script, "text/javascript; charset=utf-8");
  if (rest == "page.css") return webPageAnswer(200, WebPage::style, "text/css; charset=utf-8");
  if (rest == "from-linux" || rest == "from-linux/") return webPageAnswer(200, WebPage::page, html);
  return webPageAnswer(404, WebPage::notAHandover, html);
}

}  // namespace tallowmere
