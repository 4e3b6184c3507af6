/*
 * Exercises the meeting model through its public calls. A test prepares the fixture's recording,
 * settings store and recognizer, calls make() to build a model over them, acts, and then compares
 * what the model reports with what reached the recording's details. Anything the model should know
 * from the start has to be set before make(), and tests that loop over cases call it again where a
 * case needs a fresh model over the same recording. A screenshot read waits in the background
 * until finishBackground(), so its intermediate state can be checked first. Private state is read
 * through the probe.
 */
#include <gtest/gtest.h>

#include "core/Meeting/MeetingParticipantList.hpp"
#include "core/Meeting/MeetingRename.hpp"
#include "core/Meeting/tests/MeetingFixture.hpp"
#include "core/Meeting/tests/MeetingModelProbe.hpp"

namespace meetingtest {
namespace {

using Names = std::vector<std::string>;

TEST_F(MeetingTest, AModelStartsWithTheRecordingsDetailsAndThePersonsNameFromTheSettings) {
  // The two names differ only when nothing usable is set: userName() then falls back to "Me",
  // while settingsName() stays empty, so a caller can still tell that the person gave no name.
  struct Case {
    const char* name;
    std::optional<std::string> setting;
    std::string userName;
    std::string settingsName;
  };
  const std::vector<Case> cases = {
      {"no setting", std::nullopt, "Me", ""},
      {"a blank setting", " \t\n", "Me", ""},
      {"a setting with loose spaces", "  Pat   Kim ", "Pat Kim", "Pat Kim"},
  };
  for (const Case& c : cases) {
    // An absent key and a blank value are separate cases, so "no setting" removes the key instead
    // of writing an empty text.
    if (c.setting)
      settingsStore->setString(*c.setting, "userName");
    else
      settingsStore->remove("userName");
    make();
    EXPECT_EQ(model->userName(), c.userName) << c.name;
    EXPECT_EQ(model->settingsName(), c.settingsName) << c.name;
  }
  // These run once, on the model built for the last case, because none of them depends on the
  // name.
  EXPECT_EQ(model->details(), recording->details);
  EXPECT_TRUE(model->rows().empty());
  EXPECT_FALSE(model->findShown());
  EXPECT_EQ(model->participantList().screenshot(),
            MeetingParticipantList::ScreenshotState(MeetingParticipantList::Rest{}));
  EXPECT_FALSE(model->confirmation());
}

TEST_F(MeetingTest, ATitleOfOnlyWhiteSpaceOrLineBreaksIsNoTitle) {
  struct Case {
    std::string title;
    bool hasTitle;
  };
  // U+2028, U+2029 and U+0085 are line breaks, and U+00A0, U+3000 and U+202F are spaces outside
  // ASCII, so a check for ASCII white space alone would take both texts for titles. In the last
  // case a letter follows a zero width space, which is enough for a title.
  const std::vector<Case> cases = {
      {"", false},        {" \t\r\n", false}, {"\u2028\u2029\u0085", false}, {"\u00a0\u3000\u202f", false},
      {" Weekly ", true}, {"\u200bx", true},
  };
  for (const Case& c : cases) {
    recording->details.title = c.title;
    make();
    EXPECT_EQ(model->hasTitle(), c.hasTitle) << "\"" << c.title << "\"";
  }
}

TEST_F(MeetingTest, RowsListUnmarkedAttendeesFirstAndAClickedRowKeepsItsPlaceUntilTheNextResort) {
  const auto bob = attendee("Bob");
  markAt(bob, 5);
  markAt(bob, 80);
  const auto ann = attendee("Ann");
  attendee("Carl");
  make();
  // Bob was added first, yet his marks put him behind the two attendees who have none.
  EXPECT_EQ(rowNames(), (Names{"Ann", "Carl", "Bob"}));
  EXPECT_EQ(model->rows().back().level, 2);

  recording->at = 100;
  model->mark(ann);
  EXPECT_EQ(rowNames(), (Names{"Ann", "Carl", "Bob"})) << "the clicked row stays under the pointer";
  // Adding someone sorts the rows again, and only now does Ann's mark move her: Carl and Dee have
  // no mark, Ann has one and Bob has two.
  model->addAttendees("Dee", AttendeeMethod::typed);
  EXPECT_EQ(rowNames(), (Names{"Carl", "Dee", "Ann", "Bob"}));
}

TEST_F(MeetingTest, TheFindFieldShowsFromEightAttendeesOnAndFindsIgnoringCaseAndAccents) {
  // Seven attendees, one short of the eight at which the field appears.
  for (const char* name : {"Ann Lee", "Joanna", "Andrea", "René", "Bob", "Cal", "Dee"}) attendee(name);
  make();
  EXPECT_FALSE(model->findShown());
  // Two of these names contain "ann", so a filter that worked while the field is hidden would
  // leave two rows instead of seven, with no visible field to explain why.
  model->setFindText("ANN");
  EXPECT_EQ(model->visibleRows().size(), 7u) << "a hidden find field finds nothing";

  model->addAttendees("Eve", AttendeeMethod::typed);
  EXPECT_TRUE(model->findShown());
  struct Case {
    std::string find;
    Names names;
  };
  // "ANN" also finds Joanna, so a match may start inside a name. The third text writes its
  // accented letter as a plain e plus a combining accent and has spaces around it, and still finds
  // the unaccented Eve. A text of only spaces filters nothing out.
  const std::vector<Case> cases = {
      {"ANN", {"Ann Lee", "Joanna"}},
      {"rene", {"René"}},
      {" e\u0301ve ", {"Eve"}},
      {"   ", {"Andrea", "Ann Lee", "Bob", "Cal", "Dee", "Eve", "Joanna", "René"}},
  };
  for (const Case& c : cases) {
    model->setFindText(c.find);
    Names found;
    for (const auto& row : model->visibleRows()) found.push_back(row.name);
    // Sorted because a case is about which rows are found, not about their order.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.names) << c.find;
  }

  // Two removals take the eight attendees down to six, below the number that first made the field
  // appear.
  model->removeAttendee(model->rows().front().id);
  model->removeAttendee(model->rows().front().id);
  EXPECT_TRUE(model->findShown()) << "once shown, the find field stays";
}

TEST_F(MeetingTest, SettingTheSameTitleDoesNothingAndANewTitleLeavesTheConfirmationLine) {
  const auto ann = attendee("Ann");
  make();
  model->mark(ann);
  // The mark is there to put up a confirmation line; without one, the last check could not show
  // that setTitle() leaves it alone.
  const auto line = model->confirmation();
  ASSERT_TRUE(line);
  const int edits = recording->edits;

  // The recording already carries this title, so the edit count must stay where it was.
  model->setTitle("Weekly");
  EXPECT_EQ(recording->edits, edits);

  model->setTitle("  Planning ");
  EXPECT_EQ(recording->details.title, "  Planning ") << "stored as typed";
  EXPECT_EQ(model->title(), "  Planning ");
  EXPECT_EQ(model->confirmation(), line);
}

TEST_F(MeetingTest, AddingAttendeesSkipsTakenNamesAndTellsHowTheyCame) {
  settingsStore->setString("Pat Kim", "userName");
  attendee("Bob");
  struct Case {
    const char* name;
    std::string text;
    AttendeeMethod method;
    int added;
    std::optional<std::string> eventMethod;
  };
  // In the first text only Ann is new: "ann" repeats her in other case, and "pat  kim" equals the
  // person's own name once case and inner spaces are ignored. Although it was passed as typed and
  // added just one name, it is reported as pasted, because the text held several names. When
  // nothing is added, no event is sent at all.
  const std::vector<Case> cases = {
      {"a duplicate in the text, the person's own name", "Ann, ann,  pat  kim", AttendeeMethod::typed, 1, "pasted"},
      {"one typed name", "Cleo", AttendeeMethod::typed, 1, "typed"},
      {"only taken names", "bob\nANN", AttendeeMethod::pasted, 0, std::nullopt},
      {"one pasted name", "Dee", AttendeeMethod::pasted, 1, "pasted"},
  };
  // One model serves all cases, so names added by one are taken in the next: the third case finds
  // both Bob and Ann present.
  make();
  for (const Case& c : cases) {
    // This is whichever attendee comes first in the rows, which is Bob in the first case. Marking
    // it puts up a line that the add must clear, and emptying the events afterwards leaves only
    // those of the add.
    const auto ann = model->rows().front().id;
    model->mark(ann);
    events.clear();
    EXPECT_EQ(model->addAttendees(c.text, c.method), c.added) << c.name;
    EXPECT_FALSE(model->confirmation()) << c.name << ": the line is cleared";
    if (c.eventMethod) {
      ASSERT_EQ(eventNames(), Names{"attendees_added"}) << c.name;
      EXPECT_EQ(events[0].properties.at("method"), marlowgate::JSONValue(*c.eventMethod)) << c.name;
      EXPECT_EQ(events[0].properties.at("count"), marlowgate::JSONValue(std::int64_t(c.added))) << c.name;
      EXPECT_EQ(events[0].properties.at("where"), marlowgate::JSONValue("meeting")) << c.name;
    } else {
      EXPECT_TRUE(events.empty()) << c.name;
    }
  }
  // The details keep attendees in the order they were added, unlike the rows, which are sorted by
  // how much each was marked.
  Names names;
  for (const auto& a : recording->details.presentAttendees()) names.push_back(a.name);
  EXPECT_EQ(names, (Names{"Bob", "Ann", "Cleo", "Dee"}));
}

TEST_F(MeetingTest, SuggestionsLeaveOutPresentAttendeesAndThePersonAndOfferAtMostFive) {
  settingsStore->setString("Annika", "userName");
  attendee("ann lee");
  savedVoices->list = {"Anneliese"};
  // The first list holds earlier names, the second the library's people. "Ann Lee" drops out
  // because "ann lee" is present, Anouk does not match, and the second Annabel is a repeat. That
  // leaves four names and room for one saved voice.
  make({"Ann Lee", "Anna", "Annabel", "Annette"}, {"Annie", "Anouk", "Annabel"});
  EXPECT_EQ(model->suggestions("ann"), (Names{"Anna", "Annabel", "Annette", "Annie", "Anneliese"}))
      << "the library's people after earlier names, saved voices last";
  // With Annelore the first two lists already fill the five places, so the saved voice Anneliese
  // no longer fits.
  make({"Ann Lee", "Anna", "Annabel", "Annette"}, {"Annie", "Anouk", "Annelore"});
  EXPECT_EQ(model->suggestions("ann"), (Names{"Anna", "Annabel", "Annette", "Annie", "Annelore"}));
  EXPECT_TRUE(model->suggestions("  ").empty());
  // Taking a suggestion makes Anna an attendee, so she is no longer offered.
  model->addSuggestion("Anna");
  EXPECT_EQ(model->suggestions("ann").front(), "Annabel");
}

TEST_F(MeetingTest, KeepingARenameRenamesUnlessTheNameIsUnchangedOrTaken) {
  settingsStore->setString("Pat", "userName");
  struct Case {
    const char* name;
    std::string text;
    MeetingRename::RenameOutcome outcome;
    std::string stored;
    bool stillOpen;
  };
  // Spaces at the ends are dropped before comparing, and a blank text counts as no change. A
  // change of letter case alone is a rename, since an attendee's own name does not count as taken.
  // Names of others are compared ignoring case, and "Pat" is taken although the person is not in
  // the attendee list.
  const std::vector<Case> cases = {
      {"the same name with spaces around", "  Ann Lee \n", MeetingRename::RenameOutcome::unchanged, "Ann Lee", false},
      {"an empty text", " ", MeetingRename::RenameOutcome::unchanged, "Ann Lee", false},
      {"only letter case", "ann lee", MeetingRename::RenameOutcome::renamed, "ann lee", false},
      {"inner spaces stay as typed", "Ann  Lee-Smith", MeetingRename::RenameOutcome::renamed, "Ann  Lee-Smith", false},
      {"another attendee in other case", "BOB", MeetingRename::RenameOutcome::duplicate, "Ann Lee", true},
      {"the person's own name", "pat", MeetingRename::RenameOutcome::duplicate, "Ann Lee", true},
  };
  for (const Case& c : cases) {
    // The recording is shared by all cases and some of them change the stored name, so each starts
    // again from the same two attendees.
    recording->details.attendees.clear();
    const auto ann = attendee("Ann Lee");
    attendee("Bob");
    make();
    events.clear();
    model->rename().beginRename(ann);
    EXPECT_EQ(model->rename().renameText(), "Ann Lee");
    model->rename().setRenameText(c.text);
    EXPECT_EQ(model->rename().keepRename(), c.outcome) << c.name;
    EXPECT_EQ(recording->details.attendees[0].name, c.stored) << c.name;
    // A refused name keeps the rename open for correction, so one expected value serves both this
    // check and the duplicate flag.
    EXPECT_EQ(model->rename().renaming().has_value(), c.stillOpen) << c.name;
    EXPECT_EQ(model->rename().renameIsDuplicate(), c.stillOpen) << c.name;
    EXPECT_EQ(!events.empty(), c.outcome == MeetingRename::RenameOutcome::renamed) << c.name;
    if (c.stillOpen) {
      model->rename().setRenameText(c.text + "x");
      EXPECT_FALSE(model->rename().renameIsDuplicate()) << c.name << ": typing clears the flag";
    }
  }
}

TEST_F(MeetingTest, RenamingAnotherAttendeeAppliesTheOpenRenameFirst) {
  const auto ann = attendee("Ann");
  const auto bob = attendee("Bob");
  make();
  model->rename().beginRename(ann);
  model->rename().setRenameText("Anna");
  // Beginning again on the attendee already being renamed must not reload the stored name, or the
  // typed "Anna" would be lost.
  model->rename().beginRename(ann);
  EXPECT_EQ(model->rename().renameText(), "Anna") << "the same attendee keeps the typed text";
  model->rename().beginRename(bob);
  EXPECT_EQ(recording->details.attendees[0].name, "Anna");
  EXPECT_EQ(model->rename().renaming(), bob);
  EXPECT_EQ(model->rename().renameText(), "Bob");
}

TEST_F(MeetingTest, LeavingDropsARenameToATakenNameAndKeepsAFreeOne) {
  const auto ann = attendee("Ann");
  attendee("Bob");
  make();
  model->rename().beginRename(ann);
  model->rename().setRenameText("bob");
  // With keepRename() a taken name would leave the rename open; here it is closed and the typed
  // text dropped.
  model->rename().keepRenameBeforeLeaving();
  EXPECT_FALSE(model->rename().renaming());
  EXPECT_EQ(recording->details.attendees[0].name, "Ann");

  model->rename().beginRename(ann);
  model->rename().setRenameText("Anna");
  model->rename().keepRenameBeforeLeaving();
  EXPECT_EQ(recording->details.attendees[0].name, "Anna");
}

TEST_F(MeetingTest, RemovingAnAttendeeEndsItsMarksAndItsLineUndoesExactlyThat) {
  const auto ann = attendee("Ann");
  const auto bob = attendee("Bob");
  const std::vector<base::UUID> marks = {markAt(ann, 1), markAt(ann, 70), markAt(ann, 140)};
  const auto bobsMark = markAt(bob, 30);
  // Ann's first mark is ended beforehand for another reason. The removal must not claim it, or
  // undoing the removal would bring it back too.
  recording->details.deleteMark(marks[0], RecordingDetails::Mark::DeletedReason::undone,
                                Timestamp::inLocalZone(clock->now()));
  make();
  model->rename().beginRename(ann);
  model->removeAttendee(ann);
  EXPECT_FALSE(model->rename().renaming()) << "the rename of the removed attendee is closed";
  EXPECT_TRUE(recording->details.presentMarks().size() == 1 && recording->details.presentMarks()[0].id == bobsMark);
  ASSERT_TRUE(model->confirmation());
  EXPECT_EQ(model->confirmation()->kind, Confirmation::Kind(Confirmation::Removed{ann}));
  EXPECT_EQ(model->confirmation()->cleared, (std::vector<base::UUID>{marks[1], marks[2]}));
  // The index follows the order in which the marks were made above, so this is Ann's mark at 70.
  EXPECT_EQ(recording->details.marks[1].deletedReason, RecordingDetails::Mark::DeletedReason::attendeeRemoved);

  model->undoMark();
  // Ann returns with two marks and so stands behind Bob, who has one; together they make the three
  // present marks checked next.
  EXPECT_EQ(rowNames(), (Names{"Bob", "Ann"}));
  EXPECT_EQ(recording->details.presentMarks().size(), 3u);
  EXPECT_TRUE(recording->details.marks[0].deletedAt) << "a mark ended before stays ended";
  EXPECT_FALSE(model->confirmation());
}

TEST_F(MeetingTest, AnActionDuringAReadLeavesTheReadingStateAndAfterItClearsTheNewTags) {
  recognizer->answer = std::vector<std::string>{"Ann", "Bob"};
  make();
  model->participantList().readScreenshot(pngBytes(40, 30));
  finishBackground();
  ASSERT_EQ(probeOf(*model).newFromScreenshot().size(), 2u);
  EXPECT_EQ(model->participantList().screenshot(),
            MeetingParticipantList::ScreenshotState(MeetingParticipantList::Added{2}));
  EXPECT_TRUE(model->rows()[0].isNew);

  recognizer->answer = std::vector<std::string>{"Cal"};
  model->participantList().readScreenshot(pngBytes(40, 30));
  EXPECT_EQ(model->participantList().screenshot(),
            MeetingParticipantList::ScreenshotState(MeetingParticipantList::Reading{}));
  EXPECT_TRUE(probeOf(*model).newFromScreenshot().empty()) << "a new read starts afresh";
  // The read is still queued here. An action that reset the state now would hide that a result is
  // on its way; the same call after the read does reset it and clears the tags.
  model->acted(false);
  EXPECT_EQ(model->participantList().screenshot(),
            MeetingParticipantList::ScreenshotState(MeetingParticipantList::Reading{}));
  finishBackground();
  EXPECT_EQ(probeOf(*model).newFromScreenshot().size(), 1u);
  model->acted(false);
  EXPECT_TRUE(probeOf(*model).newFromScreenshot().empty());
  EXPECT_EQ(model->participantList().screenshot(),
            MeetingParticipantList::ScreenshotState(MeetingParticipantList::Rest{}));
}

TEST_F(MeetingTest, OpeningTheWindowIsLoggedAndCounted) {
  make();
  model->windowOpened();
  // The log line and the event are separate records with different names, so each is checked on
  // its own.
  EXPECT_EQ(logCodes(), Names{"naming.details_opened"});
  ASSERT_EQ(eventNames(), Names{"feature_used"});
  EXPECT_EQ(events[0].properties.at("name"), marlowgate::JSONValue("meeting_details"));
}

}  // namespace
}  // namespace meetingtest
