/*
 * Drives FieldSelection::settle on a real line edit in an active window, and checks when the
 * wanted selection or caret is put back and what ends that hold. The steps that settle hands to
 * its schedule land in steps_, and runSteps runs them in order, so a test can act as the toolkit
 * or the person between two steps. Only window activation and focus are waited for in real time,
 * as they come through the event loop.
 */
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <deque>

#include "app/UI/FieldSelection.hpp"
#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app {
namespace {

using FieldSelection::Wanted;

// Steps are queued here and run one at a time by the test, so nothing depends on a clock.
class FieldSelectionTest : public testing::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    field_ = new QLineEdit("Weekly planning", window_.get());
    other_ = new QLineEdit(window_.get());
    layout->addWidget(field_);
    layout->addWidget(other_);
    window_->show();
    window_->activateWindow();
    // The order matters: a field reports focus only once its window is the active one, so
    // activation is awaited before focus is asked for.
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == window_.get(); }));
    field_->setFocus();
    ASSERT_TRUE(waitFor([&] { return field_->hasFocus(); }));
  }
  void TearDown() override {
    // Deletes field_ and other_ too, as the window is their parent; steps still queued are dropped
    // with the fixture and never run on the dead field.
    window_.reset();
    WidgetTest::TearDown();
  }

  FieldSelection::Schedule schedule() {
    // The delay is ignored, so steps run in the order they were scheduled, whatever wait was asked
    // for.
    return [this](int, std::function<void()> step) { steps_.push_back(std::move(step)); };
  }
  // Runs the waiting steps until none is left or `most` have run; answers how many ran.
  int runSteps(int most = 1000) {
    int ran = 0;
    while (!steps_.empty() && ran < most) {
      // The step is taken off the queue before it runs, because it may schedule the next one onto
      // the same queue. A step added this way is run by this same loop, up to the limit.
      auto step = std::move(steps_.front());
      steps_.pop_front();
      step();
      ++ran;
    }
    return ran;
  }
  void press(int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    // Delivered before the call returns, so the next queued step already finds the key handled.
    QApplication::sendEvent(field_, &event);
  }

  std::unique_ptr<QWidget> window_;
  QLineEdit* field_ = nullptr;
  QLineEdit* other_ = nullptr;
  std::deque<std::function<void()>> steps_;
};

TEST_F(FieldSelectionTest, TheWantedSelectionIsPlacedAndKeptAgainstResets) {
  FieldSelection::settle(field_, Wanted::all, FieldSelection::tries, schedule());
  runSteps(1);
  EXPECT_EQ(field_->selectedText(), "Weekly planning");
  field_->deselect();  // as the toolkit does after the click that focused the field
  runSteps(1);
  EXPECT_EQ(field_->selectedText(), "Weekly planning");
  field_->setSelection(0, 6);  // a partial selection is left alone
  runSteps(1);
  EXPECT_EQ(field_->selectedText(), "Weekly");
  EXPECT_LE(runSteps(), FieldSelection::ticks) << "the hold ends after its ticks";
}

TEST_F(FieldSelectionTest, CaretAtTheEndIsRestoredUntilThePersonActs) {
  FieldSelection::settle(field_, Wanted::caretAtEnd, FieldSelection::tries, schedule());
  runSteps(1);
  EXPECT_FALSE(field_->hasSelectedText());
  // "Weekly planning" has 15 characters, so 15 is the position after the last one.
  EXPECT_EQ(field_->cursorPosition(), 15);
  field_->setCursorPosition(0);
  runSteps(1);
  EXPECT_EQ(field_->cursorPosition(), 15);

  press(Qt::Key_Home, Qt::NoModifier);  // the person moves the caret: that ends the hold
  runSteps();
  // A hold still running would have put the caret back at 15 during those steps.
  EXPECT_EQ(field_->cursorPosition(), 0);
}

TEST_F(FieldSelectionTest, CopyingKeepsTheHoldAnyOtherKeyEndsIt) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    bool holdGoesOn;
  };
  // Only plain Ctrl+C lets the hold go on: another modifier added or used instead ends it, and so
  // does a modifier key pressed alone.
  const std::vector<Case> cases{
      {Qt::Key_C, Qt::ControlModifier, true},
      {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, false},
      {Qt::Key_C, Qt::AltModifier, false},
      {Qt::Key_Shift, Qt::ShiftModifier, false},
  };
  for (const auto& c : cases) {
    steps_.clear();
    FieldSelection::settle(field_, Wanted::all, FieldSelection::tries, schedule());
    runSteps(1);
    press(c.key, c.modifiers);
    // Drops the selection by hand; whether the next step brings it back tells if the hold outlived
    // the key.
    field_->deselect();
    runSteps(1);
    EXPECT_EQ(field_->hasSelectedText(), c.holdGoesOn) << c.key << " " << int(c.modifiers);
    // Lets this case's hold run out, so that it cannot restore the selection during the next case.
    runSteps();
  }
}

TEST_F(FieldSelectionTest, ChangedTextOrLostFocusEndTheHold) {
  FieldSelection::settle(field_, Wanted::all, FieldSelection::tries, schedule());
  runSteps(1);
  field_->setText("Weekly planning, moved");
  field_->deselect();
  runSteps();
  EXPECT_FALSE(field_->hasSelectedText());

  // The second half starts a new hold on the first text, so that lost focus is the only thing that
  // can end it.
  field_->setText("Weekly planning");
  FieldSelection::settle(field_, Wanted::all, FieldSelection::tries, schedule());
  runSteps(1);
  other_->setFocus();
  ASSERT_TRUE(waitFor([&] { return other_->hasFocus(); }));
  field_->deselect();
  runSteps();
  EXPECT_FALSE(field_->hasSelectedText());
}

TEST_F(FieldSelectionTest, AFieldThatNeverHasFocusIsLeftAsItWasAfterAllTries) {
  other_->setFocus();
  ASSERT_TRUE(waitFor([&] { return other_->hasFocus(); }));
  FieldSelection::settle(field_, Wanted::all, FieldSelection::tries, schedule());
  // One attempt per try and one more, each in two steps (the wait, then the attempt).
  EXPECT_EQ(runSteps(), 2 * FieldSelection::tries + 1);
  EXPECT_FALSE(field_->hasSelectedText());
}

}  // namespace
}  // namespace tallowmere::app
