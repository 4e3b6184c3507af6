/*
 * Pins the English sentences used while a meeting is recorded: who has been heard, how often, how
 * well they are sampled, and when the recording will end. Counts, sampling levels and outcomes go
 * in as plain values, and the tests show which of them decides the wording. Several functions take
 * neighbouring numbers of the same type, so the order of arguments matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Localization/Sentences/MeetingSentences.hpp"
#include "core/Localization/tests/ShippedStrings.hpp"

namespace tallowmere::L10n {
namespace {

const Strings& meetingEnglish() { return shippedEnglish(); }

// A single name is shown as well, with "has" in place of "have". From four on the names give way
// to their number, which keeps the line short; an empty list has a sentence of its own.
TEST(MeetingSentences, TwoOrThreeUnmarkedAttendeesAreNamedOtherwiseCounted) {
  using Names = std::vector<std::string>;
  struct Case {
    Names names;
    std::string expected;
  };
  const std::vector<Case> cases{
      {{}, "Nobody is waiting to be heard."},
      {{"Ann"}, "Ann has not been heard yet."},
      {{"Ann", "Bo"}, "Ann and Bo have not been heard yet."},
      {{"Ann", "Bo", "Cy"}, "Ann, Bo and Cy have not been heard yet."},
      {{"Ann", "Bo", "Cy", "Di"}, "4 attendees have not been heard yet."},
  };
  for (const auto& c : cases) EXPECT_EQ(unmarked(meetingEnglish(), c.names), c.expected);
}

// The count chooses "once", "twice" or a grouped number of times, and the level chooses the
// sampling words and the dots: none at 1, one at 2, two at 5. A count of 0 wins over the level in
// the indicator, so level 3 shows no dots there.
TEST(MeetingSentences, RowValuesAndIndicatorsFollowCountAndLevel) {
  struct Case {
    std::int64_t count;
    std::int64_t level;
    std::string row;
    std::string indicator;
  };
  const std::vector<Case> cases{
      {0, 3, "Heard 0 times, 2 minutes ago, well sampled", "not heard yet"},
      {1, 1, "Heard once, 2 minutes ago, sampled once", "heard once"},
      {2, 2, "Heard twice, 2 minutes ago, sampled twice", "heard twice ●"},
      {1200, 5, "Heard 1,200 times, 2 minutes ago, well sampled", "heard 1,200 times ●●"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rowValue(meetingEnglish(), c.count, c.level, "2 minutes ago"), c.row);
    // indicator takes the level first and rowValue the count first. Both are integers, so a swap
    // would compile.
    EXPECT_EQ(indicator(meetingEnglish(), c.level, c.count), c.indicator);
  }
}

// A reached level is told with the full count, and levels 3 and 5 read the same. The other two
// outcomes say "again" whatever the count is, here 4 and 9.
TEST(MeetingSentences, TheHeardLineSaysHowOftenAndWhatTheClickDidToTheSampling) {
  using namespace MarkSampling;
  struct Case {
    std::int64_t count;
    Outcome outcome;
    std::string expected;
  };
  const std::vector<Case> cases{
      {1, LevelReached{1}, "Ann heard once. A first sample is in."},
      {2, LevelReached{2}, "Ann heard twice. A second sample is in."},
      {3, LevelReached{3}, "Ann heard 3 times. Well sampled now."},
      {7, LevelReached{5}, "Ann heard 7 times. Well sampled now."},
      {4, WithinSpacing{}, "Ann heard again. Too close to the last mark to count."},
      {9, AlreadySampled{}, "Ann heard again."},
  };
  for (const auto& c : cases) EXPECT_EQ(heardLine(meetingEnglish(), "Ann", c.count, c.outcome), c.expected);
  // No phrase at all, not an empty one: this is why the line for this outcome ends after "again."
  EXPECT_EQ(linePhrase(meetingEnglish(), AlreadySampled{}), std::nullopt);
}

// An empty name means that none is known, and "You" takes its place in both the shown and the
// spoken form.
TEST(MeetingSentences, OwnNameFallsBackToYou) {
  EXPECT_EQ(you(meetingEnglish(), "Ann"), "Ann (you)");
  EXPECT_EQ(you(meetingEnglish(), ""), "You");
  EXPECT_EQ(youSpoken(meetingEnglish(), "Ann"), "Ann, that’s you");
  EXPECT_EQ(youSpoken(meetingEnglish(), ""), "You, that’s you");
}

TEST(MeetingSentences, CountsWrittenIntoTexts) {
  EXPECT_EQ(summary(meetingEnglish(), 1234, "screenshots"), "1,234 · screenshots");
  EXPECT_EQ(screenshotSpoken(meetingEnglish(), "3 minutes in", 12),
            "Screenshot taken at 3 minutes in. 12 kept so far.");
}

// The text is cut at the first {glyph}, and further ones are removed from what follows. Without
// one, the whole sentence is the part before and the part after is empty, so joining both parts
// still gives the sentence.
TEST(MeetingSentences, AGlyphSplitsItsSentence) {
  struct Case {
    std::string sentence;
    AroundGlyph expected;
  };
  const std::vector<Case> cases{
      {"Press {glyph} while they speak.", {"Press ", " while they speak."}},
      {"No glyph here.", {"No glyph here.", ""}},
      {"{glyph} at the start", {"", " at the start"}},
      {"Two {glyph} and {glyph} here", {"Two ", " and  here"}},
  };
  for (const auto& c : cases) EXPECT_EQ(aroundGlyph(c.sentence), c.expected) << c.sentence;
}

// The flag chooses between "heard" and "well sampled" only when nobody is left. With one person
// left it is true and changes nothing.
TEST(MeetingSentences, PanelDetailSaysWhoIsLeftOrThatEveryoneIsIn) {
  EXPECT_EQ(meetingDetailsDetail(meetingEnglish(), 4, 0, false), "4 attendees · everyone heard");
  EXPECT_EQ(meetingDetailsDetail(meetingEnglish(), 4, 0, true), "4 attendees · everyone well sampled");
  EXPECT_EQ(meetingDetailsDetail(meetingEnglish(), 1, 1, true), "1 attendee · 1 not heard yet");
}

// Both numbers are seconds: 7200 is worded as 2 hours, and the countdown chooses between "second"
// and "seconds".
TEST(MeetingSentences, TheLimitAnnouncementJoinsLengthAndCountdown) {
  EXPECT_EQ(limitAnnouncement(meetingEnglish(), 7200, 30),
            "The recording has reached 2 hours. It finishes in 30 seconds unless you keep recording.");
  EXPECT_EQ(limitAnnouncement(meetingEnglish(), 7200, 1),
            "The recording has reached 2 hours. It finishes in 1 second unless you keep recording.");
}

}  // namespace
}  // namespace tallowmere::L10n
