/*
 * Drives the naming field through a whole naming: beginNaming opens it on a voice, the draft or
 * the highlight changes, and submitting, keeping, choosing or cancelling ends it. Results are read
 * from the field, from the open record's context and from the transcript on disk, with settle()
 * called before the disk is read. The voices carry the cases: voice 1 is the person's own, voice 2
 * has the guess "Ada", voice 3 has the guess "Bob" and voice 4 has none.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryNamingField.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/tests/NamingFixture.hpp"
#include "core/Naming/NamingUsageEvents.hpp"

namespace tallowmere::library {
namespace {

using Choice = Transcript::Choice;

// The record of the naming fixture, with Grace Hopper known to the library.
class NamingFieldTest : public NamingTest {
 protected:
  // The base has to run first, because it sets up the app that is filled here. The store flag
  // matters too: without a store the field has no last titles for people.
  void SetUp() override {
    NamingTest::SetUp();
    app->hasStore = true;
    // The id is derived from a fixed name, so it is the same in every run and can be compared with
    // the one saved in a transcript.
    grace.id = base::UUID::nameBased(base::UUID{}, "grace");
    grace.name = "Grace Hopper";
    app->personRows = {grace};
  }

  // The method of the last "speaker_named" event, or "" when none was recorded since `from`.
  std::string methodNamedSince(std::size_t from) const {
    // Callers take the number of events before they act, so namings made while preparing a case
    // are left out. When several match, the last one wins.
    const auto recorded = events();
    std::string method;
    for (std::size_t i = from; i < recorded.size(); ++i)
      if (recorded[i].name == "speaker_named") method = *recorded[i].properties.at("method").string();
    return method;
  }

  // Puts the fixture's transcript back on disk and opens its record afresh.
  void openAfresh() {
    // Saves still pending from the case before must finish first, or one of them could overwrite
    // the transcript put back next.
    settle();
    ASSERT_TRUE(app->writeTranscript(transcript, folder(1)));
    // Clearing the selection first makes the next select a real opening of the record, not a
    // choice of the one already open.
    model->openRecord().select(std::nullopt);
    model->openRecord().select(recordID(1), OpenSource::list);
  }

  PersonRow grace;
};

PersonRow suggestedPerson(const char* name, std::optional<const char*> lastAppeared) {
  PersonRow row;
  row.id = base::UUID::nameBased(base::UUID{}, name);
  row.name = name;
  // Without a time the row stays unset, which stands for a person who has not appeared in any
  // record.
  if (lastAppeared) row.lastAppearedAt = Timestamp::fromText(*lastAppeared);
  return row;
}

TEST_F(NamingFieldTest, ReturnNamesTheVoiceByTheGuessTheFirstSuggestionOrTheTypedText) {
  struct Case {
    const char* name;
    int voiceNumber;
    const char* typed;  // nullptr: the prefilled draft is left untouched
    Choice named;
    const char* method;  // of the "speaker_named" event; "" when nothing is named
    bool fieldStaysOpen;
  };
  // Typed text may begin any word of a name: "bo" finds "Bob" and "hop" finds "Grace Hopper" by
  // the second word. A new name is trimmed and its inner runs of spaces become one, so "  Zed
  // Quux " is saved as "Zed Quux". Return reports that new name as chosen from the record, not as
  // typed.
  const Case cases[] = {
      {"an untouched guess is kept, and the field closes", 2, nullptr, Choice::name("Ada"), "confirmed_suggestion",
       false},
      {"typed text beginning an attendee's name takes the whole name", 4, "bo", Choice::name("Bob"),
       "chosen_from_record", false},
      {"typed text beginning a library person's name takes that person", 4, "hop", Choice::name("Grace Hopper"),
       "chosen_from_library", false},
      {"a name nobody has is taken as typed, cleaned", 4, "  Zed  Quux ", Choice::name("Zed Quux"),
       "chosen_from_record", false},
      {"an untouched field without a guess names nothing", 4, nullptr, Choice::none(), "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openAfresh();
    const auto before = events().size();
    model->namingField().beginNaming(voice(c.voiceNumber), {}, false, false);
    EXPECT_EQ(*model->namingField().editingVoice, voice(c.voiceNumber));
    if (c.typed) model->namingField().updateDraft(c.typed);
    model->namingField().submitName();
    settle();
    EXPECT_EQ(choiceOnDisk(c.voiceNumber), c.named);
    // The open record must agree with the disk, or the window would go on showing the old name
    // until the record is opened again.
    EXPECT_EQ(model->naming().context()->transcript.choice(voice(c.voiceNumber)), c.named);
    EXPECT_EQ(methodNamedSince(before), c.method);
    EXPECT_EQ(model->namingField().editingVoice->has_value(), c.fieldStaysOpen);
    // The last case leaves the field open, so it is closed here before the next round begins.
    model->namingField().cancelNaming();
  }
  // The table above compares choices by name alone, so the person's id saved beside the name is
  // checked separately.
  openAfresh();
  model->namingField().beginNaming(voice(4), {}, false, false);
  model->namingField().updateDraft("grace h");
  model->namingField().submitName();
  settle();
  EXPECT_EQ(onDisk().presentChoices().at(voice(4)).personID, grace.id) << "a library person's name brings the person";
}

TEST_F(NamingFieldTest, TheFieldNamesTheVoiceTheWholeSpeakerOrOneVoiceLineAsItWasOpened) {
  struct Case {
    const char* name;
    bool inSpeakersView;
    bool alone;
    bool wholeSpeaker;  // the speaker's other voice is named and shows the draft too
    const char* method;
  };
  // Opening from the speakers view without the alone flag is what reaches both voices. With the
  // flag set, the same view names just the one voice that was opened.
  const Case cases[] = {
      {"a transcript line names its voice", false, false, false, "typed"},
      {"the speakers view names the whole speaker", true, false, true, "speakers_view"},
      {"a voice line names its voice alone", true, true, false, "voice_line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openAfresh();
    // Giving voices 3 and 4 the same name makes them one speaker, which is what lets a single
    // naming reach two voices.
    model->naming().nameSpeaker(voice(3), "Grace", NamingMethod::typed, std::nullopt, false);
    model->naming().nameSpeaker(voice(4), "Grace", NamingMethod::typed, std::nullopt, false);
    ASSERT_EQ(model->naming().speakerVoices(voice(3)), (std::vector{voice(3), voice(4)}))
        << "one speaker of two voices";
    // The count is taken after the two preparing namings, so their events cannot pass for the
    // field's.
    const auto before = events().size();
    model->namingField().beginNaming(voice(3),
                                     c.inSpeakersView ? std::vector<std::int64_t>{} : std::vector<std::int64_t>{2},
                                     c.inSpeakersView, c.alone);
    EXPECT_EQ(*model->namingField().draft, "Grace") << "prefilled with the voice's name";
    model->namingField().updateDraft("Hopper");
    const SpeakerLabel typed{SpeakerLabel::Named{"Hopper"}};
    // The draft shows at once on the voices that keeping it would name, before anything is saved.
    // With the whole speaker, voice 4 shows "Hopper" too, while voice 2 and an empty list get no
    // label.
    EXPECT_EQ(model->namingField().draftLabel({voice(3)}), typed);
    EXPECT_EQ(model->namingField().draftLabel({voice(4)}), c.wholeSpeaker ? std::optional(typed) : std::nullopt);
    EXPECT_EQ(model->namingField().draftLabel({voice(2)}), std::nullopt);
    EXPECT_EQ(model->namingField().draftLabel({}), std::nullopt);
    // Keeping takes the text as it stands: "Hopper" stays "Hopper", whereas Return on "hop" took
    // the suggestion "Grace Hopper".
    model->namingField().keepName();
    settle();
    EXPECT_EQ(choiceOnDisk(3), Choice::name("Hopper"));
    EXPECT_EQ(choiceOnDisk(4), c.wholeSpeaker ? Choice::name("Hopper") : Choice::name("Grace"));
    EXPECT_EQ(methodNamedSince(before), c.method);
    // How the field was opened is forgotten when it ends, so the next naming cannot inherit the
    // segments or the speakers view and alone flags.
    EXPECT_FALSE(model->namingField().editingVoice->has_value());
    EXPECT_TRUE(model->namingField().editingSegments->empty());
    EXPECT_FALSE(*model->namingField().namingInSpeakersView);
    EXPECT_FALSE(*model->namingField().namingAlone);
  }
}

TEST_F(NamingFieldTest, EscapeDropsTheDraftAndAnotherLabelKeepsIt) {
  model->openRecord().select(recordID(1), OpenSource::list);
  model->namingField().beginNaming(voice(4), {3}, false, false);
  EXPECT_EQ(*model->factsPaneView, FactsPaneView::speakers) << "a transcript line shows the speakers";
  EXPECT_EQ(*model->naming().selectedVoice, voice(4));
  EXPECT_EQ(*model->namingField().editingSegments, std::vector<std::int64_t>{3});
  model->namingField().updateDraft("Grace");
  model->namingField().cancelNaming();
  settle();
  EXPECT_EQ(choiceOnDisk(4), Choice::none());
  EXPECT_FALSE(model->namingField().editingVoice->has_value());
  EXPECT_EQ(*model->namingField().draft, "");

  model->namingField().beginNaming(voice(4), {}, false, false);
  model->namingField().updateDraft("Grace");
  // The counter is noted before the field moves to another voice, so that the move can be seen as
  // exactly one more opening.
  const auto opened = *model->namingField().namingOpened;
  model->namingField().beginNaming(voice(3), {}, false, false);
  settle();
  EXPECT_EQ(choiceOnDisk(4), Choice::name("Grace")) << "the typed name was kept";
  EXPECT_EQ(*model->namingField().editingVoice, voice(3));
  EXPECT_EQ(*model->namingField().namingOpened, opened + 1);
  EXPECT_EQ(*model->namingField().draft, "Bob") << "prefilled with the marks' guess";
  EXPECT_TRUE(model->naming().guessCard());

  // "Bo" is a draft the person has edited. Opening the same voice again replaces it with the guess
  // "Bob" and marks it untouched, so Return would again confirm the guess.
  model->namingField().updateDraft("Bo");
  model->namingField().beginNaming(voice(3), {}, false, false);
  EXPECT_EQ(*model->namingField().draft, "Bob") << "opening the open field again prefills it anew";
  EXPECT_TRUE(*model->namingField().draftWasUntouched);

  // The call is ignored as a whole: it opens nothing and also leaves the field already open on
  // voice 3.
  model->namingField().beginNaming(voice(1), {}, false, false);
  EXPECT_EQ(*model->namingField().editingVoice, voice(3)) << "the person's own voice never opens a field";
}

// A key in the field changes the field alone: the window's views that read the whole model are not
// told, so they do not read it again at every key. Naming a voice changes the model as well.
TEST_F(NamingFieldTest, TheFieldTellsItsOwnObserversAndTheModelHearsOnlyOfWhatANamingChanges) {
  model->openRecord().select(recordID(1), OpenSource::list);
  settle();
  int fieldNotices = 0;
  const auto watching = model->namingField().changeNotifier().observe([&] { ++fieldNotices; });
  struct Case {
    const char* name;
    std::function<void(LibraryNamingField&)> act;
    bool fieldTold;
    bool modelTold;
  };
  // The cases run in order on one field, each starting where the last one ended: "the same draft
  // again" needs the "Gra" typed before it. The second opening tells the model nothing, as the
  // speakers tab and voice 4 were already chosen by the first.
  const Case cases[] = {
      {"opening the field", [](LibraryNamingField& field) { field.beginNaming(voice(4), {3}, false, false); }, true,
       true},
      {"a key typed", [](LibraryNamingField& field) { field.updateDraft("Gr"); }, true, false},
      {"another key", [](LibraryNamingField& field) { field.updateDraft("Gra"); }, true, false},
      {"the same draft again", [](LibraryNamingField& field) { field.updateDraft("Gra"); }, false, false},
      {"an arrow key", [](LibraryNamingField& field) { field.moveHighlight(1); }, true, false},
      {"Escape", [](LibraryNamingField& field) { field.cancelNaming(); }, true, false},
      {"opened again", [](LibraryNamingField& field) { field.beginNaming(voice(4), {3}, false, false); }, true, false},
      {"a name typed and kept",
       [](LibraryNamingField& field) {
         field.updateDraft("Zed");
         field.keepName();
       },
       true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.act(model->namingField());
    settle();
    // Only whether a notice came is compared, not how many, since one action may change several
    // values. The exchange sets the count back to zero for the next case.
    EXPECT_EQ(std::exchange(fieldNotices, 0) > 0, c.fieldTold) << "the field's observers";
    EXPECT_EQ(notices() > 0, c.modelTold) << "the model's observers";
  }
  EXPECT_EQ(choiceOnDisk(4), Choice::name("Zed"));
}

TEST_F(NamingFieldTest, TheArrowsStopAtTheEndsAndReturnOnTheLastRowSetsTheVoiceAside) {
  model->openRecord().select(recordID(1), OpenSource::list);
  model->namingField().beginNaming(voice(4), {}, false, false);
  ASSERT_TRUE(model->namingField().offersNotParticipant());
  EXPECT_FALSE(model->namingField().showsHighlight());
  // The rows number from 0, so the last suggestion is rows - 1 and the index rows itself stands
  // for the extra row that sets the voice aside.
  const auto rows = std::int64_t(model->namingField().suggestions->all().size());
  ASSERT_GT(rows, 1);
  // Nothing is highlighted by keys yet, so going up starts from the end of the list and does not
  // step back from the first row.
  model->namingField().moveHighlight(-1);
  EXPECT_EQ(*model->namingField().highlightedSuggestion, rows) << "the first up arrow: the last row, not a participant";
  model->namingField().moveHighlight(+1);
  EXPECT_EQ(*model->namingField().highlightedSuggestion, rows) << "no wrap-around";
  EXPECT_TRUE(model->namingField().showsHighlight());
  model->namingField().submitName();
  settle();
  EXPECT_EQ(choiceOnDisk(4), Choice::notParticipant());
  EXPECT_FALSE(model->namingField().editingVoice->has_value());

  model->namingField().beginNaming(voice(4), {}, false, false);
  // A voice already set aside is not offered the same again, so the extra row goes and the last
  // index becomes the number of suggestions less one.
  EXPECT_FALSE(model->namingField().offersNotParticipant());
  EXPECT_EQ(*model->namingField().draft, model->naming().speakerWords(SpeakerLabel{SpeakerLabel::NotParticipant{}}));
  model->namingField().moveHighlight(+1);
  EXPECT_EQ(*model->namingField().highlightedSuggestion, 0) << "the first down arrow: the first row";
  // The presses go past the end of the list on purpose, to show that the highlight stays on the
  // last row.
  for (int i = 0; i < 20; ++i) model->namingField().moveHighlight(+1);
  // The list is copied because submitting ends the field, and the name of the last row is still
  // needed afterwards.
  const auto shown = model->namingField().suggestions->all();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(*model->namingField().highlightedSuggestion, std::int64_t(shown.size()) - 1)
      << "the not-a-participant row is not offered again";
  model->namingField().submitName();
  settle();
  EXPECT_EQ(choiceOnDisk(4), Choice::name(shown.back().name)) << "Return on a row chosen by keys names the voice";

  model->namingField().beginNaming(voice(2), {}, false, false);
  ASSERT_TRUE(model->naming().guessCard());
  // One step down and one up would end on row 0 even if the arrows worked, so the flag for a
  // choice by keys is what tells the difference.
  model->namingField().moveHighlight(+1);
  model->namingField().moveHighlight(-1);
  EXPECT_FALSE(*model->namingField().suggestionChosenByKeys) << "with a guess card offered the arrows do nothing";
  EXPECT_EQ(*model->namingField().highlightedSuggestion, 0);
}

TEST_F(NamingFieldTest, ChoosingAShownRowOrKeepingAnotherVoicesGuessEndsTheFieldAsItShould) {
  model->openRecord().select(recordID(1), OpenSource::list);
  model->namingField().beginNaming(voice(4), {}, true, false);
  model->namingField().updateDraft("bo");
  ASSERT_FALSE(model->namingField().suggestions->thisRecord.empty());
  // front() refers into the field's own list, so the name and person of the row have to be taken
  // before the list is cleared.
  model->namingField().choose(
      model->namingField().suggestions->thisRecord.front());  // a row of the list that choosing empties
  settle();
  EXPECT_EQ(choiceOnDisk(4), Choice::name("Bob"));

  model->namingField().beginNaming(voice(4), {}, false, false);
  model->namingField().updateDraft("Typed but not kept");
  // Keeping the guess of voice 2 drops the draft open on voice 4. That is unlike opening another
  // voice's field, which saves the typed name first.
  model->namingField().keepSuggestion(voice(2));
  settle();
  EXPECT_EQ(choiceOnDisk(2), Choice::name("Ada"));
  EXPECT_EQ(choiceOnDisk(4), Choice::name("Bob")) << "the other field's draft is dropped";
  EXPECT_FALSE(model->namingField().editingVoice->has_value());

  model->namingField().keepSuggestion(voice(4));  // named, no guess: nothing happens
  settle();
  EXPECT_EQ(choiceOnDisk(4), Choice::name("Bob"));
}

TEST_F(NamingFieldTest, AnEditedDraftIsSavedWhenAnotherRecordOpens) {
  model->openRecord().select(recordID(1), OpenSource::list);
  model->namingField().beginNaming(voice(4), {}, false, false);
  model->namingField().updateDraft("Grace");
  // The draft belongs to the record being left, so it has to be saved with that record's
  // transcript before the field is cleared for the next one.
  model->openRecord().select(recordID(2), OpenSource::list);
  settle();
  EXPECT_EQ(choiceOnDisk(4), Choice::name("Grace"));
  EXPECT_FALSE(model->namingField().editingVoice->has_value()) << "the record opened starts with no field open";
  EXPECT_TRUE(model->namingField().suggestions->all().empty());

  model->openRecord().select(recordID(1), OpenSource::list);
  model->namingField().beginNaming(voice(3), {}, false, false);
  model->namingField().updateDraft("Hopper");
  // Selecting several records takes another way out of the open record than opening a single one,
  // and the draft must be kept on both.
  model->openRecord().selectRecords({recordID(1), recordID(2)});
  settle();
  EXPECT_EQ(choiceOnDisk(3), Choice::name("Hopper")) << "selecting several records keeps the draft too";
}

TEST_F(NamingFieldTest, TheSuggestionsFollowTheDraftAndTheRecordRebuiltWhileNaming) {
  model->openRecord().select(recordID(1), OpenSource::list);
  model->namingField().beginNaming(voice(4), {}, false, false);
  model->namingField().updateDraft("zzz");
  EXPECT_TRUE(model->namingField().suggestions->newPersonLeads());
  // Clearing the text counts as an edit, so the list is full again and its first row is
  // highlighted.
  model->namingField().updateDraft("");
  ASSERT_GT(model->namingField().suggestions->all().size(), 1u);
  // The highlight goes from 0 to 1 here. In an untouched field the first down arrow lands on 0,
  // because no highlight shows there yet.
  model->namingField().moveHighlight(+1);
  ASSERT_EQ(*model->namingField().highlightedSuggestion, 1)
      << "an edited draft shows the highlight: the arrow moves it";
  model->namingField().updateDraft("a");
  EXPECT_EQ(*model->namingField().highlightedSuggestion, 0) << "every edit puts the highlight back on the first row";
  EXPECT_FALSE(*model->namingField().suggestionChosenByKeys);

  // Another computer names voice 3 "Zora"; the record is rebuilt while voice 4 is named.
  Transcript elsewhere = model->naming().context()->transcript;
  // The change is made to a copy of the transcript, so the open record knows nothing of "Zora"
  // until it is read again.
  elsewhere.choose(Choice::name("Zora"), voice(3), std::nullopt, at("2025-03-04T11:00:00.000+01:00"));
  elsewhere.updatedAt = at("2025-03-04T11:00:00.000+01:00");
  app->transcripts[folder(1)] = elsewhere;
  // "zo" matches nobody in the record as it is still open, so a new person leads the list. This
  // makes the later match the work of the reopening alone.
  model->namingField().updateDraft("zo");
  EXPECT_TRUE(model->namingField().suggestions->newPersonLeads());
  // Reopening reads the changed transcript while the field stays open on voice 4, and the
  // suggestions are worked out again for the draft "zo" without another key.
  model->openRecord().reopen();
  ASSERT_FALSE(model->namingField().suggestions->thisRecord.empty())
      << "the rebuilt record's names are offered at once";
  EXPECT_EQ(model->namingField().suggestions->thisRecord.front().name, "Zora");
  EXPECT_EQ(*model->namingField().editingVoice, voice(4));
}

TEST_F(NamingFieldTest, TheFieldInvitesTypingOnlyWhenTheRecordOffersNothingButThePersonsOwnName) {
  struct Case {
    const char* name;
    bool attendees;
    const char* typed;  // nullptr: untouched
    bool invites;
  };
  // A draft of spaces counts as nothing typed, so it still invites typing, while a single letter
  // ends the invitation.
  const Case cases[] = {
      {"the attendees are offered", true, nullptr, false},
      {"only the person's own name, untouched", false, nullptr, true},
      {"only the person's own name, a blank draft", false, "   ", true},
      {"something typed", false, "x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDetails shown = details;
    if (!c.attendees) {
      shown.attendees.clear();
      // The marks are cleared along with the attendees because they bring names too, such as the
      // guess "Bob" for voice 3.
      shown.marks.clear();
    }
    // The details have to be on disk before the record is selected again, since opening it is what
    // brings them into the field's suggestions.
    ASSERT_TRUE(DetailsStore::write(shown, folder(1), app->env.identifiers.userID));
    model->openRecord().select(std::nullopt);
    model->openRecord().select(recordID(1), OpenSource::list);
    model->namingField().beginNaming(voice(4), {}, false, false);
    if (c.typed) model->namingField().updateDraft(c.typed);
    EXPECT_EQ(model->namingField().invitesTyping(), c.invites);
    model->namingField().cancelNaming();
  }
}

TEST_F(NamingFieldTest, PeopleAreOfferedLatestFirstWithTheTitleTheyLastAppearedIn) {
  RecordStoreSnapshot snapshot = app->snapshot;
  // Each call adds a copy of the fixture's row, with its own id, title and start, to the local
  // snapshot. The app sees none of them until the snapshot is published.
  auto record = [&](const char* name, const char* title, const char* startedAt) {
    RecordRow r = row(1);
    r.id = base::UUID::nameBased(base::UUID{}, name);
    r.title = title;
    r.startedAt = at(startedAt);
    snapshot.records.push_back(r);
    return r.id;
  };
  const auto older = record("older", "Older", "2025-01-01T09:00:00.000+00:00");
  const auto newer = record("newer", "Newer", "2025-02-01T09:00:00.000+00:00");
  // 10:00 at +01:00 is 09:00 in UTC, the same instant as "Newer" and "Tie B". Comparing the
  // written times instead would put this record an hour later.
  const auto tieA = record("tie a", "Tie A", "2025-02-01T10:00:00.000+01:00");
  const auto tieB = record("tie b", "Tie B", "2025-02-01T09:00:00.000+00:00");  // the same instant
  const auto gone = base::UUID::nameBased(base::UUID{}, "not in the snapshot");
  app->publish(snapshot);

  const PersonRow never = suggestedPerson("Never Seen", std::nullopt);
  const PersonRow early = suggestedPerson("Early Bird", "2025-01-01T09:00:00.000+00:00");
  const PersonRow late = suggestedPerson("Late One", "2025-02-01T09:00:00.000+00:00");
  const PersonRow alsoLate = suggestedPerson("Also Late", "2025-02-01T10:00:00.000+01:00");
  app->personRows = {never, early, late, alsoLate};
  auto link = [](const PersonRow& who, const base::UUID& recordID, bool tombstoned = false) {
    RecordPersonLink l;
    l.id = base::UUID::random();
    l.personID = who.id;
    l.recordID = recordID;
    if (tombstoned) l.deletedAt = *Timestamp::fromText("2025-03-01T09:00:00.000+00:00");
    return l;
  };
  // The order of the links matters for the tie: the one to "Tie A" comes first, and "Tie B" does
  // not replace it because it is not later.
  app->personLinks = {link(early, older),   link(early, newer, true),  // a tombstoned link does not count
                      link(late, newer),    link(late, older),         // the later record wins
                      link(alsoLate, tieA), link(alsoLate, tieB),      // a tie keeps the first met
                      link(never, gone)};                              // a record missing from the snapshot

  // A person with no usable link has no entry at all, so "Never Seen" is missing here and is not
  // listed with an empty title.
  const std::map<base::UUID, std::string> titles{{early.id, "Older"}, {late.id, "Newer"}, {alsoLate.id, "Tie A"}};
  EXPECT_EQ(model->namingField().lastTitles(), titles);

  model->openRecord().select(recordID(1), OpenSource::list);
  model->namingField().beginNaming(voice(4), {}, false, false);
  std::vector<std::pair<std::string, std::optional<std::string>>> offered;
  for (const auto& p : model->naming().context()->people) offered.emplace_back(p.person.name, p.lastTitle);
  // The latest come first, and equal times keep the order of the rows: "Late One" stays ahead of
  // "Also Late", where sorting by name would swap them. "Never Seen" was the first row and goes
  // last for want of a time.
  const std::vector<std::pair<std::string, std::optional<std::string>>> expected{
      {"Late One", "Newer"}, {"Also Late", "Tie A"}, {"Early Bird", "Older"}, {"Never Seen", std::nullopt}};
  EXPECT_EQ(offered, expected);
  using LastIn = NameSuggestion::Note::LastIn;
  // "late" begins the first word of one name and the second word of the other. Both match, and the
  // list keeps the order by last appearance.
  model->namingField().updateDraft("late");
  const std::vector<NameSuggestion> lateOnes{
      {"Late One", {LastIn{"Newer"}}, NameSuggestion::Group::library, late.id},
      {"Also Late", {LastIn{"Tie A"}}, NameSuggestion::Group::library, alsoLate.id}};
  EXPECT_EQ(model->namingField().suggestions->library, lateOnes);
  model->namingField().updateDraft("never");
  ASSERT_EQ(model->namingField().suggestions->library.size(), 1u);
  EXPECT_EQ(model->namingField().suggestions->library[0].note, NameSuggestion::Note{LastIn{""}})
      << "no last title is an empty one";

  // The snapshot and the links are still in place, so the empty result comes from the store flag
  // alone.
  app->hasStore = false;
  EXPECT_TRUE(model->namingField().lastTitles().empty());
}

}  // namespace
}  // namespace tallowmere::library
