/*
 * Moves, removes and plays the marks that tie an attendee to a moment of a record, and checks the
 * details file, the voice suggestions, undo and the player after each act. The details on disk are
 * the measure: tests read them again after an act instead of trusting the model. A record has to
 * be selected before its marks can be acted on. Ending a mark keeps it in the file with a reason,
 * which is what lets undo bring it back under its own id.
 */
#include <gtest/gtest.h>

#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/tests/NamingFixture.hpp"
#include "core/Undo/tests/UndoManagerProbe.hpp"

namespace tallowmere::library {
namespace {

using Reason = RecordingDetails::Mark::DeletedReason;

class MarksTest : public NamingTest {
 protected:
  // Reads the file anew at each call. If it cannot be read, empty details come back and the checks
  // on marks fail.
  RecordingDetails detailsOnDisk() const { return DetailsStore::read(folder(1)).value_or(RecordingDetails{}); }
  // The pointer leads into the details passed in, so the caller must keep them in a variable while
  // using it. An id that is not there gives null.
  const RecordingDetails::Mark* markOnDisk(const RecordingDetails& read, const base::UUID& id) const {
    for (const auto& m : read.marks)
      if (m.id == id) return &m;
    return nullptr;
  }
  // Taken from the fixture's own copy, not from disk, so the ids still name the first two marks
  // after an act has changed the file. Ada's mark is at 7 s and Bob's at 21 s.
  base::UUID adaMark() const { return details.marks[0].id; }
  base::UUID bobMark() const { return details.marks[1].id; }
};

TEST_F(MarksTest, MovingAndRemovingMarksRewritesTheDetailsAndLandsTheMarksAgain) {
  struct Case {
    const char* name;
    std::function<void(LibraryModel&)> act;
    VoiceState voice2;  // the suggestion the marks now make for voice 2
    VoiceState voice3;
    Reason reason;  // of the mark the act ended
    base::UUID ended;
  };
  const Case cases[] = {
      {"Ada's mark given to Bob", [this](LibraryModel& m) { m.naming().moveMoment(adaMark(), bob.id); },
       // Bob's two marks land on two voices; the earlier one wins his proposal.
       VoiceState{VoiceState::Suggested{"Bob", 7.0}}, VoiceState{VoiceState::Unnamed{}}, Reason::reassigned, adaMark()},
      {"Bob's mark removed", [this](LibraryModel& m) { m.naming().removeMoment(bobMark()); },
       VoiceState{VoiceState::Suggested{"Ada", 7.0}}, VoiceState{VoiceState::Unnamed{}}, Reason::removed, bobMark()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts both marks back on disk for each case. The record is then closed and opened again, so
    // that the model reads this file and not the outcome of the case before.
    ASSERT_TRUE(DetailsStore::write(details, folder(1), app->env.identifiers.userID));
    model->openRecord().select(std::nullopt);
    model->openRecord().select(recordID(1), OpenSource::list);
    // Counted after the record is opened, so events from opening it do not mix with the one the
    // act records.
    const auto eventCount = events().size();
    c.act(*model);
    const auto read = detailsOnDisk();
    const auto* ended = markOnDisk(read, c.ended);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->deletedReason, c.reason);
    EXPECT_EQ(model->naming().voiceState(voice(2)), c.voice2);
    EXPECT_EQ(model->naming().voiceState(voice(3)), c.voice3);
    EXPECT_EQ(events().size(), eventCount + 1);
    EXPECT_EQ(events().back().properties.at("name"), marlowgate::JSONValue("mark_changed"));
    ASSERT_FALSE(app->handed.empty());
    EXPECT_EQ(app->handed.back().first.marks, read.marks) << "the store is handed the written details";

    model->undoManager().undo();
    const auto undone = detailsOnDisk();
    EXPECT_TRUE(markOnDisk(undone, c.ended)->isPresent()) << "the mark is back under its own id";
    EXPECT_FALSE(markOnDisk(undone, c.ended)->deletedReason);
    // For the moved mark, undo has to end the copy made for Bob as well as bring Ada's back;
    // otherwise three marks would be present.
    EXPECT_EQ(undone.presentMarks().size(), 2u);
    EXPECT_EQ(model->naming().voiceState(voice(2)), (VoiceState{VoiceState::Suggested{"Ada", 7.0}}));
    EXPECT_EQ(events().size(), eventCount + 1) << "undo records nothing";

    // Redo must make the suggestions again as well, not only rewrite the file.
    model->undoManager().redo();
    EXPECT_EQ(model->naming().voiceState(voice(2)), c.voice2);
    EXPECT_EQ(model->naming().voiceState(voice(3)), c.voice3);
  }
}

TEST_F(MarksTest, AMovedMarkTakesANewIdEachTime) {
  model->openRecord().select(recordID(1), OpenSource::list);
  model->naming().moveMoment(adaMark(), bob.id);
  model->undoManager().undo();
  model->undoManager().redo();
  const auto present = detailsOnDisk().presentMarks();
  ASSERT_EQ(present.size(), 2u);
  std::set<base::UUID> ids;
  for (const auto& m : detailsOnDisk().marks) ids.insert(m.id);
  // The move adds a third mark. Undo ends that one but leaves it in the file, and redo adds a
  // fourth instead of reviving it, so four ids stand in the file while two marks are present.
  EXPECT_EQ(ids.size(), 4u) << "the two first marks, the moved one, and the one redo made";
  // A moved mark keeps its time, so the present one at 7 s is the one that changed hands.
  const auto moved = std::find_if(present.begin(), present.end(), [&](const auto& m) { return m.at.value == 7; });
  EXPECT_EQ(moved->attendeeID, bob.id);
}

TEST_F(MarksTest, AMarkMoveKeepsADetailsWriteQueuedBeforeIt) {
  model->openRecord().select(recordID(1), OpenSource::list);
  // Another part of the program renames the record through the writer queue just before.
  app->fileWriter.async([this] {
    auto read = DetailsStore::read(folder(1));
    read->title = "Renamed elsewhere";
    (void)DetailsStore::write(*read, folder(1), app->env.identifiers.userID);
  });
  // The write above may still be waiting in the queue at this point. The move must read the
  // details only after it, or it would write the old title back. It must also have written its own
  // change when it returns, since the file is read on the next line.
  model->naming().moveMoment(adaMark(), bob.id);
  const auto read = detailsOnDisk();
  EXPECT_EQ(read.title, "Renamed elsewhere");
  EXPECT_EQ(markOnDisk(read, adaMark())->deletedReason, Reason::reassigned);
}

TEST_F(MarksTest, OffersEveryOtherPresentAttendeeAndNothingHappensToAMarkThatIsNotThere) {
  model->openRecord().select(recordID(1), OpenSource::list);
  auto names = [](const std::vector<RecordingDetails::Attendee>& list) {
    std::vector<std::string> out;
    for (const auto& a : list) out.push_back(a.name);
    return out;
  };
  EXPECT_EQ(names(model->naming().moveTargets(adaMark())), std::vector<std::string>{"Bob"});
  // An id that matches no mark has no attendee to leave out, so both are offered.
  EXPECT_EQ(names(model->naming().moveTargets(base::UUID::random())), (std::vector<std::string>{"Ada", "Bob"}));

  // An act that changes nothing must not leave an undo step, or the person would press undo and
  // see nothing happen.
  const auto steps = probeOf(model->undoManager()).undoCount();
  model->naming().moveMoment(adaMark(), ada.id);       // to its own attendee
  model->naming().removeMoment(base::UUID::random());  // no such mark
  EXPECT_EQ(probeOf(model->undoManager()).undoCount(), steps);
  EXPECT_EQ(detailsOnDisk().marks, details.marks);
}

TEST_F(MarksTest, AMarkPlaysTheStretchAroundItAndPlayingItAgainOrRemovingItStopsIt) {
  model->openRecord().select(recordID(1), OpenSource::list);
  FixturePlayer& player = app->fixturePlayer;
  // The player needs this record loaded before it can play a clip, so it is opened here only if
  // selecting the record has not done so.
  if (player.loadedRecordID() != recordID(1)) player.open(recordID(1), folder(1), 60, 0, std::nullopt);
  using Stretch = std::pair<double, double>;

  model->naming().playMoment(adaMark());
  ASSERT_EQ(player.moments, std::vector<Stretch>{Stretch(1, 9)}) << "6 s before the mark at 7 s to 2 s after";
  EXPECT_EQ(*model->naming().playingMoment, adaMark());
  model->naming().playMoment(bobMark());
  // Bob's mark at 21 s gives 21 - 6 = 15 to 21 + 2 = 23.
  EXPECT_EQ(player.moments.back(), Stretch(15, 23)) << "another mark's clip replaces the one playing";
  EXPECT_EQ(*model->naming().playingMoment, bobMark());
  model->naming().playMoment(bobMark());
  EXPECT_FALSE(player.playsMoment()) << "a second press stops the clip";
  EXPECT_EQ(player.momentStops, 1);
  // The second press stops the clip without asking the player for a new one, so the number of
  // clips started stays at two.
  EXPECT_EQ(player.moments.size(), 2u);

  model->naming().playMoment(base::UUID::random());
  EXPECT_EQ(player.moments.size(), 2u) << "no such mark plays nothing";

  // Started again because the clip must be playing when its mark is removed. The third start is
  // the last one the checks below allow.
  model->naming().playMoment(bobMark());
  ASSERT_TRUE(player.playsMoment());
  model->naming().removeMoment(bobMark());
  EXPECT_FALSE(player.playsMoment()) << "removing the mark whose clip plays stops the clip";
  EXPECT_EQ(player.momentStops, 2);
  model->naming().playMoment(bobMark());
  EXPECT_EQ(player.moments.size(), 3u) << "a removed mark plays nothing";

  app->hasStore = true;
  RecordingFileRow elsewhere;
  elsewhere.id = base::UUID::random();
  elsewhere.recordID = recordID(1);
  elsewhere.kind = SyncObjectKind::audio;
  elsewhere.fileName = "microphone.caf";
  elsewhere.state = RecordingFileState::onService;
  app->fileRows = {elsewhere};
  // The version goes up together with the rows so that the change to them is noticed.
  ++app->fileRowsVersion;
  // Ada's mark is still present and played before, so only the place of the audio can be the
  // reason that nothing starts.
  model->naming().playMoment(adaMark());
  EXPECT_EQ(player.moments.size(), 3u) << "audio still elsewhere plays nothing";
}

}  // namespace
}  // namespace tallowmere::library
