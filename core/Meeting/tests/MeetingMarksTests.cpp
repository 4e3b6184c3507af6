/*
 * Follows marks from a click to the details, the confirmation line, the log and the usage events.
 * Attendees and older marks are put into the recording before the model is made; clicks then go
 * through the model, at a recording time set by hand. Undo hangs on the confirmation line, so
 * several tests are about how long that line lives, what replaces it and what it takes back. The
 * last ones read what the model derives from the marks: hints, summary and whom to ask about.
 */
#include <gtest/gtest.h>

#include "core/Meeting/MeetingRename.hpp"
#include "core/Meeting/tests/MeetingFixture.hpp"

namespace meetingtest {
namespace {

using Names = std::vector<std::string>;
using Reason = RecordingDetails::Mark::DeletedReason;

// A click is always written, but raises the level only with enough distance. The one at 40 comes
// 30 s after the one at 10 and adds nothing. The one at 70 reaches level 2 although 40 is just as
// near, so the distance counts from the last click that raised the level. At 500 level 3 is
// already reached and only the count grows.
TEST_F(MeetingTest, EachClickWritesAMarkAndTheLineTellsHowFarTheAttendeeIsSampled) {
  const auto ann = attendee("Ann");
  make();
  struct Click {
    double at;
    MarkSampling::Outcome outcome;
    int count;
  };
  const std::vector<Click> clicks = {
      {10, MarkSampling::LevelReached{1}, 1},   {40, MarkSampling::WithinSpacing{}, 2},
      {70, MarkSampling::LevelReached{2}, 3},   {130, MarkSampling::LevelReached{3}, 4},
      {500, MarkSampling::AlreadySampled{}, 5},
  };
  for (const Click& click : clicks) {
    recording->at = click.at;
    model->mark(ann);
    ASSERT_TRUE(model->confirmation());
    const auto& line = *model->confirmation();
    EXPECT_EQ(line.name, "Ann");
    EXPECT_EQ(line.time, click.at);
    EXPECT_EQ(line.outcome, click.outcome) << click.at;
    EXPECT_EQ(line.count, click.count) << click.at;
    EXPECT_EQ(line.kind, Confirmation::Kind(Confirmation::Heard{}));
    const auto& written = recording->details.marks.back();
    EXPECT_EQ(written.id, line.markID);
    EXPECT_EQ(written.attendeeID, ann);
    EXPECT_EQ(written.at.value, click.at);
    EXPECT_EQ(model->details(), recording->details) << "the model reads the details back";
  }
  // The newest line is the fifth click's: the level stays at 3 while the count is 5.
  const auto* made = lastLine("naming.mark_made");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->values.at("level"), marlowgate::JSONValue(std::int64_t(3)));
  EXPECT_EQ(made->values.at("count"), marlowgate::JSONValue(std::int64_t(5)));
  const Names names = eventNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "mark_made"), 5);
  EXPECT_EQ(events.back().properties.at("level"), marlowgate::JSONValue(std::int64_t(3)));
}

TEST_F(MeetingTest, AClickIsIgnoredWhilePausedOrWhileThePanelAsksForATitle) {
  const auto ann = attendee("Ann");
  make();
  // Pointers to the two setters let both holds run through the same checks. Each is released
  // before the next is set, so each is shown to block clicks by itself.
  for (auto hold : {&MeetingModel::setPaused, &MeetingModel::setAsksForName}) {
    (model.get()->*hold)(true);
    model->mark(ann);
    EXPECT_TRUE(recording->details.marks.empty());
    EXPECT_FALSE(model->confirmation());
    EXPECT_TRUE(logLines.empty());
    (model.get()->*hold)(false);
  }
  // The same click works once both holds are off, which shows that the holds were what stopped it.
  model->mark(ann);
  EXPECT_EQ(recording->details.marks.size(), 1u);
  model->mark(base::UUID::random());
  EXPECT_EQ(recording->details.marks.size(), 1u) << "a click for no present attendee does nothing";
}

// The typed name is never confirmed by the test; the click on Ann has to finish it. Bob was added
// second, so he is attendee 1.
TEST_F(MeetingTest, AClickWhileAnotherNameIsEditedAppliesTheRenameFirst) {
  const auto ann = attendee("Ann");
  const auto bob = attendee("Bob");
  make();
  model->rename().beginRename(bob);
  model->rename().setRenameText("Robert");
  // Taken after the typing, so the difference covers only what the click causes.
  const int editsBefore = recording->edits;
  model->mark(ann);
  EXPECT_EQ(recording->details.attendees[1].name, "Robert");
  EXPECT_EQ(recording->edits, editsBefore + 2) << "the rename, then the mark";
  EXPECT_FALSE(model->rename().renaming());
}

// On the timers' clock the first line would fade at 8 and the second, shown at 3, at 11. The check
// at 8.5 falls between them and catches a first timer that was not called off; the one at 11 is
// the second line's own moment.
TEST_F(MeetingTest, TheLineFadesEightSecondsAfterItWasShownAndThenCannotBeUndone) {
  const auto ann = attendee("Ann");
  make();
  model->mark(ann);
  const auto first = model->confirmation()->markID;
  timers->advance(3);
  recording->at = 3;
  model->mark(ann);
  EXPECT_NE(model->confirmation()->markID, first) << "the second click replaces the line at once";
  timers->advance(5.5);
  EXPECT_FALSE(model->confirmationFaded()) << "eight seconds after the first click, not the second";
  timers->advance(2.5);
  EXPECT_TRUE(model->confirmationFaded());
  EXPECT_TRUE(model->confirmation()) << "a faded line stays until the next action";

  // Both marks stay and the last log line is still the second click's, so the refused undo leaves
  // no trace.
  model->undoMark();
  EXPECT_EQ(recording->details.presentMarks().size(), 2u);
  EXPECT_EQ(logCodes().back(), "naming.mark_made");
}

// Cancelling alone is not enough when a callback is already running: the callback itself must
// notice that its line is no longer the one shown.
TEST_F(MeetingTest, AnOldTimerFiringForAReplacedLineLeavesTheNewLine) {
  const auto ann = attendee("Ann");
  make();
  model->mark(ann);
  // New timers go to the end of the list, so this is the first click's. The copied pointer keeps
  // it within reach after the second click cancels it.
  auto stale = timers->pending.back();
  model->mark(ann);
  stale->cancelled = false;  // as if it fired just before it was cancelled
  stale->fire();
  EXPECT_FALSE(model->confirmationFaded());
}

// Three marks exist before each action, and three must be present after its undo. For a click that
// means the fourth mark stays in the list as deleted with its reason; a clearing or removal adds
// no mark, so it has no reason to check.
TEST_F(MeetingTest, UndoTakesBackExactlyWhatTheShownLineDid) {
  struct Case {
    const char* name;
    std::function<void(MeetingModel&, const base::UUID& ann)> act;
    std::size_t presentMarksAfterUndo;
    std::optional<Reason> reasonOfNewMark;
  };
  const std::vector<Case> cases = {
      {"a click", [](MeetingModel& m, const base::UUID& ann) { m.mark(ann); }, 3, Reason::undone},
      {"a clearing", [](MeetingModel& m, const base::UUID& ann) { m.clearMarks(ann); }, 3, std::nullopt},
      {"a removal", [](MeetingModel& m, const base::UUID& ann) { m.removeAttendee(ann); }, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    // Starts each case from empty details; otherwise the marks of the case before would be counted
    // too.
    recording->details = RecordingDetails{};
    const auto ann = attendee("Ann");
    const std::vector<base::UUID> marks = {markAt(ann, 5), markAt(ann, 80), markAt(ann, 200)};
    // Copied before the action, to compare ids and times with afterwards. The marks must be the
    // old ones restored, not new ones at the same times.
    const RecordingDetails before = recording->details;
    make();
    // Without this, a change logged in the case before could satisfy the check at the end of this
    // one.
    logLines.clear();
    events.clear();
    recording->at = 300;
    c.act(*model, ann);
    model->undoMark();
    EXPECT_FALSE(model->confirmation()) << c.name;
    EXPECT_EQ(recording->details.presentMarks().size(), c.presentMarksAfterUndo) << c.name;
    for (std::size_t i = 0; i < marks.size(); ++i) {
      EXPECT_EQ(recording->details.marks[i].id, before.marks[i].id) << c.name;
      EXPECT_EQ(recording->details.marks[i].at, before.marks[i].at) << c.name;
      EXPECT_FALSE(recording->details.marks[i].deletedAt) << c.name << ": the same marks come back";
    }
    if (c.reasonOfNewMark) {
      EXPECT_EQ(recording->details.marks.back().deletedReason, c.reasonOfNewMark) << c.name;
    }
    const auto* change = lastLine("naming.mark_changed");
    ASSERT_TRUE(change) << c.name;
    EXPECT_EQ(change->values.at("kind"), marlowgate::JSONValue(std::string("undone"))) << c.name;
    EXPECT_EQ(eventNames().back(), "feature_used") << c.name;

    // The line is gone after the undo, so a second call must not even ask the recording for an
    // edit.
    const auto edits = recording->edits;
    model->undoMark();
    EXPECT_EQ(recording->edits, edits) << c.name << ": one line is undone once";
  }
}

// With nothing to clear there is nothing to undo, so neither a line nor a log entry appears. One
// mark is enough to change that.
TEST_F(MeetingTest, ClearingAnAttendeeWithoutMarksShowsNoLine) {
  const auto ann = attendee("Ann");
  make();
  model->clearMarks(ann);
  EXPECT_FALSE(model->confirmation());
  EXPECT_TRUE(logLines.empty());

  markAt(ann, 1);
  make();
  model->clearMarks(ann);
  ASSERT_TRUE(model->confirmation());
  EXPECT_TRUE(model->confirmation()->isClearing());
  EXPECT_EQ(lastLine("naming.mark_changed")->values.at("kind"), marlowgate::JSONValue(std::string("cleared")));
}

// Names are matched with their case: "ann" and "Nobody" find no one, and two of the four marks are
// written. Seeding is not a click, so it shows no line and sends no event.
TEST_F(MeetingTest, SeededMarksGoToTheAttendeeOfExactlyThatName) {
  attendee("Ann");
  attendee("Bob");
  make();
  model->seedMarks({{"Ann", 5}, {"ann", 6}, {"Bob", 70}, {"Nobody", 8}});
  ASSERT_EQ(recording->details.marks.size(), 2u);
  EXPECT_EQ(recording->details.marks[0].at.value, 5);
  EXPECT_EQ(recording->details.marks[1].at.value, 70);
  EXPECT_FALSE(model->confirmation());
  EXPECT_TRUE(events.empty());
}

// The summary's numbers are the attendees, those without a mark, and whether everyone is well
// sampled. Pausing wins over the other hints, except that an empty list gives no hint at all.
TEST_F(MeetingTest, TheHintAndTheSummaryFollowTheMarksOfEveryAttendee) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> marksPerAttendee;
    bool paused;
    MeetingModel::Hint hint;
    std::optional<MeetingModel::Summary> summary;
  };
  // Marks at 0, 60 and 120 make a well-sampled attendee, while a single mark at 5 only counts as
  // heard. In the last case 150 follows 140 too closely to matter; 1, 70 and 140 are enough.
  const std::vector<Case> cases = {
      {"no attendees", {}, false, MeetingModel::Hint::none, std::nullopt},
      {"no attendees while paused", {}, true, MeetingModel::Hint::none, std::nullopt},
      {"attendees while paused", {{1}}, true, MeetingModel::Hint::paused, MeetingModel::Summary{1, 0, false}},
      {"someone not heard",
       {{0, 60, 120}, {}},
       false,
       MeetingModel::Hint::clickWhileSpeaking,
       MeetingModel::Summary{2, 1, false}},
      {"everyone heard",
       {{0, 60, 120}, {5}},
       false,
       MeetingModel::Hint::everyoneHeard,
       MeetingModel::Summary{2, 0, false}},
      {"everyone well sampled",
       {{0, 60, 120}, {1, 70, 140, 150}},
       false,
       MeetingModel::Hint::everyoneWellSampled,
       MeetingModel::Summary{2, 0, true}},
  };
  for (const Case& c : cases) {
    recording->details = RecordingDetails{};
    for (std::size_t i = 0; i < c.marksPerAttendee.size(); ++i) {
      const auto id = attendee("Person " + std::to_string(i));
      for (double at : c.marksPerAttendee[i]) markAt(id, at);
    }
    make();
    model->setPaused(c.paused);
    EXPECT_EQ(model->hint(), c.hint) << c.name;
    EXPECT_EQ(model->summary(), c.summary) << c.name;
  }
}

// Ann drops out by her mark, the other two by their saved voices, which match whatever the case or
// spacing: "bob  lee" is found as " Bob Lee " and "Dee" as "DEE".
TEST_F(MeetingTest, UnmarkedAttendeesWithoutASavedVoiceAreTheOnesToAskAbout) {
  const auto ann = attendee("Ann");
  attendee("bob  lee");
  attendee("Cal");
  attendee("Dee");
  markAt(ann, 1);
  savedVoices->list = {" Bob Lee ", "DEE"};
  make();
  EXPECT_EQ(model->unmarkedToAskAbout(), Names{"Cal"});
  // Marks can go to any of the other three attendees, with or without a saved voice, but not back
  // to Ann.
  EXPECT_EQ(model->reassignTargets(ann).size(), 3u);
  for (const auto& row : model->reassignTargets(ann)) EXPECT_NE(row.id, ann);
}

}  // namespace
}  // namespace meetingtest
