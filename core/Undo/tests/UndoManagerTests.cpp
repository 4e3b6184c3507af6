/*
 * Checks the undo manager by running short scripts against an editor whose actions register their
 * own inverse, then comparing the log of actions, the group counts and the names with a table. The
 * table holds the rules for groups, redo and targets; two separate tests cover the undoing and
 * redoing flags and the change notices. Counts are read through the probe, since the manager
 * itself tells only whether a stack holds anything.
 */
#include "core/Undo/UndoManager.hpp"
#include "core/Undo/tests/UndoManagerProbe.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tallowmere {
namespace {

// Only the addresses serve as targets; the values are never read. Two objects are needed so that
// the targets differ.
int firstTarget = 1;
int secondTarget = 2;

// An editor whose edits behave as the models' do: undoing an edit registers its inverse, so that
// redo can put it back, and every run of an action is written to `log`.
struct Editor {
  UndoManager undo;
  std::vector<std::string> log;
  std::vector<std::string> seenModes;

  void edit(const std::string& name, UndoManager::Target target = &firstTarget) {
    // The action keeps a pointer to this editor, so an Editor must stay where it was made while
    // its steps exist.
    undo.registerUndo(target, [this, name, target] { revert(name, target); });
  }
  // Registers itself again on each run, so a group can go back and forth between undo and redo any
  // number of times.
  void revert(const std::string& name, UndoManager::Target target) {
    // Actions run only from undo or redo, so not undoing means redoing.
    log.push_back((undo.isUndoing() ? "undo " : "redo ") + name);
    undo.registerUndo(target, [this, name, target] { revert(name, target); });
  }
  void named(const std::string& step, const std::string& name) {
    undo.beginGroup();
    edit(step);
    undo.setActionName(name);
    undo.endGroup();
  }
};

// One row: a script and the state expected after it. An empty name stands both for an empty stack
// and for a newest group that was never named.
struct Case {
  std::string shows;
  std::function<void(Editor&)> script;
  std::vector<std::string> log;
  std::size_t undoCount;
  std::size_t redoCount;
  std::string undoName;
  std::string redoName;
};

TEST(UndoManager, FollowsTheRulesOfGroupsRedoAndTargets) {
  const std::vector<Case> cases = {
      {"a step outside any group is a group of its own",
       [](Editor& e) {
         // Two groups result, and the undo takes back only b, which leaves a on the undo stack and
         // the inverse of b on the redo stack.
         e.edit("a");
         e.edit("b");
         e.undo.undo();
       },
       {"undo b"},
       1,
       1,
       "",
       ""},
      {"the steps of one group are undone together, newest first",
       [](Editor& e) {
         e.undo.beginGroup();
         e.edit("a");
         e.edit("b");
         e.undo.setActionName("Both");
         e.undo.endGroup();
         e.undo.undo();
       },
       {"undo b", "undo a"},
       0,
       1,
       "",
       "Both"},
      {"nested groups belong to the outermost one",
       [](Editor& e) {
         e.undo.beginGroup();
         e.edit("a");
         // The level goes to 2 here and back to 1 at the inner endGroup, so the group is still
         // open when it is named.
         e.undo.beginGroup();
         e.edit("b");
         e.undo.endGroup();
         e.undo.setActionName("Outer");
         e.undo.endGroup();
       },
       {},
       1,
       0,
       "Outer",
       ""},
      {"an inverse registered while undoing becomes the redo, under the same name",
       [](Editor& e) {
         e.named("a", "Rename");
         e.undo.undo();
       },
       {"undo a"},
       0,
       1,
       "",
       "Rename"},
      {"an undo step that names itself renames the redo",
       [](Editor& e) {
         e.undo.beginGroup();
         // The redo group starts out named "Take away", and this step renames it while undo is
         // still building it.
         e.undo.registerUndo(&firstTarget, [&e] {
           e.undo.registerUndo(&firstTarget, [] {});
           e.undo.setActionName("Put back");
         });
         e.undo.setActionName("Take away");
         e.undo.endGroup();
         e.undo.undo();
       },
       {},
       0,
       1,
       "",
       "Put back"},
      {"redo puts the group back on the undo stack and keeps the older redos",
       [](Editor& e) {
         e.named("a", "A");
         e.named("b", "B");
         // After the two undos the redo stack holds B below A. Redo takes A and leaves B, hence
         // one group on each side.
         e.undo.undo();
         e.undo.undo();
         e.undo.redo();
       },
       {"undo b", "undo a", "redo a"},
       1,
       1,
       "A",
       "B"},
      {"a new step outside undo and redo clears the redo stack",
       [](Editor& e) {
         e.named("a", "A");
         e.undo.undo();
         e.named("c", "C");
       },
       {"undo a"},
       1,
       0,
       "C",
       ""},
      {"undo and redo of an empty stack do nothing",
       [](Editor& e) {
         e.undo.undo();
         e.undo.redo();
       },
       {},
       0,
       0,
       "",
       ""},
      {"a group closed without steps leaves nothing",
       [](Editor& e) {
         e.undo.beginGroup();
         // The name goes to the open group and is dropped with it.
         e.undo.setActionName("Nothing");
         e.undo.endGroup();
       },
       {},
       0,
       0,
       "",
       ""},
      {"undo closes a group still open and undoes it",
       [](Editor& e) {
         e.undo.beginGroup();
         e.edit("a");
         // The level is back at 0 after this call, so the script makes no endGroup of its own.
         e.undo.undo();
       },
       {"undo a"},
       0,
       1,
       "",
       ""},
      {"removing a target drops its steps and the groups left empty",
       [](Editor& e) {
         e.named("a", "A");
         e.undo.beginGroup();
         e.edit("b", &secondTarget);
         e.edit("c");
         e.undo.setActionName("BC");
         e.undo.endGroup();
         // Group A loses its only step and goes. BC keeps step b and its name, so the undo runs b
         // alone.
         e.undo.removeAll(&firstTarget);
         e.undo.undo();
       },
       {"undo b"},
       0,
       1,
       "",
       "BC"},
      {"removing a target reaches the redo stack too",
       [](Editor& e) {
         e.named("a", "A");
         e.edit("b", &secondTarget);
         e.undo.undo();
         e.undo.undo();
         // Both groups are on the redo stack by now: the unnamed one with b goes, and A stays.
         e.undo.removeAll(&secondTarget);
       },
       {"undo b", "undo a"},
       0,
       1,
       "",
       "A"},
      {"a step of several targets goes with any one of them",
       [](Editor& e) {
         e.named("a", "A");
         e.undo.registerUndo(std::vector<UndoManager::Target>{&firstTarget, &secondTarget}, [] {});
         // With no group open, the name goes to the group just registered and leaves A as it is.
         e.undo.setActionName("Both");
         // The step also names firstTarget but goes all the same, so the undo reaches A.
         e.undo.removeAll(&secondTarget);
         e.undo.undo();
       },
       {"undo a"},
       0,
       1,
       "",
       "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    // A new editor for each row, so that no stacks or log carry over.
    Editor editor;
    c.script(editor);
    EXPECT_EQ(editor.log, c.log);
    EXPECT_EQ(probeOf(editor.undo).undoCount(), c.undoCount);
    EXPECT_EQ(probeOf(editor.undo).redoCount(), c.redoCount);
    EXPECT_EQ(editor.undo.undoActionName(), c.undoName);
    EXPECT_EQ(editor.undo.redoActionName(), c.redoName);
  }
}

TEST(UndoManager, SaysWhetherItIsUndoingOrRedoingOnlyWhileItDoes) {
  UndoManager undo;
  std::vector<std::pair<bool, bool>> seen;
  std::function<void()> step = [&] {
    seen.emplace_back(undo.isUndoing(), undo.isRedoing());
    // The function refers to itself and is copied at each registration, so the step that undo
    // registers is the one that redo then runs.
    undo.registerUndo(nullptr, step);
  };
  undo.registerUndo(nullptr, step);
  undo.undo();
  undo.redo();
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
  EXPECT_FALSE(undo.isUndoing());
  EXPECT_FALSE(undo.isRedoing());
}

TEST(UndoManager, TellsItsWatcherOfEveryChangeOfTheStacks) {
  UndoManager undo;
  int changes = 0;
  auto heardChanged = undo.changed.listen([&] { ++changes; });
  // With no group open, the step is its own group at once: one notice, and none for a closing.
  undo.registerUndo(nullptr, [] {});
  EXPECT_EQ(changes, 1);
  // The action registers no inverse, so the only notice comes from replay, and nothing is left to
  // redo.
  undo.undo();
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(undo.canUndo());
}

}  // namespace
}  // namespace tallowmere
