/*
 * Checks the functions that work out what the meeting window shows: heights, highlight moves,
 * initials, summaries, confirmation texts and the step that finishing takes. They turn plain
 * values, rows or a model into a number, a text or an enum value, so no window is needed. The
 * expected texts are the shipped English ones, so a change of wording there has to be followed
 * here. Tests that need attendees or a model use the fixture, the others stand alone.
 */
#include <gtest/gtest.h>

#include "core/Localization/tests/ShippedStrings.hpp"
#include "core/Meeting/Initials.hpp"
#include "core/Meeting/MeetingWindowFacts.hpp"
#include "core/Meeting/tests/MeetingFixture.hpp"

namespace meetingtest {
namespace {

namespace Facts = MeetingWindowFacts;
using L10n::shippedEnglish;

TEST(MeetingWindowHeights, OnlyTheListGivesWayAndNeverBelowItsFloorUnlessItsContentIs) {
  struct Case {
    const char* name;
    bool open;
    // Here above and below are the fixed parts around the list, content is the height the list
    // would like, and cap is the most the whole should take.
    double above, below, content, cap;
    double list, total;
  };
  // In the first case the list gets what the cap leaves: 600 - 250 - 150 = 200. In the second that
  // would be 600 - 330 - 250 = 20, so the floor of 80 applies and the total of 660 goes past the
  // cap. The floor does not stretch content that is smaller, as the 60 and the 0 show. The total
  // is at least 1 even when all parts are 0.
  const std::vector<Case> cases = {
      {"the cap leaves 200", true, 250, 150, 500, 600, 200, 600},
      {"the floor holds and the whole scrolls", true, 330, 250, 300, 600, 80, 660},
      {"an empty list takes nothing", true, 330, 250, 0, 600, 0, 580},
      {"a short list is as high as its content", true, 100, 100, 60, 600, 60, 260},
      {"a closed section has no list", false, 100, 100, 500, 600, 0, 200},
      {"nothing measured yet is one point high", true, 0, 0, 0, 600, 0, 1},
  };
  for (const auto& c : cases) {
    const double list = Facts::listHeight(c.open, c.content, c.cap, c.above, c.below);
    EXPECT_EQ(list, c.list) << c.name;
    EXPECT_EQ(Facts::contentHeight(c.above, list, c.below), c.total) << c.name;
  }
}

TEST(MeetingWindowLists, ArrowKeysWrapRoundTheSuggestions) {
  struct Case {
    int highlighted, step, count, moved;
  };
  // Stepping back from 0 needs care, since -1 % 5 is -1 in C++ and not 4. With no suggestions the
  // result is 0, and a count of 0 must never reach a division.
  for (const auto& c : std::vector<Case>{{4, 1, 5, 0}, {0, -1, 5, 4}, {1, 1, 5, 2}, {0, 1, 1, 0}, {3, -1, 0, 0}})
    EXPECT_EQ(Facts::movedHighlight(c.highlighted, c.step, c.count), c.moved)
        << c.highlighted << " by " << c.step << " of " << c.count;
}

TEST(MeetingWindowFaces, InitialsAreTheFirstLettersOfTheFirstTwoWords) {
  struct Case {
    std::string name, initials;
  };
  // Only the first two words count, so Lee adds nothing in "Mary Ann Lee". Letters outside ASCII
  // are made upper case too. In the last name the accent is a separate code point after the E and
  // has to stay with it, so an initial can be longer than one code point.
  for (const auto& c : std::vector<Case>{{"ann lee", "AL"},
                                         {"Ann", "A"},
                                         {"", ""},
                                         {"  \t ", ""},
                                         {"Mary Ann Lee", "MA"},
                                         {"\u00e9lodie \u0142ucja", "\u00c9\u0141"},
                                         {"E\u0301va Ng", "E\u0301N"}})
    EXPECT_EQ(Initials::of(c.name), c.initials) << c.name;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class MeetingWindowFactsTest : public MeetingTest {};

TEST_F(MeetingWindowFactsTest, SummariesCountTheUnheardAndTurnRedOnlyWhileATitleIsAskedFor) {
  const auto& en = shippedEnglish();
  EXPECT_EQ(Facts::attendeesSummary(en, {}, false), "None yet");
  const auto ann = attendee("Ann");
  attendee("Bob");
  attendee("Cy");
  markAt(ann, 5);
  make();
  // Ann has a mark, which leaves two of the three unheard. The last argument tells whether a title
  // is being asked for; it shortens the wording and turns the summary red.
  EXPECT_EQ(Facts::attendeesSummary(en, model->rows(), false), "3 · 2 not yet heard");
  EXPECT_FALSE(Facts::attendeesSummaryIsRed(model->rows(), false));
  EXPECT_EQ(Facts::attendeesSummary(en, model->rows(), true), "3 · 2 not heard");
  EXPECT_TRUE(Facts::attendeesSummaryIsRed(model->rows(), true));

  struct Case {
    const char* name;
    std::vector<int> levels;
    std::string detail;
  };
  // The lowest level decides: a single attendee at level 2 is enough to hold back "Everyone well
  // sampled".
  for (const auto& c : std::vector<Case>{{"one at level 2", {3, 3, 2}, "Everyone heard"},
                                         {"all at level 3", {3, 3, 3}, "Everyone well sampled"}}) {
    std::vector<MeetingModel::Row> rows;
    // Rows built by hand can have any level without the marks that would normally lead to it.
    for (int level : c.levels) rows.push_back({base::UUID::random(), "X", {MeetingModel::Mark{}}, level, false});
    EXPECT_EQ(Facts::attendeesSummary(en, rows, true), "3 · " + c.detail) << c.name;
    EXPECT_FALSE(Facts::attendeesSummaryIsRed(rows, true)) << c.name;
  }
  EXPECT_EQ(Facts::screenshotsSummary(en, false, 4), "Off") << "without permission whatever was kept";
  EXPECT_EQ(Facts::screenshotsSummary(en, true, 0), "None yet");
  EXPECT_EQ(Facts::screenshotsSummary(en, true, 2), "2 kept");
}

TEST_F(MeetingWindowFactsTest, EachConfirmationShowsInItsOwnPlaceAndOnlyUndoableOnesSayTheyCanBeUndone) {
  const auto& en = shippedEnglish();
  struct Case {
    const char* name;
    Confirmation line;
    Facts::LinePlace place;
    std::string text;
    bool undo;
  };
  // Count and outcome are the same for every line and show up only in the "heard" text, as "once"
  // and "A first sample is in."
  const auto kind = [](Confirmation::Kind k, std::string name = {}, double time = 0) {
    Confirmation line;
    line.kind = std::move(k);
    line.name = std::move(name);
    line.time = time;
    line.count = 1;
    line.outcome = MarkSampling::LevelReached{1};
    return line;
  };
  // Times are in seconds: 187 is 3 * 60 + 7 and reads 00:03:07. The name with tags comes out
  // unchanged, so these texts are plain text and must not be shown as markup.
  const std::vector<Case> cases = {
      {"heard", kind(Confirmation::Heard{}, "Ann"), Facts::LinePlace::attendees,
       "Ann heard once. A first sample is in.", true},
      {"cleared", kind(Confirmation::Cleared{}, "Ann"), Facts::LinePlace::attendees, "Marks of Ann cleared.", true},
      {"removed", kind(Confirmation::Removed{}, "<b>Ann</b>"), Facts::LinePlace::attendees, "<b>Ann</b> removed.",
       true},
      {"kept", kind(Confirmation::ScreenshotKept{}, "", 187), Facts::LinePlace::screenshots,
       "Screenshot at 00:03:07 kept.", true},
      {"removed screenshot", kind(Confirmation::ScreenshotRemoved{}, "", 5), Facts::LinePlace::screenshots,
       "Screenshot at 00:00:05 removed.", true},
      {"failed", kind(Confirmation::ScreenshotFailed{}), Facts::LinePlace::screenshots, "The screenshot failed.",
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Facts::placeOf(c.line), c.place) << c.name;
    EXPECT_EQ(Facts::text(en, c.line), c.text) << c.name;
    EXPECT_EQ(Facts::canUndo(c.line), c.undo) << c.name;
    // The announcement adds the sentence about undoing, so the failed screenshot, which cannot be
    // undone, is announced by its text alone.
    EXPECT_EQ(Facts::announcement(en, c.line), c.undo ? c.text + " You can undo this." : c.text) << c.name;
  }
}

TEST_F(MeetingWindowFactsTest, FinishingAsksForATitleOnceAndTheFooterAndTitleFollow) {
  const auto& en = shippedEnglish();
  make();
  struct Case {
    const char* name;
    bool asks;
    std::string title;
    Facts::FinishStep step;
    Facts::FinishLook look;
    bool needsTitle;
  };
  // The title matters only once it is asked for. Before that, finishing begins the asking with or
  // without one; after that, a blank title blocks the step and a real one lets it finish.
  const std::vector<Case> cases = {
      {"recording with a title", false, "Weekly", Facts::FinishStep::begin, Facts::FinishLook::stop, false},
      {"recording without", false, "", Facts::FinishStep::begin, Facts::FinishLook::stop, false},
      {"asking, blank", true, "   ", Facts::FinishStep::nothing, Facts::FinishLook::transcribeDisabled, true},
      {"asking, titled", true, "Weekly", Facts::FinishStep::finish, Facts::FinishLook::finish, false},
  };
  for (const auto& c : cases) {
    model->setTitle(c.title);
    model->setAsksForName(c.asks);
    EXPECT_EQ(Facts::finishStep(*model), c.step) << c.name;
    EXPECT_EQ(Facts::finishLook(*model), c.look) << c.name;
    EXPECT_EQ(Facts::needsTitle(*model), c.needsTitle) << c.name;
  }
  EXPECT_EQ(Facts::engineLine(en, TranscriptionEngine::openAI, false, 600), "OpenAI");
  EXPECT_EQ(Facts::engineLine(en, TranscriptionEngine::onThisComputer, false, 600), "On this computer");
  // 600 seconds are 10 minutes. Only the number is looked for, so the wording around it may
  // change.
  EXPECT_NE(Facts::engineLine(en, TranscriptionEngine::openAI, true, 600).find("10"), std::string::npos)
      << "while a title is asked for the line carries the length";

  // Trimming takes spaces from both ends but stops at the line break, so "\n" remains at the end.
  model->setTitle("  Weekly\n ");
  EXPECT_EQ(Facts::windowTitle(en, model.get()), "Weekly\n") << "line breaks stay";
  model->setTitle(" \t ");
  // A blank title and a missing model both fall back to the same general name.
  EXPECT_EQ(Facts::windowTitle(en, model.get()), "Meeting");
  EXPECT_EQ(Facts::windowTitle(en, nullptr), "Meeting");
  EXPECT_EQ(Facts::clockLine(en, 187, false), "Recording 00:03:07");
  EXPECT_EQ(Facts::clockLine(en, 187, true), "Paused at 00:03:07");
}

TEST_F(MeetingWindowFactsTest, TheHintSlotGivesWayToAConfirmationAndIsQuietWhilePausedOrAskingForATitle) {
  const auto ann = attendee("Ann");
  make();
  // The second argument says whether the recording is paused. A confirmation goes before
  // everything else; without one, pausing or asking for a title leaves the slot empty, and only
  // otherwise does the hint show.
  EXPECT_EQ(Facts::hintShown(*model, false), Facts::HintShown::clickWhileSpeaking);
  EXPECT_EQ(Facts::hintShown(*model, true), Facts::HintShown::nothing);
  model->setAsksForName(true);
  EXPECT_EQ(Facts::hintShown(*model, false), Facts::HintShown::nothing);
  model->setAsksForName(false);
  model->mark(ann);
  EXPECT_EQ(Facts::hintShown(*model, false), Facts::HintShown::confirmation);
  EXPECT_EQ(Facts::hintShown(*model, true), Facts::HintShown::confirmation) << "a line shows even while paused";
  // Undoing the mark takes its line away, so the slot falls back to the hint.
  model->undoMark();
  EXPECT_EQ(Facts::hintShown(*model, false), Facts::HintShown::clickWhileSpeaking);
}

}  // namespace
}  // namespace meetingtest
