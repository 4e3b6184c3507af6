#pragma once

#include <optional>

#include "base/UUID.hpp"
#include "core/Library/Media/LibraryScreenshot.hpp"
#include "core/Settings/LibraryViewChoices.hpp"

namespace tallowmere {

// The three tabs over the facts pane of the records screen, in strip order.
enum class FactsPaneTab { facts, images, history };

// Which facts pane tab shows. The facts-or-images choice is the library's stored `factsPaneView`;
// whether the history tab is chosen belongs to one facts pane only, so a new window never
// opens on it. Main thread, like the model it follows.
class FactsPaneTabs {
 public:
  static constexpr int count = 3;

  bool history() const { return history_; }
  // `speakers` and `record` both show as the facts tab.
  FactsPaneTab current(FactsPaneView view) const;
  // The view the library is to take for that tab, when it changes; history leaves it alone.
  std::optional<FactsPaneView> choose(FactsPaneTab tab, FactsPaneView view);
  // The library's view changed, whatever changed it: history gives way.
  void viewChanged() { history_ = false; }
  // A voice was chosen somewhere in the window; choosing none leaves the tab as it is.
  void voiceSelected(const std::optional<base::UUID>& voice) {
    if (voice) history_ = false;
  }

  // The tab at a position of the strip; none outside it.
  static std::optional<FactsPaneTab> at(int position);
  static int position(FactsPaneTab tab) { return static_cast<int>(tab); }
  // Whether the screenshot status line stands over the tab's content. A drag over the facts tab of
  // a record that takes screenshots is shown by the drop target inside the facts instead.
  static bool showsScreenshotStatus(const LibraryScreenshot& state, FactsPaneTab tab, bool acceptsScreenshot);

 private:
  bool history_ = false;
};

}  // namespace tallowmere
