#pragma once

#include <cstddef>

#include "core/Undo/UndoManager.hpp"

namespace tallowmere {

// What tests read of the undo manager that the program never asks for (menus ask only whether
// there is a step and its name); the manager names this class its friend.
class UndoManagerProbe {
 public:
  explicit UndoManagerProbe(const UndoManager& undo) : undo_(undo) {}
  // How many groups undo, and redo, would take back one by one.
  std::size_t undoCount() const { return undo_.undoStack_.size(); }
  std::size_t redoCount() const { return undo_.redoStack_.size(); }

 private:
  const UndoManager& undo_;
};

inline UndoManagerProbe probeOf(const UndoManager& undo) { return UndoManagerProbe(undo); }

}  // namespace tallowmere
