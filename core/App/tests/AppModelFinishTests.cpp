#include <gtest/gtest.h>

#include "core/App/tests/AppModelFixture.hpp"
#include "core/Meeting/MeetingModel.hpp"

namespace appmodeltest {
namespace {

// The running meeting's title as the panel shows it, trimmed; a blank one is none.
TEST_F(AppModelTest, TheMeetingTitleIsTheRunningMeetingsTitleTrimmed) {
  launch();
  acceptTerms();
  EXPECT_EQ(model->meetingTitle(), std::nullopt) << "no meeting";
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
    model->meeting()->setTitle(c.title);
    EXPECT_EQ(model->meetingTitle(), c.shown);
  }
  model->finishRecording();
  EXPECT_EQ(model->meetingTitle(), std::nullopt);
}

// Finishing a meeting with a title ends it; an untitled one pauses until it has a name, and
// resuming takes the question back.
TEST_F(AppModelTest, BeginningToFinishAnUntitledMeetingAsksForItsNameFirst) {
  launch();
  acceptTerms();
  EXPECT_FALSE(model->beginFinish()) << "nothing runs";

  start();
  record(1.0);
  model->meeting()->setTitle(" \n");
  EXPECT_TRUE(model->beginFinish());
  EXPECT_EQ(model->state().recording, RecordingActivity::paused(1));
  ASSERT_TRUE(model->meeting());
  EXPECT_TRUE(model->meeting()->asksForName());

  model->resumeRecording();
  EXPECT_FALSE(model->meeting()->asksForName()) << "resuming drops the question";
  EXPECT_EQ(model->state().recording.kind, RecordingActivity::Kind::recording);

  model->meeting()->setTitle("Planning");
  EXPECT_FALSE(model->beginFinish());
  EXPECT_EQ(model->state().recording.kind, RecordingActivity::Kind::none);
  EXPECT_FALSE(model->meeting());
  EXPECT_EQ(transcriptions->kicks, 1) << "the finished recording goes to the queue";
}

}  // namespace
}  // namespace appmodeltest
