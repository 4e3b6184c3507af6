/*
 * Drives a toolbar button through showActivity, whose two arguments settle its words, clock,
 * spoken name, whether it is enabled and which of its two callbacks a click runs. A second test
 * measures the width of its face and draws both faces side by side for a screenshot.
 */
#include <QApplication>

#include "app/Record/RecordToolbarButton.hpp"
#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app::testing {
namespace {

class RecordToolbarButtonTest : public WidgetTest {};

TEST_F(RecordToolbarButtonTest, StartsWhenNothingIsRecordedAndFinishesTheRecordingUnderWay) {
  struct Case {
    const char* name;
    RecordingActivity activity;
    // Counts only while nothing is recorded: the recording case passes false and stays enabled,
    // and the paused case passes true and still finishes.
    bool canStart;
    const char* words;
    const char* clock;
    bool enabled;
    const char* spoken;
    const char* pressed;
  };
  // The clock drops fractions instead of rounding: 3725.9 seconds are 1 hour, 2 minutes and 5.9
  // seconds, shown as 01:02:05.
  const Case cases[] = {
      {"nothing recorded", RecordingActivity::none(), true, "Start Recording", "", true, "Start Recording", "start"},
      {"no way to record", RecordingActivity::none(), false, "Start Recording", "", false, "Start Recording", ""},
      {"recording", RecordingActivity::recording(3725.9), false, "Finish Recording", "01:02:05", true,
       "Finish recording, 01:02:05 recorded", "finish"},
      {"paused", RecordingActivity::paused(65), true, "Finish Recording", "00:01:05", true,
       "Finish recording, 00:01:05 recorded", "finish"},
  };
  RecordToolbarButton button(english(), Appearance{});
  std::string pressed;
  button.startRecording = [&] { pressed += "start"; };
  button.finishRecording = [&] { pressed += "finish"; };
  button.resize(button.sizeHint());
  button.show();
  for (const auto& c : cases) {
    button.showActivity(c.activity, c.canStart);
    EXPECT_EQ(button.words().toStdString(), c.words) << c.name;
    EXPECT_EQ(button.clock().toStdString(), c.clock) << c.name;
    EXPECT_EQ(button.isEnabled(), c.enabled) << c.name;
    EXPECT_EQ(button.accessibleName().toStdString(), c.spoken) << c.name;
    // Leaves only what this click adds. Qt ignores click() on a disabled button, so the case with
    // no way to record expects an empty string.
    pressed.clear();
    button.click();
    EXPECT_EQ(pressed, c.pressed) << c.name;
  }
}

TEST_F(RecordToolbarButtonTest, TheFaceGrowsWithTheClockAndKeepsItsWidthWhileItRuns) {
  RecordToolbarButton button(english(), Appearance{});
  button.showActivity(RecordingActivity::none(), true);
  const int idle = button.sizeHint().width();
  button.showActivity(RecordingActivity::recording(1), true);
  const int running = button.sizeHint().width();
  EXPECT_GT(running, idle) << "the clock stands beside the words";
  // 00:00:01 and 00:59:59 have equally many digits but different ones, so equal widths mean the
  // toolbar does not shift each second.
  button.showActivity(RecordingActivity::recording(3599), true);
  EXPECT_EQ(button.sizeHint().width(), running) << "the digits changing move nothing";

  QWidget strip;
  strip.setAutoFillBackground(true);
  // The strip is the parent and deletes both buttons; having no layout, it needs their places set
  // by hand below.
  auto* start = new RecordToolbarButton(english(), Appearance{}, &strip);
  auto* finish = new RecordToolbarButton(english(), Appearance{}, &strip);
  start->showActivity(RecordingActivity::none(), true);
  finish->showActivity(RecordingActivity::recording(3725.9), true);
  start->setGeometry(QRect(QPoint(8, 6), start->sizeHint()));
  finish->setGeometry(QRect(QPoint(start->geometry().right() + 16, 6), finish->sizeHint()));
  strip.resize(finish->geometry().right() + 8, finish->geometry().bottom() + 6);
  writeScreenshot(strip.grab().toImage(), "record-toolbar-button");
}

}  // namespace
}  // namespace tallowmere::app::testing
