// The panes of the window, kept in the settings as the person leaves them.
#include <algorithm>
#include <cmath>

#include "core/Environment/AppEnvironment.hpp"
#include "core/Events/LibraryEvents.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Settings/Settings.hpp"

namespace tallowmere {

void LibraryModel::setVideoPaneProportion(std::optional<double> proportion, bool record) {
  // Values outside the range are pulled to its ends, so 1.3 is kept as 1.0. No value clears the
  // stored height.
  if (proportion) proportion = std::clamp(*proportion, 0.0, 1.0);
  if (!proportion && !videoPaneProportion->has_value()) return;
  if (videoPaneProportion.set(proportion)) settings().setVideoPaneHeight(proportion);
  // Sent in whole percent, so 0.376 becomes 38. It does not depend on the value having changed, so
  // a caller must ask for it once per resize.
  if (record && proportion)
    app_->environment().record(LibraryUsageEvents::videoPaneResized(std::llround(*proportion * 100)));
}

void LibraryModel::setFactsPaneShown(bool shown) {
  if (factsPaneShown.set(shown)) settings().setFactsPaneShown(shown);
}

void LibraryModel::setFactsPaneView(FactsPaneView view) {
  if (factsPaneView.set(view)) settings().setFactsPaneView(view);
}

void LibraryModel::setVideoPaneHidden(bool hidden) {
  if (!videoPaneHidden.set(hidden)) return;
  settings().setVideoPaneHidden(hidden);
  // The event tells whether the pane is shown, the opposite of what the setting stores.
  app_->environment().record(events::videoPaneToggled(!hidden));
}

}  // namespace tallowmere
