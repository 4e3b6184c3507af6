/*
 * Checks the prompt that appears when a recording reaches its maximum: it takes the keyboard,
 * extends the recording by a chosen length, or lets it end when nobody answers. The tests go
 * through reachMaximum, which launches the model, puts the window over it and records past the
 * maximum. They then press, click or record on, drain main so that queued work has run, and
 * compare the model with what the window shows. The window is built on the model, so it is
 * destroyed first.
 */
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "app/Limit/LimitView.hpp"
#include "app/Limit/LimitWindow.hpp"
#include "app/Limit/tests/LimitViewParts.hpp"
#include "app/Panel/tests/PanelFixture.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Capture/RecordingSession.hpp"

namespace appmodeltest {
namespace {

using tallowmere::app::LimitWindow;

class LimitWindowTest : public WindowOverModelTest {
 protected:
  // A recording whose countdown runs, with the prompt following it.
  void reachMaximum() {
    launch();
    acceptTerms();
    window = std::make_unique<LimitWindow>(model, english(), tallowmere::Appearance{});
    // Set before the recording starts, so that the sentence spoken as the prompt appears is
    // counted too.
    window->announce = [this](const std::string& words) { announced.push_back(words); };
    startAndWait();
    // The maximum is lowered on the running session, so recording 1.2 against a maximum of 1 is
    // enough to start the countdown.
    model->recording().session()->setMaximum(1);
    record(1.2);
    main.drain();
    ASSERT_TRUE(model->recording().limitPrompt());
  }
  // A key as the person types it: to whatever has the keyboard.
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* keyboard = QApplication::focusWidget();
    ASSERT_TRUE(keyboard);
    send(*keyboard, key, modifiers);
  }
  // A key that reaches the window whether or not it has the keyboard.
  void send(QWidget& receiver, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&receiver, &event);
    // sendEvent delivers the key before it returns; draining then runs the work it queued, so
    // callers can check at once.
    main.drain();
  }
  // Every extension of the running recording so far, in seconds.
  double extended() const {
    double total = 0;
    for (const auto& extension : model->recording().session()->currentDetails().extensions)
      total += extension.seconds.value;
    return total;
  }
  void TearDown() override {
    window.reset();
    WindowOverModelTest::TearDown();
  }

  std::unique_ptr<LimitWindow> window;
  std::vector<std::string> announced;
};

TEST_F(LimitWindowTest, ComesUpWithTheCountdownAndGoesWhenItIsGone) {
  reachMaximum();
  EXPECT_TRUE(window->isVisible());
  // Activation comes from the window system some time after the window is shown, so this waits
  // instead of checking once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); })) << "it takes the keyboard as it comes up";
  EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr, window.get());
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  const auto countdown = window->findChild<QLabel*>("limit.countdown")->text().toStdString();
  EXPECT_NE(countdown.find(std::to_string(model->recording().limitPrompt()->secondsLeft)), std::string::npos)
      << countdown;
  ASSERT_EQ(announced.size(), 1u) << "one appearance sentence";
  writeScreenshot(window->grab().toImage(), "limit-prompt");

  window->findChild<QPushButton*>("limit.finishNow")->click();
  main.drain();
  EXPECT_FALSE(model->isRecordingOrPaused());
  EXPECT_FALSE(window->isVisible());
}

TEST_F(LimitWindowTest, ReturnEscapeAndKeypadEnterEachKeepRecordingForHalfAnHour) {
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
  };
  for (const auto& c : std::vector<Case>{{"Return", Qt::Key_Return, Qt::NoModifier},
                                         {"Escape", Qt::Key_Escape, Qt::NoModifier},
                                         {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier}}) {
    reachMaximum();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }));
    // The sum is taken before the key, so the check measures one extension: half an hour is 1800
    // seconds.
    const double before = extended();
    press(c.key, c.modifiers);
    EXPECT_EQ(model->recording().limitPrompt(), std::nullopt) << c.name;
    EXPECT_EQ(extended(), before + 1800) << c.name;
    EXPECT_FALSE(window->isVisible()) << c.name << ": extending hides the prompt";
    // The hidden prompt has let the keyboard go; a key that reached it still would extend nothing.
    send(*window, c.key, c.modifiers);
    EXPECT_EQ(extended(), before + 1800) << c.name << ": a key after the countdown extends nothing";
    // The window goes before the model it was built on, and the announcements are emptied, so the
    // next key starts from a fresh launch.
    model->recording().finishRecording();
    window.reset();
    model.reset();
    main.drain();
    announced.clear();
  }
}

TEST_F(LimitWindowTest, NoAnswerFinishesTheRecordingAtTheEndOfTheCountdown) {
  // Set before reachMaximum launches the model; recording 2.0 more then outlasts a countdown of
  // one second.
  countdownSeconds = 1;
  reachMaximum();
  record(2.0);
  main.drain();
  EXPECT_FALSE(model->isRecordingOrPaused());
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(model->state().stoppedAtMaximumHours.has_value());
}

TEST_F(LimitWindowTest, TheLengthsMenuFollowsTheMaximumSettingWithoutRepeatingALength) {
  // A new setting reaches the running recording and would take the countdown back; a fixed
  // maximum keeps it running while the setting changes under the prompt.
  maximumOverride = 1;
  reachMaximum();
  auto* menu = partsOf(*window->view()).lengthsMenu();
  struct Case {
    std::int64_t hours;
    std::vector<double> seconds;
  };
  // Hours become seconds: 4 gives 14400 and 8 gives 28800 as a third length, while 1 gives 3600,
  // which is already offered, so two lengths remain. The order 4, 1, 8 also shows the third length
  // leaving and coming back.
  for (const auto& c : std::vector<Case>{{4, {900, 3600, 14400}}, {1, {900, 3600}}, {8, {900, 3600, 28800}}}) {
    model->setup().setMaximumRecordingHours(c.hours);
    main.drain();
    std::vector<double> offered;
    for (auto* action : menu->actions()) offered.push_back(action->data().toDouble());
    EXPECT_EQ(offered, c.seconds) << c.hours << " hours";
  }
  const double before = extended();
  // The loop ended at 8 hours, so the last action stands for 8 * 3600 = 28800 seconds.
  menu->actions().back()->trigger();
  main.drain();
  EXPECT_EQ(extended(), before + 28800) << "the last choice keeps recording for the maximum again";
}

}  // namespace
}  // namespace appmodeltest
