/*
 * Checks how the library model informs the person and how it fills its undo manager: passing
 * messages with their timed clearing, the band about the store, and steps that undo, redo or get
 * dropped. No real time passes, because showing a message puts an entry in app->timers and the
 * test runs its action by hand. The undo tests act through the model's own manager and read the
 * step counts through a probe.
 */
#include <gtest/gtest.h>

#include "core/Library/tests/LibraryFixture.hpp"
#include "core/Undo/tests/UndoManagerProbe.hpp"

namespace tallowmere::library {
namespace {

const LibraryMessage writeFailed{LibraryMessage::WriteFailed{}};
const LibraryMessage deleteFailed{LibraryMessage::DeleteFailed{}};

TEST_F(LibraryTest, AMessageLingersEightSecondsFromItsOwnShowing) {
  auto& m = make();
  m.show(writeFailed);
  m.show(deleteFailed);
  // Showing the second message leaves the first one's timer in place, so both actions can still be
  // run, in the order of the showings.
  ASSERT_EQ(app->timers.size(), 2u);
  EXPECT_EQ(app->timers[0].delay, std::chrono::seconds(8));
  app->timers[0].action();
  EXPECT_EQ(*m.actionMessage, deleteFailed) << "the older message's time does not clear the newer one";
  app->timers[1].action();
  EXPECT_EQ(*m.actionMessage, std::nullopt);
}

TEST_F(LibraryTest, TheSameMessageAgainTellsNobodyButStartsItsTimeAfresh) {
  auto& m = make();
  m.show(writeFailed);
  // Reading the count also resets it, so the zero below speaks of the second showing alone.
  notices();
  m.show(writeFailed);
  EXPECT_EQ(notices(), 0);
  // Both showings carry an equal message, so comparing messages could not tell this old timer from
  // the current one. The clearing has to know which showing it belongs to.
  app->timers[0].action();
  EXPECT_EQ(*m.actionMessage, writeFailed);
  app->timers[1].action();
  EXPECT_EQ(*m.actionMessage, std::nullopt);
}

TEST_F(LibraryTest, AMessageTimeThatEndsAfterTheModelIsGoneDoesNothing) {
  make().show(writeFailed);
  // The action is copied out because it runs after the model is destroyed. It must neither own the
  // model nor reach into it without checking that it still exists.
  auto timer = app->timers.at(0).action;
  std::weak_ptr<LibraryModel> weak = model;
  model.reset();
  EXPECT_TRUE(weak.expired()) << "the pending clearing does not keep the model";
  timer();
}

TEST_F(LibraryTest, TheBandSaysWhetherTheStoreIsNewerOrWasRebuilt) {
  struct Case {
    std::string shows;
    AppModelStoreState state;
    bool notice;
    bool closed;
    std::optional<LibraryMessage> band;
  };
  // A newer version speaks whatever the other two flags say. Closing silences only the rebuilt
  // band.
  const std::vector<Case> cases = {
      {"a store of a newer version", AppModelStoreState::newerVersion, false, false,
       LibraryMessage{LibraryMessage::NewerVersion{}}},
      {"a newer version even after the rebuilt band was closed", AppModelStoreState::newerVersion, true, true,
       LibraryMessage{LibraryMessage::NewerVersion{}}},
      {"a rebuilt store", AppModelStoreState::ok, true, false, LibraryMessage{LibraryMessage::Rebuilt{}}},
      {"a rebuilt store whose band the person closed", AppModelStoreState::ok, true, true, std::nullopt},
      {"nothing to say", AppModelStoreState::ok, false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    auto& m = make();
    app->state = c.state;
    if (c.notice) app->snapshot.notice = RecordStoreSnapshot::Notice::rebuilt;
    if (c.closed) m.closeRebuiltMessage();
    EXPECT_EQ(m.libraryMessage(), c.band);
  }
}

TEST_F(LibraryTest, ClosingTheRebuiltBandClearsTheStoresNoticeWhenThereIsAStore) {
  for (bool store : {true, false}) {
    auto& m = make();
    app->hasStore = store;
    m.closeRebuiltMessage();
    EXPECT_TRUE(*m.rebuiltClosed);
    // The second round expects 0 after the first expected 1, which relies on make() starting from
    // a fresh count.
    EXPECT_EQ(app->noticeClears, store ? 1 : 0);
  }
}

TEST_F(LibraryTest, EachRegisteredStepIsAnUndoOfItsOwnAndItsInverseBecomesTheRedo) {
  auto& m = make();
  m.undoActionName = [](LibraryUndoAction action) { return std::string(base::toText(action)); };
  std::vector<std::string> done;
  // A rename whose undo registers the rename back, as every library edit does.
  std::function<void(LibraryModel&, std::string, std::string)> rename = [&](LibraryModel& model, std::string from,
                                                                            std::string to) {
    // rename("A", "B") notes "B". Its undo runs rename("B", "A"), which notes "A" and registers
    // the way forward again, and that one becomes the redo.
    done.push_back(to);
    model.registerUndo(model.undoActionName(LibraryUndoAction::renameRecord),
                       [&rename, from, to](LibraryModel& again) { rename(again, to, from); });
  };
  rename(m, "A", "B");
  m.registerUndo(m.undoActionName(LibraryUndoAction::moveTurn), [&](LibraryModel&) { done.push_back("turn back"); });
  EXPECT_EQ(probeOf(m.undoManager()).undoCount(), 2u) << "two registrations in one event are two steps";
  EXPECT_EQ(m.undoManager().undoActionName(), "moveTurn");

  // Steps come back last first: the turn's step runs and registers nothing, then the rename's step
  // runs and leaves one redo.
  m.undoManager().undo();
  m.undoManager().undo();
  EXPECT_EQ(done, (std::vector<std::string>{"B", "turn back", "A"}));
  EXPECT_EQ(probeOf(m.undoManager()).redoCount(), 1u) << "only the rename registered its inverse";
  EXPECT_EQ(m.undoManager().redoActionName(), "renameRecord");
  m.undoManager().redo();
  EXPECT_EQ(done.back(), "B");
  EXPECT_EQ(m.undoManager().undoActionName(), "renameRecord");
}

TEST_F(LibraryTest, DroppingTheMergeStepsLeavesTheModelsOwn) {
  auto& m = make();
  int undone = 0;
  m.registerUndo("", [&](LibraryModel&) { ++undone; });
  // This step is registered under the merge target instead of through the model, and that target
  // is the key by which removeAll finds it.
  m.undoManager().registerUndo(&m.mergeUndoTarget(), [&] { ++undone; });
  m.undoManager().removeAll(&m.mergeUndoTarget());
  EXPECT_EQ(m.undoManager().undoActionName(), "") << "names stay empty until the window names steps";
  m.undoManager().undo();
  EXPECT_EQ(undone, 1);
  EXPECT_FALSE(m.undoManager().canUndo());
}

}  // namespace
}  // namespace tallowmere::library
