/*
 * Tests that opening a record builds a naming context, and that naming its voices or marking them
 * as not taking part then reaches the transcript, the store, the events and the undo stack. The
 * tests work on the fixture's record 1, which has to be selected before a voice is named. A naming
 * shows in the context's transcript in memory, while the copy on disk is compared only after
 * settle(). Undo and redo take the same road back, with checks that they neither overwrite a later
 * name nor count as fresh acts.
 */
#include <gtest/gtest.h>

#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/tests/NamingFixture.hpp"
#include "core/Naming/NamingUsageEvents.hpp"
#include "core/Naming/SpeakerEvidence.hpp"
#include "core/Naming/VoiceStates.hpp"
#include "core/Undo/tests/UndoManagerProbe.hpp"

namespace tallowmere::library {
namespace {

using Choice = Transcript::Choice;

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(NamingTest, OpeningBuildsTheContextAndTheTurnsShowTheirVoicesStates) {
  model->openRecord().select(recordID(1), OpenSource::list);
  ASSERT_TRUE(model->naming().context());
  ASSERT_TRUE(model->naming().context()->landing) << "the marks were landed on the result's voices";
  EXPECT_EQ(model->naming().voiceState(voice(2)), (VoiceState{VoiceState::Suggested{"Ada", 7.0}}));
  EXPECT_EQ(model->naming().voiceState(voice(4)), VoiceState{VoiceState::Unnamed{}});
  EXPECT_EQ(model->naming().voiceState(voice(1)), VoiceState{VoiceState::Confirmed{}}) << "the person's own voice";
  EXPECT_EQ(model->naming().namingCounts(), (NamingCounts{1, 2}));

  const auto lines = model->lines().shownLines();
  // Stops the test here when there are too few lines, because lines[1] is indexed next.
  ASSERT_GE(lines.size(), 2u);
  ASSERT_TRUE(lines[1].turn());
  EXPECT_EQ(lines[1].turn()->speaker, SpeakerLabel{SpeakerLabel::Named{"Ada"}}) << "the suggestion shows as the name";
  std::vector<std::int64_t> placed;
  for (const auto& place : model->naming().stripPlaces()) placed.push_back(place.line);
  EXPECT_EQ(placed, (std::vector<std::int64_t>{1, 2, 3, 4})) << "every turn but the person's own";

  model->naming().jumpToPlace(3);
  model->naming().jumpToPlace(3);
  ASSERT_TRUE(model->lines().jumpRequest->has_value());
  EXPECT_EQ(**model->lines().jumpRequest, (LibraryLines::JumpRequest{3, 2}))
      << "a second jump to one line is a new request";
  EXPECT_EQ(app->fixturePlayer.at, 30);
}

TEST_F(NamingTest, NamingAVoiceWritesTheTranscriptTellsTheStoreAndUndoesAndRedoesFromAnotherRecord) {
  model->openRecord().select(recordID(1), OpenSource::list);
  std::vector<LibraryNaming::NamingAnnouncement> told;
  model->naming().announce = [&](const LibraryNaming::NamingAnnouncement& a) { told.push_back(a); };
  // The typed name is cleaned before it is stored: the outer spaces go and the inner run of three
  // becomes one, giving "Grace Hopper".
  model->naming().nameSpeaker(voice(4), "  Grace   Hopper ", NamingMethod::typed, std::nullopt, false);
  settle();
  EXPECT_EQ(choiceOnDisk(4), Choice::name("Grace Hopper"));
  // Must be an ASSERT, since back() on an empty vector is undefined.
  ASSERT_FALSE(app->storeTold.empty());
  EXPECT_EQ(app->storeTold.back().folder, folder(1));
  EXPECT_EQ(app->storeTold.back().transcript.choice(voice(4)), Choice::name("Grace Hopper"));
  EXPECT_FALSE(app->storeTold.back().edit) << "a naming write carries no store edit";
  EXPECT_TRUE(contains(eventNames(), "speaker_named"));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].turns, 1);
  EXPECT_EQ(model->naming().context()->transcript.choice(voice(4)), Choice::name("Grace Hopper"))
      << "memory leads the file";

  // Another record is opened so that the undo below has to switch back to record 1 before it
  // changes the voice.
  model->openRecord().select(recordID(2), OpenSource::list);
  // Counted after record 2 is opened, so that an event from that opening cannot be mistaken for
  // one from undo or redo.
  const auto eventsBefore = events().size();
  model->undoManager().undo();
  settle();
  EXPECT_EQ(*model->openRecord().selection, recordID(1)) << "undo brings its record back first";
  EXPECT_EQ(choiceOnDisk(4), Choice::none());
  model->undoManager().redo();
  settle();
  EXPECT_EQ(choiceOnDisk(4), Choice::name("Grace Hopper"));
  EXPECT_EQ(events().size(), eventsBefore) << "undo and redo record no naming event";
}

TEST_F(NamingTest, OneSpellingIsWrittenForOnePerson) {
  struct Case {
    const char* name;
    const char* typed;
    const char* written;
  };
  // Matching ignores letter case and extra spaces, and the spelling already known wins: "  sAM "
  // becomes "Sam". With no match, only the spaces are cleaned and the typed case stays, as in
  // "grace HOPPER".
  const Case cases[] = {
      {"the person's own spelling of their name", "  sAM ", "Sam"},
      {"the spelling another voice already carries", "ADA   lovelace", "Ada Lovelace"},
      {"the typed spelling, cleaned, for a new name", " grace  HOPPER", "grace HOPPER"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the unnamed transcript back, or names written by the case before would count as
    // spellings already carried.
    app->transcripts[folder(1)] = transcript;
    // Closing the record first makes the next select a real opening. Selecting the record already
    // open would only refresh it, and could keep the old transcript while its stamps stand.
    model->openRecord().select(std::nullopt);
    model->openRecord().select(recordID(1), OpenSource::list);
    const base::UUID person = base::UUID::nameBased(base::UUID{}, "lovelace");
    // Only voice 3 is given a person. Voice 4 is named without one, so a person found on it below
    // must have come from voice 3.
    model->naming().nameSpeaker(voice(3), "Ada Lovelace", NamingMethod::typed, person, false);
    model->naming().nameSpeaker(voice(4), c.typed, NamingMethod::typed, std::nullopt, false);
    settle();
    EXPECT_EQ(choiceOnDisk(4), Choice::name(c.written));
    if (std::string(c.written) == "Ada Lovelace") {
      EXPECT_EQ(onDisk().presentChoices().at(voice(4)).personID, person) << "the other voice lends its person";
    }
  }
}

TEST_F(NamingTest, NamingAVoiceWithTheNameItHasWritesNothingAndRegistersNoStep) {
  model->openRecord().select(recordID(1), OpenSource::list);
  model->naming().nameSpeaker(voice(4), "Grace", NamingMethod::typed, std::nullopt, false);
  settle();
  // Both baselines are taken after a real naming has settled, so its own write and undo step are
  // already counted.
  const int writes = app->transcriptWrites;
  const auto steps = probeOf(model->undoManager()).undoCount();
  model->naming().nameSpeaker(voice(4), " Grace ", NamingMethod::typed, std::nullopt, false);
  model->naming().nameSpeaker(voice(1), "Sam", NamingMethod::typed, std::nullopt, false);  // the person's own voice
  // Nothing but spaces cleans to an empty name, which is no name to write.
  model->naming().nameSpeaker(voice(3), "   ", NamingMethod::typed, std::nullopt, false);
  model->naming().setParticipant(voice(3));  // not marked as not taking part
  // Lets a write that was wrongly queued finish, so that the comparison below would catch it.
  settle();
  EXPECT_EQ(app->transcriptWrites, writes);
  EXPECT_EQ(probeOf(model->undoManager()).undoCount(), steps);
}

TEST_F(NamingTest, TheLastAwaitedVoiceMarkedAsNotAParticipantMakesTheTranscriptFinal) {
  model->openRecord().select(recordID(1), OpenSource::list);
  model->naming().nameSpeaker(voice(2), "Ada", NamingMethod::confirmedSuggestion, std::nullopt, true);
  model->naming().nameSpeaker(voice(3), "Bob", NamingMethod::confirmedSuggestion, std::nullopt, true);
  // Voice 4 still waits for an answer, so two namings of three are not enough.
  EXPECT_TRUE(app->finals.empty());
  model->naming().setNotParticipant(voice(4), false);
  settle();
  EXPECT_EQ(choiceOnDisk(4), Choice::notParticipant());
  const auto names = eventNames();
  // Guards the index below: size() is unsigned, so size() - 2 would wrap round with fewer than two
  // names.
  ASSERT_GE(names.size(), 2u);
  // Marking a voice as not taking part also records speaker_named, and the event for the whole
  // transcript follows it.
  EXPECT_EQ(names[names.size() - 2], "speaker_named");
  EXPECT_EQ(names.back(), "voices_named");
  EXPECT_EQ(app->finals, std::vector{recordID(1)});

  model->undoManager().undo();
  settle();
  EXPECT_EQ(choiceOnDisk(4), Choice::none());
  model->undoManager().redo();
  settle();
  EXPECT_EQ(choiceOnDisk(4), Choice::notParticipant());
  EXPECT_EQ(app->finals.size(), 1u) << "only a fresh act makes the transcript final";
}

TEST_F(NamingTest, AnUndoLeavesAVoiceWhoseNameChangedSinceAlone) {
  model->openRecord().select(recordID(1), OpenSource::list);
  model->naming().nameSpeaker(voice(3), "Bob", NamingMethod::typed, std::nullopt, false);
  model->naming().nameSpeaker(voice(4), "Grace", NamingMethod::typed, std::nullopt, false);
  settle();
  // Another computer names voice 4 anew; the record is read again.
  Transcript elsewhere = onDisk();
  elsewhere.choose(Choice::name("Hedy"), voice(4), std::nullopt, at("2025-03-06T10:00:00.000+01:00"));
  elsewhere.updatedAt = at("2025-03-06T10:00:00.000+01:00");
  app->transcripts[folder(1)] = elsewhere;
  auto s = app->snapshot;
  // The row needs the new stamp too, because a refresh reads the files again only when a stamp has
  // moved.
  s.records[0].transcriptUpdatedAt = elsewhere.updatedAt;
  app->publish(s);
  model->openRecord().refreshOpen();
  ASSERT_EQ(model->naming().context()->transcript.choice(voice(4)), Choice::name("Hedy"));

  const int writes = app->transcriptWrites;
  // This step set voice 4 to Grace but finds Hedy there, so it writes nothing. It is still used
  // up, which lets the next undo reach the naming of voice 3.
  model->undoManager().undo();
  settle();
  EXPECT_EQ(app->transcriptWrites, writes) << "nothing of the step is still as it left it";
  EXPECT_EQ(model->naming().context()->transcript.choice(voice(4)), Choice::name("Hedy"));
  model->undoManager().undo();
  settle();
  EXPECT_EQ(choiceOnDisk(3), Choice::none()) << "the earlier step still undoes its own voice";
  EXPECT_EQ(choiceOnDisk(4), Choice::name("Hedy"));
}

TEST_F(NamingTest, AFailedWriteIsShownAndTheNamingInMemoryAndItsUndoStay) {
  model->openRecord().select(recordID(1), OpenSource::list);
  app->failTranscriptWrites = true;
  model->naming().nameSpeaker(voice(4), "Grace", NamingMethod::typed, std::nullopt, false);
  settle();
  ASSERT_TRUE(model->actionMessage->has_value());
  EXPECT_EQ(**model->actionMessage, LibraryMessage{LibraryMessage::WriteFailed{}});
  EXPECT_EQ(model->naming().context()->transcript.choice(voice(4)), Choice::name("Grace"));
  // The store is told of a naming only once the file is written.
  EXPECT_TRUE(app->storeTold.empty());
  EXPECT_TRUE(model->undoManager().canUndo());
}

TEST_F(NamingTest, ProposalsOfOnePersonSpeltTwoWaysShowOneSpellingEverywhere) {
  // A second attendee spelt like Ada in other letter case, whose mark lands on voice 2 earlier.
  RecordingDetails::Attendee ada2;
  ada2.id = base::UUID::nameBased(base::UUID{}, "ada 2");
  ada2.name = "ADA";
  details.attendees.push_back(ada2);
  details.marks.push_back(mark("mark ada 2", ada2.id, 6.5));
  // The details have to be on disk before the select, since opening reads them from there.
  ASSERT_TRUE(DetailsStore::write(details, folder(1), app->env.identifiers.userID));
  model->openRecord().select(recordID(1), OpenSource::list);

  // Kept in a local because the pointer taken from it below points into this value.
  const auto state = model->naming().voiceState(voice(2));
  const auto* suggested = std::get_if<VoiceState::Suggested>(&state.value);
  ASSERT_TRUE(suggested && suggested->name);
  const auto lines = SpeakerLines::make(&*model->naming().context(), model->lines().shownLines(), "Sam");
  const auto evidence =
      SpeakerEvidenceOf::evidence(&*model->naming().context(), voice(2), lines, model->lines().shownLines());
  ASSERT_TRUE(evidence);
  const auto* said = std::get_if<SpeakerEvidence::Proposal::Said>(&evidence->proposal.value);
  ASSERT_TRUE(said) << "one person, though spelt two ways";
  EXPECT_EQ(said->name, *suggested->name) << "the guess and the speaker pane spell the name alike";
  EXPECT_EQ(said->name, "ADA") << "the spelling of the earliest mark";
  // The times come out in ascending order, although the mark at 6.5 was added after the one at 7.
  EXPECT_EQ(said->times, (std::vector<double>{6.5, 7}));
  EXPECT_EQ(suggested->at, 6.5);
}

}  // namespace
}  // namespace tallowmere::library
