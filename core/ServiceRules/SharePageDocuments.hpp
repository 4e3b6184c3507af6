#pragma once

#include <string_view>

namespace tallowmere::SharePage {

// The page's fixed documents: nothing of a request is ever put into them.
extern const std::string_view page;      // the share's page
extern const std::string_view notALink;  // any other path under "/s/"
extern const std::string_view script;    // "/s/page.js"
extern const std::string_view style;     // "/s/page.css"

}  // namespace tallowmere::SharePage
