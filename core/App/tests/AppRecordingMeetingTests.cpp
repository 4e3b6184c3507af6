/*
 * Runs recordings through the app model and checks the meeting that belongs to one: it exists
 * while the recording runs, what is entered in it ends up in the record's details, and its window
 * opens and closes with it. The tests act on the fixture's model, with a fake engine supplying the
 * pictures, and read the outcome back from disk through DetailsStore. Work handed to the main
 * queue waits there until it is drained, which lets a test decide when a screenshot is delivered.
 */
#include <gtest/gtest.h>

#include <future>

#include "core/App/AppRecording.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingScreenshots.hpp"
#include "core/Meeting/MeetingWindow.hpp"
#include "core/Meeting/tests/MeetingModelProbe.hpp"

namespace appmodeltest {
namespace {

// The header of a PNG picture: enough for a screenshot to be kept.
base::Bytes smallPNG() {
  return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
          0,    0,   4,   0,   0,    0,    3,    8,    6, 0, 0, 0,  0,   0,   0,   0};
}

TEST_F(AppModelTest, ARecordingHasAMeetingModelWhoseChangesReachTheRecordAndTheWindowShowsByItself) {
  launch();
  acceptTerms();
  EXPECT_FALSE(model->recording().meeting());
  model->meetingWindow().show(MeetingWindowShowing::fromPanel);
  EXPECT_FALSE(model->meetingWindow().isShown()) << "no recording, no window";

  start();
  ASSERT_TRUE(model->recording().meeting());
  EXPECT_TRUE(model->meetingWindow().isShown());
  EXPECT_EQ(model->meetingWindow().lastShowing(), MeetingWindowShowing::byItself);
  // The folder is taken while the session exists, because finishing the recording ends the session
  // and the details are read from disk after that.
  const auto folder = model->recording().session()->folder();
  model->recording().meeting()->addAttendees("Ann, Bob", AttendeeMethod::pasted);
  model->recording().meeting()->setTitle("Planning");
  model->recording().pauseRecording();
  EXPECT_TRUE(probeOf(*model->recording().meeting()).isPaused());
  model->recording().resumeRecording();
  EXPECT_FALSE(probeOf(*model->recording().meeting()).isPaused());

  model->recording().finishRecording();
  EXPECT_FALSE(model->recording().meeting());
  EXPECT_FALSE(model->meetingWindow().isShown());
  const auto details = DetailsStore::read(folder);
  ASSERT_TRUE(details);
  EXPECT_EQ(details->title, "Planning");
  // The pasted text "Ann, Bob" is split at the comma into two people, and the second name loses
  // its leading space. The size is asserted first so that index 1 below is valid.
  ASSERT_EQ(details->presentAttendees().size(), 2u);
  EXPECT_EQ(details->presentAttendees()[1].name, "Bob");
}

TEST_F(AppModelTest, WithTheMeetingWindowSwitchedOffARecordingStartsWithoutItButThePanelStillOpensIt) {
  settingsStore->setBoolean(false, "meetingWindowShown");
  launch();
  acceptTerms();
  start();
  EXPECT_FALSE(model->meetingWindow().isShown());
  model->meetingWindow().show(MeetingWindowShowing::fromPanel);
  EXPECT_TRUE(model->meetingWindow().isShown());
  // A count of 1 means the panel's request was the only showing, so the start did not open the
  // window even briefly.
  EXPECT_EQ(model->meetingWindow().showings(), 1);
}

// The person takes a screenshot and finishes the recording before the picture is back: the
// finished record must not gain an image, and no screenshot may be counted.
TEST_F(AppModelTest, AScreenshotThatArrivesAfterTheRecordingEndedIsNeitherKeptNorCounted) {
  // Shared with the capture thread, which may still be returning from its wait when the test ends.
  auto captureStarted = std::make_shared<std::promise<void>>();
  auto started = captureStarted->get_future();
  std::promise<void> releaseCapture;
  std::shared_future<void> released = releaseCapture.get_future().share();
  // The fake capture stands between two signals: captureStarted tells the test that the request is
  // under way, and released holds the picture back until the recording has ended. A promise can be
  // set only once, so this fake serves a single screenshot.
  engine->screenshot = [captureStarted,
                        released](const ScreenshotRequest&) -> std::expected<base::Bytes, ScreenshotFailure> {
    captureStarted->set_value();
    released.wait();
    return smallPNG();
  };
  launch();
  acceptTerms();
  start();
  const auto folder = model->recording().session()->folder();
  model->recording().meeting()->screenshots().takeScreenshot({});
  // Waiting for the capture to begin rules out a pass in which the request never reached the
  // engine, and the limit turns a lost request into a failure instead of a hang.
  ASSERT_EQ(started.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  // A weak pointer watches the meeting without keeping it alive. A shared pointer held here would
  // itself prevent the expiry checked below.
  std::weak_ptr<MeetingModel> meeting = model->recording().meeting();
  model->recording().finishRecording();
  EXPECT_TRUE(meeting.expired()) << "the late picture finds no meeting to go into";
  releaseCapture.set_value();
  // The capture hands its picture to the main queue.
  for (int i = 0; i < 3000 && main.pendingCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Draining runs the late delivery on this thread. Without it, the checks below could pass merely
  // because the picture had not been handled yet.
  main.drain();
  EXPECT_EQ(model->state().screenshotsTaken, 0);
  const auto details = DetailsStore::read(folder);
  ASSERT_TRUE(details);
  EXPECT_TRUE(details->images.empty());
  EXPECT_FALSE(fs::exists(folder / "images"));
}

TEST_F(AppModelTest, AScreenshotDuringTheRecordingIsCounted) {
  engine->screenshot = [](const ScreenshotRequest&) -> std::expected<base::Bytes, ScreenshotFailure> {
    return smallPNG();
  };
  launch();
  acceptTerms();
  start();
  model->recording().meeting()->screenshots().takeScreenshot({});
  drainUntil([&] { return model->state().screenshotsTaken == 1; });
  EXPECT_EQ(model->recording().meeting()->screenshots().images().size(), 1u);
}

}  // namespace
}  // namespace appmodeltest
