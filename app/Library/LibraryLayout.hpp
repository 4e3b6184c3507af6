#pragma once

#include <cstdint>
#include <set>

#include "base/UUID.hpp"

namespace tallowmere::app {

// The layout of one library window that no model owns: the sidebar as a rail, and the record
// facts (the facts pane) giving way when the window is too narrow. Kept in memory only.
struct LibraryLayout {
  bool rail = false;
  // The window is too narrow for the facts beside the words: the facts pane is folded away.
  bool factsGaveWay = false;
  // While the facts gave way, the person asked to see them: they lie over the words.
  bool factsOverWords = false;
  // The records whose how-it-was-recorded section of the facts is open.
  std::set<base::UUID> recordingOpen;

  static constexpr int listPart = 281;
  static constexpr int middleMinimum = 420;
  static constexpr int factsMinimum = 250;
  static constexpr int factsMaximum = 270;
  // The list's width when it first opens beside a wide middle pane.
  static constexpr int listFirstWidth = 310;

  // The content width the panes need for the facts to stand beside the words.
  static int neededWidth(bool listCollapsed, int sidebarWidth) {
    return (listCollapsed ? 0 : listPart) + sidebarWidth + middleMinimum + factsMinimum;
  }
  // Applies the rule for a content width; answers whether `factsGaveWay` changed. A change
  // either way clears `factsOverWords`.
  bool applyFactsRule(int width, bool listCollapsed, int sidebarWidth) {
    const bool gaveWay = neededWidth(listCollapsed, sidebarWidth) >= width;
    if (gaveWay == factsGaveWay) return false;
    factsGaveWay = gaveWay;
    factsOverWords = false;
    return true;
  }
  bool operator==(const LibraryLayout&) const = default;
};

}  // namespace tallowmere::app
