/*
 * Checks the English text and progress values that library rows show, calling LibraryWords and
 * RecordRowTexts directly without opening a window. Most tests run a table of inputs against exact
 * results, while the row test builds one LibraryRow and changes it between two calls. Together
 * they cover the edges: counts past the end, blank names, and states with nothing to say.
 */
#include <gtest/gtest.h>

#include "app/Library/LibraryWords.hpp"
#include "app/Library/RecordRowTexts.hpp"
#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app::testing {
namespace {

using RowState = LibraryRowState;
using Parts = TranscriptionProgress::Parts;

class LibraryWordsTest : public WidgetTest {};

TEST_F(LibraryWordsTest, EachStateHasItsWords) {
  struct Case {
    std::string state;
    RowState value;
    double missing;
    std::optional<std::string> words;
  };
  // The first number in Parts counts the parts already done, so the part shown is one more: 1 of 5
  // done reads "part 2 of 5". With 3 of 3 done that would give 4, so it is held at 3. A total of 0
  // drops the count from the text.
  const std::vector<Case> cases = {
      {"transcribing, part 2 of 5",
       {RowState::Transcribing{TranscriptionProgress{Parts{1, 5, 0.4}}}},
       0,
       "Transcribing part 2 of 5…"},
      {"transcribing, all parts done: never past the last",
       {RowState::Transcribing{TranscriptionProgress{Parts{3, 3, 0}}}},
       0,
       "Transcribing part 3 of 3…"},
      {"transcribing without parts",
       {RowState::Transcribing{TranscriptionProgress{Parts{0, 0, 0}}}},
       0,
       "Transcribing…"},
      {"voices to name", {RowState::VoicesToName{2}}, 0, "2 voices to name"},
      {"no voices left to name", {RowState::VoicesToName{0}}, 0, "All voices named"},
      {"failed", {RowState::Failed{TranscriptionFailureReason::keyRejected}}, 0, std::nullopt},
      {"waiting", {RowState::Waiting{}}, 0, "Waiting to transcribe"},
      {"allowance used: the words of waiting", {RowState::AllowanceUsed{}}, 0, "Waiting to transcribe"},
      {"missing", {RowState::Missing{}}, 0, "Missing"},
      {"nothing to say", {RowState::None{}}, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    const auto words = LibraryWords::state(english(), c.value, c.missing);
    // A case without words means one of two things. For None the function must return nothing; for
    // another state, here the failed one, it must return some text that isn't empty, whose exact
    // wording is left open.
    if (c.words)
      EXPECT_EQ(words, c.words);
    else if (c.value.is<RowState::None>())
      EXPECT_FALSE(words);
    else
      EXPECT_TRUE(words && !words->empty());
  }
}

TEST_F(LibraryWordsTest, AMaximumOfWholeHoursIsSaidInHours) {
  // Fractions of a second are dropped before the wording is chosen, so 7200.9 reads like 7200. One
  // whole second more, 7201, must change the text.
  EXPECT_EQ(LibraryWords::stoppedAt(english(), 7200), LibraryWords::stoppedAt(english(), 7200.9));
  EXPECT_NE(LibraryWords::stoppedAt(english(), 7200), LibraryWords::stoppedAt(english(), 7201));
  EXPECT_NE(LibraryWords::stoppedAt(english(), 0).find("Stopped at"), std::string::npos);
}

TEST_F(LibraryWordsTest, ASpeakerLabelSaysWhoSpoke) {
  struct Case {
    SpeakerLabel label;
    std::string words;
  };
  // The user's own name is trimmed and becomes "Me" when only whitespace is left, while a named
  // speaker's text is kept exactly, spaces included. Speaker numbers are grouped in thousands, so
  // 1234 becomes "1,234".
  const std::vector<Case> cases = {
      {{SpeakerLabel::User{"  Ada \n"}}, "Ada"},
      {{SpeakerLabel::User{" \t"}}, "Me"},
      {{SpeakerLabel::User{""}}, "Me"},
      {{SpeakerLabel::Named{"  Grace "}}, "  Grace "},
      {{SpeakerLabel::Unnamed{12}}, "Speaker 12"},
      {{SpeakerLabel::Unnamed{1234}}, "Speaker 1,234"},
      {{SpeakerLabel::NotParticipant{}}, "Not a Participant"},
  };
  for (const auto& c : cases) EXPECT_EQ(LibraryWords::label(english(), c.label), c.words);
}

TEST_F(LibraryWordsTest, TheProgressBarNeverLeavesItsTrack) {
  struct Case {
    std::optional<TranscriptionProgress> progress;
    double fraction;
  };
  // The fraction is the parts done plus the share of the current one, over the total: (1 + 0.5) /
  // 4 = 0.375. A total of 0 gives 0 instead of dividing. Results are held between 0 and 1: (4 +
  // 0.9) / 4 = 1.225 becomes 1, and -3 / 4 becomes 0.
  const std::vector<Case> cases = {
      {std::nullopt, 0},
      {TranscriptionProgress{Parts{1, 4, 0.5}}, 0.375},
      {TranscriptionProgress{Parts{1, 0, 0.5}}, 0},
      {TranscriptionProgress{Parts{4, 4, 0.9}}, 1},
      {TranscriptionProgress{Parts{-3, 4, 0}}, 0},
      {TranscriptionProgress{TranscriptionProgress::Fraction{0.25}}, 0.25},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(RecordRowTexts::transcriptionFraction(c.progress), c.fraction);
}

TEST_F(LibraryWordsTest, ARowSaysItsPeopleItsStateAndNeedsYouOnlyWhenItShould) {
  LibraryRow row;
  row.title = "";
  row.startedAt = *marlowgate::Timestamp::fromText("2025-03-07T09:30:00.000+01:00");
  row.length = 1500;
  row.people = {"Ada", "Grace"};
  row.state = RowState{RowState::VoicesToName{2}};
  auto texts = RecordRowTexts::of(row, false, english());
  EXPECT_EQ(texts.title, english().words(L10n::Key{"library.row.untitled"}));
  EXPECT_EQ(texts.peopleLine, "Ada, Grace, and 2 voices to name");
  EXPECT_NE(texts.meta.find("2 voices to name"), std::string::npos);
  EXPECT_TRUE(texts.needsYou);
  EXPECT_FALSE(texts.progress);

  // With no people and no voices to name, the people line is absent rather than an empty string.
  row.people.clear();
  row.state = RowState{RowState::Importing{}};
  texts = RecordRowTexts::of(row, true, english());
  EXPECT_FALSE(texts.peopleLine);
  EXPECT_FALSE(texts.needsYou);
  // Progress is optional: here it must be present and equal to 0, unlike the voices-to-name row
  // above, which has none.
  EXPECT_EQ(texts.progress, 0.0);
  EXPECT_NE(texts.spoken.find(texts.title), std::string::npos);
}

// A row's people make one sentence: a blank name never leaves a stray comma or "and", and the
// voices still to name are counted only while there are some.
TEST_F(LibraryWordsTest, ARowsPeopleLineIsAWholeSentence) {
  struct Case {
    std::vector<std::string> people;
    std::int64_t toName;
    std::optional<std::string> line;
  };
  // Blank names go before the list is joined, and the voices count as one more item. Three items
  // take commas and "and", two take only "and", and one stands alone: "Dana Whitfield" with a
  // blank second name and 0 voices gives just her name.
  const std::vector<Case> cases = {
      {{"Me", "Dana Whitfield"}, 1, "Me, Dana Whitfield, and 1 voice to name"},
      {{"", "Dana Whitfield"}, 1, "Dana Whitfield and 1 voice to name"},
      {{"Dana Whitfield", " "}, 0, "Dana Whitfield"},
      {{"Me", "Dana Whitfield"}, 0, "Me and Dana Whitfield"},
      {{""}, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    LibraryRow row;
    row.startedAt = *marlowgate::Timestamp::fromText("2025-03-07T09:30:00.000+01:00");
    row.people = c.people;
    row.state = RowState{RowState::VoicesToName{c.toName}};
    EXPECT_EQ(RecordRowTexts::of(row, false, english()).peopleLine, c.line)
        << c.people.size() << " people, " << c.toName << " to name";
  }
}

}  // namespace
}  // namespace tallowmere::app::testing
