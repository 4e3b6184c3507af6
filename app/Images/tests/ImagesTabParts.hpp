#pragma once

#include <QStackedWidget>

#include "app/Images/ImagesTab.hpp"
#include "app/Library/DropOutline.hpp"

namespace tallowmere::app {

// The parts of the images tab that tests read and the program never asks the tab for. The tab
// names this class its friend, so that its public face is what the program uses.
class ImagesTabParts {
 public:
  explicit ImagesTabParts(const ImagesTab& tab) : tab_(tab) {}
  // Whether the tab shows its empty page (the open record has no images).
  bool showsEmpty() const { return tab_.pages_->currentWidget() == tab_.empty_; }
  // The outline shown while images are dragged over the tab.
  const DropOutline& dropOutline() const { return *tab_.outline_; }

 private:
  const ImagesTab& tab_;
};

inline ImagesTabParts partsOf(const ImagesTab& tab) { return ImagesTabParts(tab); }

}  // namespace tallowmere::app
