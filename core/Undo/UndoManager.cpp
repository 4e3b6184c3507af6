/*
 * Collects undo steps into groups and moves the groups between two stacks. A registration goes to
 * the group being filled, or to a new one on the undo stack when there is none; closing the
 * outermost level pushes the group if it has steps. Undo and redo share one replay, which runs a
 * group's steps backwards and gathers what they register into the inverse group for the opposite
 * stack.
 */
#include "core/Undo/UndoManager.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tallowmere {

// Only the outermost call starts a group. While undo or redo runs, replay already has one open, so
// just the level is counted.
void UndoManager::beginGroup() {
  if (level_ == 0 && mode_ == Mode::normal) {
    open_ = Group{};
    hasOpen_ = true;
  }
  ++level_;
}

void UndoManager::endGroup() {
  if (level_ == 0) {
    std::fputs("UndoManager: endGroup without an open group\n", stderr);
    std::abort();
  }
  --level_;
  if (level_ == 0 && mode_ == Mode::normal) closeGroup();
}

void UndoManager::closeGroup() {
  hasOpen_ = false;
  if (open_.steps.empty()) return;
  undoStack_.push_back(std::exchange(open_, Group{}));
  announce();
}

// The reference points to open_ or into the undo stack, so it must be used before that stack
// changes.
UndoManager::Group& UndoManager::collecting() {
  if (hasOpen_) return open_;
  // Outside any group and outside undo and redo: a group of its own, on the undo stack at once.
  undoStack_.push_back(Group{});
  return undoStack_.back();
}

void UndoManager::registerUndo(Target target, Action action) {
  registerUndo(std::vector<Target>{target}, std::move(action));
}

void UndoManager::registerUndo(std::vector<Target> targets, Action action) {
  // Only new work makes the redos stale. Clearing during a redo would lose the older redos still
  // on the stack.
  if (mode_ == Mode::normal) redoStack_.clear();
  collecting().steps.push_back(Step{std::move(targets), std::move(action)});
  announce();
}

bool UndoManager::Step::names(Target target) const { return std::ranges::find(targets, target) != targets.end(); }

void UndoManager::setActionName(std::string name) {
  if (hasOpen_) {
    open_.name = std::move(name);
  } else if (!undoStack_.empty()) {
    undoStack_.back().name = std::move(name);
  } else {
    return;
  }
  announce();
}

// Called from within an action this does nothing: the loop is skipped, and replay returns because
// the mode is not normal.
void UndoManager::undo() {
  while (level_ > 0 && mode_ == Mode::normal) endGroup();
  replay(undoStack_, redoStack_, Mode::undoing);
}

void UndoManager::redo() {
  while (level_ > 0 && mode_ == Mode::normal) endGroup();
  replay(redoStack_, undoStack_, Mode::redoing);
}

void UndoManager::replay(std::vector<Group>& from, std::vector<Group>& to, Mode mode) {
  if (from.empty() || mode_ != Mode::normal) return;
  // Moved off the stack first, so an action that registers steps or calls removeAll cannot destroy
  // the step being run.
  Group taken = std::move(from.back());
  from.pop_back();
  mode_ = mode;
  // Whatever the steps register is the inverse of this group and keeps its name unless a step
  // renames it.
  open_ = Group{taken.name, {}};
  hasOpen_ = true;
  for (auto step = taken.steps.rbegin(); step != taken.steps.rend(); ++step) step->action();
  hasOpen_ = false;
  mode_ = Mode::normal;
  // If no step registered an inverse, the group is now gone from both stacks.
  if (!open_.steps.empty()) to.push_back(std::exchange(open_, Group{}));
  announce();
}

std::string UndoManager::undoActionName() const { return undoStack_.empty() ? "" : undoStack_.back().name; }

std::string UndoManager::redoActionName() const { return redoStack_.empty() ? "" : redoStack_.back().name; }

void UndoManager::removeAll(Target target) {
  auto dropTarget = [target](std::vector<Group>& stack) {
    for (auto& group : stack) std::erase_if(group.steps, [target](const Step& step) { return step.names(target); });
    std::erase_if(stack, [](const Group& group) { return group.steps.empty(); });
  };
  dropTarget(undoStack_);
  dropTarget(redoStack_);
  // The open group stays open even when emptied; closeGroup drops it if it is still empty then.
  std::erase_if(open_.steps, [target](const Step& step) { return step.names(target); });
  announce();
}

void UndoManager::removeAllActions() {
  undoStack_.clear();
  redoStack_.clear();
  open_.steps.clear();
  announce();
}

void UndoManager::announce() const { changed.notify(); }

}  // namespace tallowmere
