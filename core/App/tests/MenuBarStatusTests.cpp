/*
 * Checks from tables how a recording's activity, a count of voices and a transcription flag become
 * one status, how statuses and activities compare, and how icons turn into text and back. A loop
 * runs the rows of each table through the same expectation and prints the row's name on failure.
 */
#include <gtest/gtest.h>

#include "core/App/MenuBarStatus.hpp"

namespace {

using namespace tallowmere;

struct StatusCase {
  const char* name;
  RecordingActivity recording;
  // Counts below one mean no names are wanted: the row with -1 expects idle, just like 0.
  int voicesToName;
  bool isTranscribing;
  MenuBarStatus expected;
};

// The rows fix the precedence: recording, paused, names, transcribing, idle. Only a recording
// carries text. 3725 seconds is 1 * 3600 + 2 * 60 + 5, hence "1:02:05", while 5 seconds gives
// "0:05" with no hour part.
TEST(MenuBarStatus, FirstApplicableRuleChoosesTheIcon) {
  const StatusCase cases[] = {
      {"recording hides everything", RecordingActivity::recording(5), 2, true, {StatusIcon::recording, "0:05"}},
      {"recording over an hour", RecordingActivity::recording(3725), 0, false, {StatusIcon::recording, "1:02:05"}},
      {"paused hides names and transcription",
       RecordingActivity::paused(42),
       3,
       true,
       {StatusIcon::paused, std::nullopt}},
      {"names hide transcription", RecordingActivity::none(), 1, true, {StatusIcon::needsNames, std::nullopt}},
      {"transcribing", RecordingActivity::none(), 0, true, {StatusIcon::transcribing, std::nullopt}},
      {"negative count is no names", RecordingActivity::none(), -1, false, {StatusIcon::idle, std::nullopt}},
      {"idle", RecordingActivity::none(), 0, false, {StatusIcon::idle, std::nullopt}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MenuBarStatus::of(c.recording, c.voicesToName, c.isTranscribing), c.expected) << c.name;
  }
}

TEST(MenuBarStatus, StatusesDifferByIconOrByText) {
  EXPECT_NE((MenuBarStatus{StatusIcon::recording, "0:05"}), (MenuBarStatus{StatusIcon::recording, "0:06"}));
  EXPECT_NE((MenuBarStatus{StatusIcon::recording, "0:05"}), (MenuBarStatus{StatusIcon::recording, std::nullopt}));
  EXPECT_NE((MenuBarStatus{StatusIcon::paused, std::nullopt}), (MenuBarStatus{StatusIcon::idle, std::nullopt}));
}

TEST(StatusIcon, RawTextsAreExactAndInOrder) {
  const auto all = base::allCases<StatusIcon>();
  const std::vector<std::string> texts{"recording", "paused", "needsNames", "transcribing", "idle"};
  // Stops the test on a mismatch, because the loop indexes texts by the size of all.
  ASSERT_EQ(all.size(), texts.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(base::toText(all[i]), texts[i]);
    EXPECT_EQ(base::fromText<StatusIcon>(texts[i]), all[i]);
  }
  // Reading is exact: another case, a trailing space or an empty text gives no icon.
  for (const char* other : {"NeedsNames", "", "idle ", "needsnames"})
    EXPECT_EQ(base::fromText<StatusIcon>(other), std::nullopt) << other;
}

struct ActivityCase {
  const char* name;
  RecordingActivity a, b;
  bool equal;
};

// Elapsed seconds count between two recordings, but are ignored when nothing is being recorded:
// none with 7 stray seconds still equals none.
TEST(RecordingActivity, EqualWhenSameCaseAndSameElapsed) {
  const ActivityCase cases[] = {
      {"same recording", RecordingActivity::recording(3), RecordingActivity::recording(3), true},
      {"other elapsed", RecordingActivity::recording(3), RecordingActivity::recording(4), false},
      {"recording vs paused", RecordingActivity::recording(3), RecordingActivity::paused(3), false},
      {"paused vs none", RecordingActivity::paused(0), RecordingActivity::none(), false},
      {"none ignores stray seconds", RecordingActivity::none(), RecordingActivity{RecordingActivity::Kind::none, 7},
       true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.name;
}

}  // namespace
