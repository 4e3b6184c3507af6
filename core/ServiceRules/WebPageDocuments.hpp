#pragma once

#include <string_view>

namespace tallowmere::WebPage {

// The page's fixed documents: nothing of a request is ever put into them.
extern const std::string_view page;          // "/web/from-linux"
extern const std::string_view notAHandover;  // any other path under "/web"
extern const std::string_view script;        // "/web/page.js"
extern const std::string_view style;         // "/web/page.css"

}  // namespace tallowmere::WebPage
