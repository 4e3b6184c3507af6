/*
 * Derives the selected inspector tab from a history flag held here and a view held by the caller.
 * `choose` changes the flag itself but only returns the view to switch to, so the caller has to
 * apply that result before `current` agrees with the choice.
 */
#include "core/Library/InspectorTabs.hpp"

namespace tallowmere {

InspectorTab InspectorTabs::current(InspectorView view) const {
  if (history_) return InspectorTab::history;
  return view == InspectorView::images ? InspectorTab::images : InspectorTab::facts;
}

std::optional<InspectorView> InspectorTabs::choose(InspectorTab tab, InspectorView view) {
  switch (tab) {
    case InspectorTab::facts:
      history_ = false;
      // The speakers view is a way of showing the facts: it stays.
      if (view == InspectorView::images) return InspectorView::record;
      return std::nullopt;
    case InspectorTab::images:
      history_ = false;
      if (view != InspectorView::images) return InspectorView::images;
      return std::nullopt;
    case InspectorTab::history:
      // The view is left alone, so leaving history for the facts brings back a speakers view that
      // was showing before.
      history_ = true;
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<InspectorTab> InspectorTabs::at(int position) {
  if (position < 0 || position >= count) return std::nullopt;
  // The position is taken as the enumerator's value, so reordering the enum reorders the tabs.
  return static_cast<InspectorTab>(position);
}

bool InspectorTabs::showsScreenshotStatus(const LibraryScreenshot& state, InspectorTab tab, bool acceptsScreenshot) {
  if (state.is<LibraryScreenshot::Rest>()) return false;
  return !(state.is<LibraryScreenshot::DragOver>() && tab == InspectorTab::facts && acceptsScreenshot);
}

}  // namespace tallowmere
