#pragma once

#include <functional>
#include <set>
#include <vector>

#include "app/Library/LibraryActions.hpp"
#include "core/Library/LibraryRow.hpp"
#include "core/Localization/Key.hpp"

namespace tallowmere::app {

// The context menu of a row of the records list, made afresh each time it opens. A right click
// on a row of a multi-selection offers merge and delete for the selection; any other row offers
// the acts on its own record that its state allows. An act the program cannot carry out yet is
// shown, disabled.
struct RecordRowMenu {
  struct Item {
    L10n::Key words;
    std::function<void()> act;  // none for a divider, or a disabled item
    bool divider = false;
    bool enabled() const { return static_cast<bool>(act); }
  };

  // What the menu asks of the library model: show one record alone, then play or pause it, or
  // transcribe it. An act not given leaves its item disabled.
  struct ModelActs {
    std::function<void(const base::UUID&)> select;
    std::function<void()> togglePlayback;
    std::function<void()> transcribe;
  };

  static std::vector<Item> items(const LibraryRow& row, const std::set<base::UUID>& selected,
                                 const LibraryActions& actions, const ModelActs& model = {});
};

}  // namespace tallowmere::app
