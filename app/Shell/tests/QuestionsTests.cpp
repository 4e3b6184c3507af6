/*
 * Each test opens the real modal message box and answers it from inside the box's own event loop.
 * A case first queues its action with `answerNextQuestion`, then makes the blocking call that
 * asks, and compares what that call returns. The order matters: queued after the call, the action
 * could not run until the box had already closed.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "app/Shell/Questions.hpp"
#include "app/Shell/tests/QtApplication.hpp"

namespace {

using namespace tallowmere::app;
using namespace tallowmere::app::testing;
using Answer = tallowmere::QuitCoordinator::Answer;

// Echoes the key, so "alert.quit.keep" becomes "<alert.quit.keep>" and buttons can be found
// without depending on real wording.
std::string questionWords(std::string_view key) { return "<" + std::string(key) + ">"; }

// Answers the next question as soon as it is on screen: `act` gets the message box.
void answerNextQuestion(std::function<void(QMessageBox&)> act, std::string screenshot = {}) {
  // A zero timer fires only once an event loop runs, here the one the question starts.
  QTimer::singleShot(0, [act = std::move(act), screenshot] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      ADD_FAILURE() << "no question on screen";
      return;
    }
    EXPECT_EQ(box->textFormat(), Qt::PlainText) << "words and names show as they are";
    // Taken before `act`, which normally closes the box.
    if (!screenshot.empty()) writeScreenshot(*box, screenshot);
    act(*box);
  });
}

QAbstractButton* buttonTitled(QMessageBox& box, const char* title) {
  for (auto* button : box.buttons())
    if (button->text() == title) return button;
  return nullptr;
}

TEST(Questions, ReturnAndEscapeNeverDiscardARecordingOnlyTheDiscardButtonDoes) {
  qtApplication();
  struct Case {
    const char* name;
    std::function<void(QMessageBox&)> act;
    bool discards;
  };
  // Keys go to the box itself, not to a button, so these cases exercise its default and escape
  // buttons. Return and the keypad's Enter are separate key codes.
  const Case cases[] = {
      {"Return", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, false},
      {"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Enter); }, false},
      {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
      {"keep", [](QMessageBox& box) { buttonTitled(box, "<alert.discard.keep>")->click(); }, false},
      {"discard", [](QMessageBox& box) { buttonTitled(box, "<alert.discard.discard>")->click(); }, true},
  };
  for (const auto& c : cases) {
    answerNextQuestion(c.act, std::string(c.name) == "discard" ? "question-discard" : "");
    EXPECT_EQ(Questions::askToDiscard(questionWords, "12 minutes"), c.discards) << c.name;
  }
}

TEST(Questions, QuittingWhileRecordingFinishesOnReturnAndKeepsRecordingOnEscape) {
  qtApplication();
  struct Case {
    const char* name;
    std::function<void(QMessageBox&)> act;
    Answer answer;
  };
  const Case cases[] = {
      {"Return", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, Answer::finish},
      {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, Answer::keep},
      {"keep", [](QMessageBox& box) { buttonTitled(box, "<alert.quit.keep>")->click(); }, Answer::keep},
  };
  for (const auto& c : cases) {
    // Only the Return case passes a name, so one picture is written.
    answerNextQuestion(c.act, std::string(c.name) == "Return" ? "question-quit" : "");
    EXPECT_EQ(Questions::askToQuit(questionWords), c.answer) << c.name;
  }
}

}  // namespace
