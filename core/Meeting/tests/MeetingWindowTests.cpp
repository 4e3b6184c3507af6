/*
 * Drives a meeting window through showing, closing by a person and the end of a recording, and
 * checks its shown state, its count of showings and the events left in the shared list. The window
 * asks the fixture's hook whether a meeting runs. Because events pile up across calls, a test
 * clears them before it looks at a later step.
 */
#include <gtest/gtest.h>

#include "core/Meeting/MeetingWindow.hpp"
#include "core/Meeting/tests/MeetingFixture.hpp"

namespace meetingtest {
namespace {

using Names = std::vector<std::string>;

class MeetingWindowTest : public MeetingTest {
 public:
  void SetUp() override {
    MeetingTest::SetUp();
    window = std::make_unique<MeetingWindow>(environment(), main);
    // Capturing `this` makes the hook read the current flag at each call, not a copy taken during
    // set-up.
    window->setMeetingRuns([this] { return meetingRuns; });
  }
  bool meetingRuns = true;
  std::unique_ptr<MeetingWindow> window;
};

TEST_F(MeetingWindowTest, ShowingCountsEveryShowingWhileARecordingRunsAndRecordsItUnlessTheWindowRefused) {
  struct Case {
    const char* name;
    bool meetingRuns;
    std::optional<bool> present;  // absent: no hook installed
    bool shown;
    bool recorded;
  };
  const std::vector<Case> cases = {
      {"no recording", false, true, false, false},
      {"no hook", true, std::nullopt, true, true},
      {"the window showed", true, true, true, true},
      {"the window refused", true, false, true, false},
  };
  for (const Case& c : cases) {
    // A new window per row starts the count of showings from zero again.
    window = std::make_unique<MeetingWindow>(environment(), main);
    window->setMeetingRuns([&] { return c.meetingRuns; });
    std::vector<MeetingWindowShowing> presented;
    if (c.present)
      window->setPresent([&, answer = *c.present](MeetingWindowShowing how) {
        presented.push_back(how);
        return answer;
      });
    window->show(MeetingWindowShowing::fromPanel);
    window->show(MeetingWindowShowing::byItself);
    EXPECT_EQ(window->isShown(), c.shown) << c.name;
    // A refusal still counts: with a present hook answering false, two calls give 2 showings and a
    // shown window, but no events.
    EXPECT_EQ(window->showings(), c.shown ? 2 : 0) << c.name;
    EXPECT_EQ(window->lastShowing(), c.shown ? std::optional(MeetingWindowShowing::byItself) : std::nullopt) << c.name;
    EXPECT_EQ(events.size(), c.recorded ? 2u : 0u) << c.name;
    if (c.recorded) {
      // The first event belongs to the first call, while `lastShowing` above reflects the second.
      EXPECT_EQ(events[0].properties.at("how"), marlowgate::JSONValue("from_panel")) << c.name;
    }
    events.clear();
  }
}

TEST_F(MeetingWindowTest, ClosingRecordsOnlyAShownWindowAndTheEndOfARecordingAlwaysHidesIt) {
  int hidden = 0;
  window->setOnHidden([&] { ++hidden; });
  window->closedByPerson();
  EXPECT_TRUE(events.empty());
  window->recordingEnded();
  EXPECT_EQ(hidden, 1) << "hidden even when not shown";

  window->show(MeetingWindowShowing::byItself);
  // Drops the event from showing, so that only the closing one can match below.
  events.clear();
  window->closedByPerson();
  EXPECT_FALSE(window->isShown());
  EXPECT_EQ(eventNames(), Names{"meeting_window_closed"});
  EXPECT_EQ(hidden, 1) << "the window is already closing";

  window->show(MeetingWindowShowing::fromPanel);
  window->recordingEnded();
  EXPECT_FALSE(window->isShown());
  EXPECT_EQ(hidden, 2);
  // Closing and ending leave the count alone, so both showings of this test remain.
  EXPECT_EQ(window->showings(), 2);
}

}  // namespace
}  // namespace meetingtest
