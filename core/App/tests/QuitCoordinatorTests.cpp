/*
 * Sends quits from a person and from the system through a coordinator and compares the ordered
 * list of hook calls with the expected one. The hooks append to a shared list of steps, and the
 * terminate hook also reads the recording's details from disk at that moment, so both the order of
 * events and what was already written can be checked. A test launches the model first and then
 * makes the coordinator over it. Some tests quit again from inside the question or while a start
 * is still under way.
 */
#include "core/App/AppRecording.hpp"
#include "core/App/AppSenders.hpp"
#include "core/App/QuitCoordinator.hpp"

#include <fstream>
#include "core/App/tests/AppModelFixture.hpp"

#include "core/App/SetupModel.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Formats/DetailsStore.hpp"

namespace appmodeltest {
namespace {

using Origin = QuitCoordinator::Origin;
using Answer = QuitCoordinator::Answer;

// A coordinator over the fixture's model whose hooks note what happened, in order.
class QuitTest : public AppModelTest {
 protected:
  // Puts a new coordinator in place of the old one, with the answer its question will get. The
  // list of steps is not emptied here, so a test that loops clears it itself.
  void makeCoordinator(Answer answer = Answer::keep) {
    answer_ = answer;
    coordinator = std::make_unique<QuitCoordinator>(
        model,
        QuitCoordinator::Hooks{.askToQuit =
                                   [this] {
                                     steps.push_back("asked");
                                     // Runs while the question is open, so a test can call quit
                                     // again from inside the first quit.
                                     if (whileAsking) whileAsking();
                                     return answer_;
                                   },
                               .closePanel = [this] { steps.push_back("panel closed"); },
                               .terminate =
                                   [this] {
                                     // What a quit leaves behind must be on disk before the end.
                                     steps.push_back(model->isRecordingOrPaused() ? "ended while recording" : "ended");
                                     // Read inside the hook and not after the quit: a write that
                                     // came later would otherwise pass as well. Without a started
                                     // recording there is no folder and the flag stays false.
                                     if (folder)
                                       writtenAtEnd = DetailsStore::read(*folder).has_value() &&
                                                      DetailsStore::read(*folder)->endReason ==
                                                          RecordingDetails::EndReason::finished;
                                   }});
  }
  void startRecording() {
    launch();
    acceptTerms();
    start();
    ASSERT_TRUE(model->recording().session());
    // Copied while the session exists, because the terminate hook needs the path after the
    // recording has finished.
    folder = model->recording().session()->folder();
    record(1.0);
  }

  void TearDown() override {
    coordinator.reset();  // it holds the model
    AppModelTest::TearDown();
  }

  std::unique_ptr<QuitCoordinator> coordinator;
  std::vector<std::string> steps;
  std::function<void()> whileAsking;
  std::optional<fs::path> folder;
  bool writtenAtEnd = false;

 private:
  Answer answer_ = Answer::keep;
};

TEST_F(QuitTest, WithoutARecordingEveryQuitEndsAtOnceWithoutAQuestion) {
  for (auto origin : {Origin::person, Origin::system}) {
    launch();
    // Each pass needs a new coordinator, since one that has terminated does not end a second time.
    makeCoordinator();
    steps.clear();
    coordinator->quit(origin);
    EXPECT_EQ(steps, std::vector<std::string>{"ended"});
    EXPECT_TRUE(coordinator->hasTerminated());
    coordinator->quit(origin);
    EXPECT_EQ(steps.size(), 1u) << "the end comes once";
  }
}

TEST_F(QuitTest, APersonIsAskedAndOnlyFinishingEndsTheProgramAfterTheRecordingIsWritten) {
  struct Case {
    const char* name;
    Answer answer;
    std::vector<std::string> steps;
    bool stillRecording;
  };
  const Case cases[] = {
      {"keep recording", Answer::keep, {"panel closed", "asked"}, true},
      {"finish", Answer::finish, {"panel closed", "asked", "ended"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startRecording();
    makeCoordinator(c.answer);
    steps.clear();
    // Reset so that the result of an earlier pass cannot satisfy this one.
    writtenAtEnd = false;
    coordinator->quit(Origin::person);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(model->isRecordingOrPaused(), c.stillRecording);
    EXPECT_EQ(coordinator->hasTerminated(), !c.stillRecording);
    // After "keep" the recording is still running, so it is finished here to let the next pass
    // start its own.
    if (c.stillRecording) {
      model->recording().finishRecording();
    } else {
      EXPECT_TRUE(writtenAtEnd) << "details written with the end reason before the end";
    }
  }
}

TEST_F(QuitTest, TheSystemIsNotAskedTheRecordingIsFinishedAndWrittenFirst) {
  startRecording();
  model->recording().pauseRecording();
  // The answer is "keep" on purpose: if the system's quit did ask, "asked" would show up in the
  // steps. The recording is paused, which shows that a paused one is finished and written too.
  makeCoordinator(Answer::keep);
  coordinator->quit(Origin::system);
  EXPECT_EQ(steps, std::vector<std::string>{"ended"});
  EXPECT_TRUE(writtenAtEnd);
}

TEST_F(QuitTest, TheSystemEndingWhileThePersonIsAskedFinishesTheRecordingAndIgnoresTheLaterAnswer) {
  startRecording();
  makeCoordinator(Answer::keep);
  // Both quits run inside askToQuit. The person's adds no step, the system's adds "ended", and
  // only then does the hook return "keep", which must neither undo the end nor add another step.
  whileAsking = [this] {
    coordinator->quit(Origin::person);  // a second Quit while the question is open: the same question
    coordinator->quit(Origin::system);
  };
  coordinator->quit(Origin::person);
  EXPECT_EQ(steps, (std::vector<std::string>{"panel closed", "asked", "ended"}));
  EXPECT_TRUE(writtenAtEnd);
  EXPECT_FALSE(model->isRecordingOrPaused());
}

TEST_F(QuitTest, AQuitDuringAStartWaitsForTheStartAndAppliesToWhatItReached) {
  struct Case {
    const char* name;
    Origin origin;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"the person is asked once recording", Origin::person, {"panel closed", "asked", "ended"}},
      {"the system finishes what started", Origin::system, {"ended"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    launch();
    acceptTerms();
    makeCoordinator(Answer::finish);
    steps.clear();
    // The start's callback writes to this local by reference, so the pass must not finish before
    // the callback has run.
    bool settled = false;
    model->recording().startRecording([&] { settled = true; });
    // Without a start under way the quit below would meet an ordinary recording and the case would
    // prove nothing.
    ASSERT_TRUE(model->state().startInProgress);
    coordinator->quit(c.origin);
    EXPECT_TRUE(steps.empty()) << "nothing happens while the start is under way";
    EXPECT_TRUE(coordinator->isWaitingForStart());
    // Waits for both, so the checks do not depend on whether the start's callback or the end comes
    // first.
    drainUntil([&] { return settled && coordinator->hasTerminated(); });
    EXPECT_EQ(steps, c.steps);
    EXPECT_FALSE(model->isRecordingOrPaused());
  }
}

TEST_F(QuitTest, AQuitDuringAStartThatFailsEndsWithoutAQuestion) {
  launch();
  acceptTerms();
  makeCoordinator(Answer::keep);
  // A folder that cannot be written: the session's start fails.
  fs::remove_all(dataFolder() / "Recordings");
  { std::ofstream blocker(dataFolder() / "Recordings"); }
  bool settled = false;
  model->recording().startRecording([&] { settled = true; });
  // The case needs a start that fails after it began. One refused at once leaves nothing to wait
  // for, so the test is skipped.
  if (!model->state().startInProgress) GTEST_SKIP() << "the start was refused before it began";
  coordinator->quit(Origin::person);
  drainUntil([&] { return settled && coordinator->hasTerminated(); });
  // No "asked" although the answer would be "keep": the failed start left no recording to ask
  // about.
  EXPECT_EQ(steps, std::vector<std::string>{"ended"});
}

// The quit ends the usage-event sender (awaited) before the program ends; a consent change or a
// diagnostics file asked afterwards reaches nothing that is ending.
TEST_F(QuitTest, AQuitEndsTheBackgroundPartsFirstAndLaterCallbacksStartNothing) {
  launch();
  acceptTerms();
  makeCoordinator();
  coordinator->quit(Origin::system);
  EXPECT_EQ(steps, std::vector<std::string>{"ended"});
  EXPECT_EQ(sender->ended, 1);
  EXPECT_TRUE(model->lifecycle().isQuitting());

  // Taken after the quit, so the comparison below sees only what the later consent changes cause.
  const auto turnedOns = sender->turnedOns;
  const auto turnedOffs = sender->turnedOffs.size();
  // Off and then on, so that both directions of the consent change are tried after the quit.
  model->setUsageReporting(false);
  model->setUsageReporting(true);
  main.drain();
  EXPECT_EQ(sender->turnedOns, turnedOns);
  EXPECT_EQ(sender->turnedOffs.size(), turnedOffs);
  bool made = false;
  model->senders().makeDiagnosticsInBackground([&](const DiagnosticsFile&, const std::string&) { made = true; });
  main.drain();
  // Neither the progress flag nor the callback may show a diagnostics file being made, even after
  // the main queue has drained.
  EXPECT_FALSE(model->setup().makingDiagnostics);
  EXPECT_FALSE(made);
  // A second end (the shell's own) changes nothing.
  model->lifecycle().appWillTerminate();
  EXPECT_EQ(sender->ended, 1);
}

}  // namespace
}  // namespace appmodeltest
