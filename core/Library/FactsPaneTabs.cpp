/*
 * Works out which tab shows from the view passed in and the one flag kept here. Choosing a tab
 * changes the flag at once but only returns a new view, which the caller has to store for the pane
 * to follow.
 */
#include "core/Library/FactsPaneTabs.hpp"

namespace tallowmere {

FactsPaneTab FactsPaneTabs::current(FactsPaneView view) const {
  if (history_) return FactsPaneTab::history;
  return view == FactsPaneView::images ? FactsPaneTab::images : FactsPaneTab::facts;
}

std::optional<FactsPaneView> FactsPaneTabs::choose(FactsPaneTab tab, FactsPaneView view) {
  switch (tab) {
    case FactsPaneTab::facts:
      history_ = false;
      // The speakers view is a way of showing the facts: it stays.
      if (view == FactsPaneView::images) return FactsPaneView::record;
      return std::nullopt;
    case FactsPaneTab::images:
      history_ = false;
      if (view != FactsPaneView::images) return FactsPaneView::images;
      return std::nullopt;
    case FactsPaneTab::history:
      history_ = true;
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<FactsPaneTab> FactsPaneTabs::at(int position) {
  // The range check has to come before the cast, which would turn 3 into a value that names no
  // tab.
  if (position < 0 || position >= count) return std::nullopt;
  return static_cast<FactsPaneTab>(position);
}

bool FactsPaneTabs::showsScreenshotStatus(const LibraryScreenshot& state, FactsPaneTab tab, bool acceptsScreenshot) {
  if (state.is<LibraryScreenshot::Rest>()) return false;
  // A drag is left out only when both other conditions hold; over the images tab it still shows.
  return !(state.is<LibraryScreenshot::DragOver>() && tab == FactsPaneTab::facts && acceptsScreenshot);
}

}  // namespace tallowmere
