/*
 * Pins the wording of the library's sentences: headings, counts, gaps, microphone spans, naming
 * progress and mark times. Durations, dates and names are passed in as finished texts, while
 * counts are passed as numbers so that the sentence can choose the plural form and group the
 * digits. Most checks use the shipped English strings; Polish is added where a language needs more
 * plural forms.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Localization/Sentences/LibrarySentences.hpp"
#include "core/Localization/tests/ShippedStrings.hpp"

namespace tallowmere::L10n {
namespace {

const Strings& libraryEnglish() { return shippedEnglish(); }

// 1 takes the singular and 1234 is written 1,234. English changes the whole word from "person" to
// "people", and Polish has different forms for 3 and 5, so no sentence can be made by adding an
// ending.
TEST(LibrarySentences, CountsInsideSentencesChooseTheirOwnForms) {
  EXPECT_EQ(dayHeading(libraryEnglish(), "Monday, March 2", 1, "40 minutes"),
            "Monday, March 2 · 1 record · 40 minutes");
  EXPECT_EQ(dayHeading(libraryEnglish(), "Monday, March 2", 1234, "2 hours"),
            "Monday, March 2 · 1,234 records · 2 hours");
  EXPECT_EQ(lanesLabel(libraryEnglish(), 1, "3 min"), "1 person, 3 min");
  EXPECT_EQ(lanesLabel(libraryEnglish(), 4, "3 min"), "4 people, 3 min");
  EXPECT_EQ(stats(libraryEnglish(), 1, "2 min"), "1 turn, 2 min");
  EXPECT_EQ(announceRenamed(libraryEnglish(), 12, "Ann"), "12 turns renamed to Ann");
  EXPECT_EQ(dayHeading(shippedPolish(), "poniedziałek", 5, "2 godz."), "poniedziałek · 5 nagrań · 2 godz.");
  EXPECT_EQ(dayHeading(shippedPolish(), "poniedziałek", 3, "2 godz."), "poniedziałek · 3 nagrania · 2 godz.");
}

// Braces and apostrophes have a meaning in a message pattern. Names and turns containing them must
// go in as arguments, never as part of the pattern, or "{count}" would be taken for a placeholder.
TEST(LibrarySentences, OutsideTextsAreShownAsTheyAre) {
  EXPECT_EQ(libraryTurnSpoken(libraryEnglish(), "1:05", "Ann {x}", "It's 100% {count}"),
            "1:05, Ann {x}: It's 100% {count}");
  EXPECT_EQ(joinSpoken(libraryEnglish(), "4:00", "Plan 'B'", "March 2"),
            "At 4:00, joined from “Plan 'B'”, recorded March 2");
}

// A file source and an absent source share the general words, as neither points to a single input
// that failed.
TEST(LibrarySentences, GapLinesFollowTheSourceThatWasMissing) {
  struct Case {
    std::optional<RecordingSource> source;
    std::string expected;
  };
  const std::vector<Case> cases{
      {RecordingSource::microphone, "Microphone missing for 5 s"},
      {RecordingSource::system, "Computer audio missing for 5 s"},
      {RecordingSource::file, "Nothing recorded for 5 s"},
      {std::nullopt, "Nothing recorded for 5 s"},
  };
  for (const auto& c : cases) EXPECT_EQ(libraryGap(libraryEnglish(), "5 s", c.source), c.expected);
}

// 1920 becomes "1,920" because the sizes go in as numbers and not as digits already turned into
// text.
TEST(LibrarySentences, NumbersWrittenIntoTextsUseTheLocalesGrouping) {
  EXPECT_EQ(screenSize(libraryEnglish(), 1920, 1080, 30), "1,920 × 1,080 at 30 frames a second");
}

// Each span brings its own "from … to …" and the separator stands only between spans, so one span
// has no comma and two have one.
TEST(LibrarySentences, MicrophoneSpansAreJoinedByTheirSeparator) {
  EXPECT_EQ(factsPaneMicrophoneReturned(libraryEnglish(), {{"0:10", "0:20"}}), "It came back from 0:10 to 0:20.");
  EXPECT_EQ(factsPaneMicrophoneReturned(libraryEnglish(), {{"0:10", "0:20"}, {"1:00", "1:30"}}),
            "It came back from 0:10 to 0:20, from 1:00 to 1:30.");
  EXPECT_EQ(factsPaneMicrophoneReturned(libraryEnglish(), {}), "It came back .");
}

// A zero count is left out along with the dot between the parts, so two zeros give an empty text.
// voicesToName differs: it answers zero with "All voices named".
TEST(LibrarySentences, NamingCountsShowOnlyWhatIsLeft) {
  struct Case {
    std::int64_t toName;
    std::int64_t toKeep;
    std::string expected;
  };
  const std::vector<Case> cases{
      {0, 0, ""},
      {0, 2, "2 names to keep"},
      {1, 0, "1 voice to name"},
      {3, 1, "3 voices to name · 1 name to keep"},
  };
  for (const auto& c : cases) EXPECT_EQ(namingCounts(libraryEnglish(), c.toName, c.toKeep), c.expected);
  EXPECT_EQ(voicesToName(libraryEnglish(), 0), "All voices named");
  EXPECT_EQ(voicesToName(libraryEnglish(), 1), "1 voice to name");
  EXPECT_EQ(voicesToName(libraryEnglish(), 2), "2 voices to name");
}

// The two sentences treat long lists differently. The proposal names one or two times and from
// three on gives only their number, while the unlanded line lists every time, with commas and an
// "or" before the last.
TEST(LibrarySentences, MarkTimesAreNamedUpToTwoThenCounted) {
  struct Case {
    std::vector<std::string> times;
    std::string proposal;
    std::string unlanded;
  };
  const std::vector<Case> cases{
      {{}, "Marked as Ann 0 times", "Marks at  landed on no voice."},
      {{"1:00"}, "Marked at 1:00 as Ann", "Marks at 1:00 landed on no voice."},
      {{"1:00", "2:00"}, "Marked at 1:00 and 2:00 as Ann", "Marks at 1:00 or 2:00 landed on no voice."},
      {{"1:00", "2:00", "3:00"}, "Marked as Ann 3 times", "Marks at 1:00, 2:00 or 3:00 landed on no voice."},
      {{"A", "B", "C", "D"}, "Marked as Ann 4 times", "Marks at A, B, C or D landed on no voice."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(proposalMark(libraryEnglish(), "Ann", c.times), c.proposal);
    EXPECT_EQ(unlanded(libraryEnglish(), c.times), c.unlanded);
  }
}

}  // namespace
}  // namespace tallowmere::L10n
