#include <gtest/gtest.h>

#include "core/App/AppRecording.hpp"
#include "core/App/SetupModel.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Meeting/MeetingModel.hpp"

namespace appmodeltest {
namespace {

// The running meeting's title as the panel shows it, trimmed; a blank one is none.
TEST_F(AppModelTest, TheMeetingTitleIsTheRunningMeetingsTitleTrimmed) {
  launch();
  acceptTerms();
  EXPECT_EQ(model->recording().meetingTitle(), std::nullopt) << "no meeting";
  start();
  struct Case {
    const char* title;
    std::optional<std::string> shown;
  };
  const Case cases[] = {
      {"Planning", "Planning"},
      {"  Budget review \n", "Budget review"},
      {" \n\t ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    model->recording().meeting()->setTitle(c.title);
    EXPECT_EQ(model->recording().meetingTitle(), c.shown);
  }
  model->recording().finishRecording();
  EXPECT_EQ(model->recording().meetingTitle(), std::nullopt);
}

// Finishing a meeting with a title ends it; an untitled one pauses until it has a name, and
// resuming takes the question back.
TEST_F(AppModelTest, BeginningToFinishAnUntitledMeetingAsksForItsNameFirst) {
  launch();
  acceptTerms();
  EXPECT_FALSE(model->recording().beginFinish()) << "nothing runs";

  start();
  record(1.0);
  model->recording().meeting()->setTitle(" \n");
  EXPECT_TRUE(model->recording().beginFinish());
  EXPECT_EQ(model->state().recording, RecordingActivity::paused(1));
  ASSERT_TRUE(model->recording().meeting());
  EXPECT_TRUE(model->recording().meeting()->asksForName());

  model->recording().resumeRecording();
  EXPECT_FALSE(model->recording().meeting()->asksForName()) << "resuming drops the question";
  EXPECT_EQ(model->state().recording.kind, RecordingActivity::Kind::recording);

  model->recording().meeting()->setTitle("Planning");
  EXPECT_FALSE(model->recording().beginFinish());
  EXPECT_EQ(model->state().recording.kind, RecordingActivity::Kind::none);
  EXPECT_FALSE(model->recording().meeting());
  EXPECT_EQ(transcriptions->kicks, 1) << "the finished recording goes to the queue";
}

// A change of the maximum-length setting reaches the running recording: a countdown that the old
// maximum started goes when the new one lies ahead, unless a fixed maximum overrides the setting.
TEST_F(AppModelTest, AChangedMaximumReachesTheRunningRecording) {
  struct Case {
    const char* name;
    std::optional<double> overrideSeconds;
    bool promptStays;
  };
  for (const auto& c : {Case{"from the setting", std::nullopt, false}, Case{"overridden", 1.0, true}}) {
    SCOPED_TRACE(c.name);
    maximumOverride = c.overrideSeconds;
    launch();
    acceptTerms();
    model->setup().setMaximumRecordingHours(2);  // nothing runs: nothing to reach
    start();
    ASSERT_NE(model->recording().session(), nullptr);
    record(1.0);
    model->recording().session()->setMaximum(1);
    record(0.2);
    ASSERT_TRUE(model->recording().limitPrompt()) << "the countdown runs";

    model->setup().setMaximumRecordingHours(3);
    EXPECT_EQ(model->recording().limitPrompt().has_value(), c.promptStays);
    EXPECT_EQ(model->recording().session()->currentDetails().maximumReachedAt.has_value(), c.promptStays);
    record(0.5);
    EXPECT_EQ(model->recording().limitPrompt().has_value(), c.promptStays) << "the next beats agree";
    model->recording().finishRecording();
    model.reset();
    main.drain();
  }
}

}  // namespace
}  // namespace appmodeltest
