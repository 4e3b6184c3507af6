#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/Listeners.hpp"

namespace tallowmere {

// The undo and redo stacks of one window's edits. Main thread only.
//
// Steps are collected into groups; a group is undone or redone as a whole, its steps in reverse
// order, and is named for the Undo and Redo menu items. Groups exist only where they are opened:
// a step registered while no group is open forms a group of its own. The rules that the models
// rely on:
// - a step registered while undoing goes to the redo stack (it is the undo of the undo), and one
//   registered while redoing goes back to the undo stack;
// - a step registered outside undo and redo clears the redo stack;
// - every step has a target, and `removeAll(target)` drops that target's steps from both stacks
//   (groups left empty go with them), leaving the steps of other targets alone. A step may name
//   several targets (the edit and each record it would restore or rewrite): it goes with any of them.
// There is no limit on the number of groups.
class UndoManager {
  // What tests read of it (core/Undo/tests/UndoManagerProbe.hpp).
  friend class UndoManagerProbe;

 public:
  using Target = const void*;
  using Action = std::function<void()>;

  UndoManager() = default;
  UndoManager(const UndoManager&) = delete;
  UndoManager& operator=(const UndoManager&) = delete;

  // Groups nest; the steps of nested groups belong to the outermost one. Closing a group that
  // holds no step leaves nothing on the stacks.
  void beginGroup();
  void endGroup();
  int groupingLevel() const { return level_; }

  void registerUndo(Target target, Action action);
  void registerUndo(std::vector<Target> targets, Action action);
  // Names the group being collected: the open group, or the one undo or redo is building. Outside
  // both it names the group last registered.
  void setActionName(std::string name);

  // Undoes the newest group. A group still open is closed first.
  void undo();
  void redo();
  bool canUndo() const { return !undoStack_.empty(); }
  bool canRedo() const { return !redoStack_.empty(); }
  bool isUndoing() const { return mode_ == Mode::undoing; }
  bool isRedoing() const { return mode_ == Mode::redoing; }
  // The name of the group that `undo` (or `redo`) would take back; "" when there is none.
  std::string undoActionName() const;
  std::string redoActionName() const;

  void removeAll(Target target);
  void removeAllActions();

  // Told after every change of the stacks or their names, so that menus can follow.
  base::Listeners<> changed;

 private:
  enum class Mode { normal, undoing, redoing };
  struct Step {
    std::vector<Target> targets;
    Action action;
    bool names(Target target) const;
  };
  struct Group {
    std::string name;
    std::vector<Step> steps;
  };

  void replay(std::vector<Group>& from, std::vector<Group>& to, Mode mode);
  // The group that a registration now adds to.
  Group& collecting();
  void closeGroup();
  void announce() const;

  std::vector<Group> undoStack_;
  std::vector<Group> redoStack_;
  int level_ = 0;
  // The group being filled while a group is open, or while undo or redo runs.
  Group open_;
  bool hasOpen_ = false;
  Mode mode_ = Mode::normal;
};

}  // namespace tallowmere
