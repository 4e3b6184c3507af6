/*
 * Moves turns of a transcript to other voices through naming(), then undoes and redoes the moves.
 * A test opens a record, makes the move, calls settle() and reads the result back with onDisk();
 * the settling has to come before the reading. What the store was told, the events sent and the
 * number of writes show the side effects. The lines part supplies selections of turns, which last
 * or fall with the transcript's result.
 */
#include <gtest/gtest.h>

#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/tests/NamingFixture.hpp"
#include "core/Naming/SpeakerEvidence.hpp"
#include "core/Undo/tests/UndoManagerProbe.hpp"

namespace tallowmere::library {
namespace {

// Keeps the turns' order and repeats, so position 3 of the result is the voice of turn 3 and whole
// transcripts can be compared at once.
std::vector<base::UUID> voicesOfTurns(const Transcript& transcript) {
  std::vector<base::UUID> voices;
  for (const auto& turn : transcript.turns) voices.push_back(turn.voiceID);
  return voices;
}

using TurnMovesTest = NamingTest;

// One undo step covers the whole move, though the turns came from different voices; a single undo
// must restore them all.
TEST_F(TurnMovesTest, MovesOnlyTurnsOnOtherVoicesAndUndoGivesEachItsOwnVoiceBack) {
  model->openRecord().select(recordID(1), OpenSource::list);
  const auto before = voicesOfTurns(transcript);
  // The transcript has five turns, so 99 names none and is passed over without spoiling the rest
  // of the move.
  model->naming().moveTurns({1, 2, 3, 99}, voice(2));
  settle();
  EXPECT_EQ(voicesOfTurns(onDisk()), (std::vector{voice(1), voice(2), voice(2), voice(2), voice(2)}));
  ASSERT_FALSE(app->storeTold.empty());
  EXPECT_EQ(app->storeTold.back().edit, RecordStore::Edit::turnMoved);
  // Held in a local so that the reference taken from it stays valid.
  const auto recorded = events();
  const auto& last = recorded.back();
  EXPECT_EQ(last.name, "turn_reassigned");
  EXPECT_EQ(last.properties.at("to"), marlowgate::JSONValue("unnamed"));
  EXPECT_EQ(last.properties.at("voice_made"), marlowgate::JSONValue(false));

  // Another record is opened first, so the undo has to find its way back to record 1 and select it
  // again.
  model->openRecord().select(recordID(2), OpenSource::list);
  model->undoManager().undo();
  settle();
  EXPECT_EQ(*model->openRecord().selection, recordID(1));
  EXPECT_EQ(voicesOfTurns(onDisk()), before) << "each turn back on its own former voice";
  model->undoManager().redo();
  settle();
  EXPECT_EQ(voicesOfTurns(onDisk()), (std::vector{voice(1), voice(2), voice(2), voice(2), voice(2)}));

  // Both counts are taken just before the move, so that an empty move shows up as neither a write
  // nor an undo step.
  const int writes = app->transcriptWrites;
  const auto steps = probeOf(model->undoManager()).undoCount();
  model->naming().moveTurns({1, 4}, voice(2));
  settle();
  EXPECT_EQ(app->transcriptWrites, writes) << "turns already on the voice: nothing to do";
  EXPECT_EQ(probeOf(model->undoManager()).undoCount(), steps);
}

// The made voice has to appear, vanish and reappear along with the turn that is moved to it.
TEST_F(TurnMovesTest, AMoveToSomebodyWithoutAVoiceMakesOneAndItsUndoRemovesIt) {
  model->openRecord().select(recordID(1), OpenSource::list);
  const auto offered = model->naming().people(voice(4));
  auto grace = std::find_if(offered.begin(), offered.end(), [](const MovePerson& p) { return p.name == "Ada"; });
  ASSERT_NE(grace, offered.end());
  EXPECT_TRUE(grace->isAttendee);
  EXPECT_FALSE(grace->voiceID) << "Ada's voice is only suggested, not named";

  model->naming().moveTurn(3, *grace);
  settle();
  Transcript written = onDisk();
  ASSERT_EQ(written.voices.size(), 5u);
  const Transcript::Voice made = written.voices.back();
  // Four voices existed, so the new one is number 5. Its spoken seconds stay 0 even though a turn
  // now belongs to it.
  EXPECT_EQ(made.number, 5);
  EXPECT_EQ(made.secondsSpoken.value, 0);
  EXPECT_EQ(written.turns[3].voiceID, made.id);
  EXPECT_EQ(written.choice(made.id), Transcript::Choice::name("Ada"));
  EXPECT_EQ(events().back().properties.at("voice_made"), marlowgate::JSONValue(true));
  EXPECT_EQ(events().back().properties.at("to"), marlowgate::JSONValue("named"));

  // Undoing sends no event of its own, so the count must not change.
  const auto eventCount = events().size();
  model->undoManager().undo();
  settle();
  written = onDisk();
  EXPECT_EQ(written.voices.size(), 4u);
  EXPECT_TRUE(std::none_of(written.names.begin(), written.names.end(), [&](const Transcript::Name& n) {
    return n.voiceID == made.id;
  })) << "the made voice's names go outright";
  EXPECT_EQ(written.turns[3].voiceID, voice(4));
  EXPECT_EQ(events().size(), eventCount);
  model->undoManager().redo();
  settle();
  EXPECT_EQ(onDisk().turns[3].voiceID, made.id) << "the voice is made again with its own identity";
}

// A voice made for the user is marked by isUser and has no name chosen, unlike the one made for
// Ada.
TEST_F(TurnMovesTest, AMoveToTheUserWithoutAVoiceMakesTheUsersVoiceWithoutAName) {
  // Taking out the first voice leaves the user without one, and its turn goes too so that no turn
  // points to a voice that is gone. The later turns move down by one: turn 2 below is the former
  // turn 3, on voice 4, which is why people() is asked about voice 4.
  transcript.voices.erase(transcript.voices.begin());
  transcript.turns.erase(transcript.turns.begin());
  // Replaced before the record is selected, so that it opens with the changed transcript.
  app->transcripts[folder(1)] = transcript;
  model->openRecord().select(recordID(1), OpenSource::list);
  const auto offered = model->naming().people(voice(4));
  auto user = std::find_if(offered.begin(), offered.end(), [](const MovePerson& p) { return p.isUser; });
  ASSERT_NE(user, offered.end());
  EXPECT_EQ(user->id(), "user:sam");
  model->naming().moveTurn(2, *user);
  settle();
  const Transcript written = onDisk();
  EXPECT_TRUE(written.voices.back().isUser);
  EXPECT_EQ(written.choice(written.voices.back().id), Transcript::Choice::none());
  EXPECT_EQ(events().back().properties.at("to"), marlowgate::JSONValue("user"));
}

TEST_F(TurnMovesTest, MovesTheTranscriptTurnsOfTheSelectedLines) {
  model->openRecord().select(recordID(1), OpenSource::list);
  model->lines().selectTurn(3, false, false);
  model->lines().selectTurn(4, false, true);
  model->naming().moveSelectedTurns(voice(3));
  settle();
  EXPECT_EQ(voicesOfTurns(onDisk()), (std::vector{voice(1), voice(2), voice(3), voice(3), voice(3)}));
}

// The result's ID decides whether a selection is kept, not the time of the transcript.
TEST_F(TurnMovesTest, ASelectionOfTurnsLastsUntilTheTranscriptComesFromAnotherResult) {
  struct Case {
    const char* name;
    bool otherResult;
    std::set<std::int64_t> kept;
  };
  const Case cases[] = {
      {"the same result rebuilt", false, {3, 4}},
      {"a transcript of another transcription", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app->transcripts[folder(1)] = transcript;
    // Closes the record between cases, so that the second does not start from the first one's
    // selection.
    model->openRecord().select(std::nullopt);
    model->openRecord().select(recordID(1), OpenSource::list);
    model->lines().selectTurn(3, false, false);
    model->lines().selectTurn(4, false, true);
    Transcript rebuilt = transcript;
    // Both cases get a newer time; the second gets another result ID as well, which makes that ID
    // the one difference between them.
    rebuilt.updatedAt = at("2025-03-04T11:00:00.000+01:00");
    if (c.otherResult) rebuilt.resultID = base::UUID::nameBased(base::UUID{}, "another result");
    app->transcripts[folder(1)] = rebuilt;
    model->openRecord().reopen();
    EXPECT_EQ(*model->lines().selectedTurns, c.kept);
  }
}

// An undo checks the turns as they stand before writing, so a change made since the move is not
// overwritten.
TEST_F(TurnMovesTest, AnUndoRefusesWhenTheMovedTurnsAreNoLongerAsTheMoveLeftThem) {
  model->openRecord().select(recordID(1), OpenSource::list);
  model->naming().moveTurns({3}, voice(2));
  settle();
  // The transcript is rebuilt meanwhile (a reset elsewhere): turn 3 is back on voice 4.
  Transcript rebuilt = transcript;
  rebuilt.updatedAt = at("2025-03-06T10:00:00.000+01:00");
  app->transcripts[folder(1)] = rebuilt;
  // The row gets the rebuilt transcript's stamp and is published before refreshOpen(), so store,
  // folder and open record agree on the new version when the undo runs.
  auto s = app->snapshot;
  s.records[0].transcriptUpdatedAt = rebuilt.updatedAt;
  app->publish(s);
  model->openRecord().refreshOpen();

  const int writes = app->transcriptWrites;
  model->undoManager().undo();
  settle();
  EXPECT_EQ(app->transcriptWrites, writes) << "nothing written over the rebuilt transcript";
  EXPECT_EQ(model->naming().context()->transcript.turns[3].voiceID, voice(4));
  EXPECT_FALSE(model->undoManager().canRedo()) << "a refused undo leaves no redo";
}

}  // namespace
}  // namespace tallowmere::library
