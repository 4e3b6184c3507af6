#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/Library/LibraryActions.hpp"
#include "core/Environment/ServiceInUse.hpp"

namespace tallowmere {
class AppModel;
}  // namespace tallowmere

namespace tallowmere::app {

// Where View on the Web opens: on a service of the person's own, that service's own web page
// (`WebAddress::ofOwnService`); else the web application of the build (`WebAddress::configured`),
// if it names one. Fixed for the run, as the service in use is.
std::optional<std::string> webBaseOf(const ServiceInUse& inUse, std::optional<std::string_view> builtWebAddress);

// The library window's web actions through the model's account: whether it opens, whether a
// record is there to open, the opening itself, and why not where the program has no service. The
// model outlives the window.
LibraryActions::Web webActionsOf(AppModel& model);

}  // namespace tallowmere::app
