/*
 * Tests the life of the open record: it is built from the details file and transcript in its
 * folder, refreshed when the store's snapshot changes, and closed when its row goes or several
 * records are selected. The stamps in the store row decide whether a refresh reads the files
 * again, so tests that change a file behind the model also publish a new stamp when they want it
 * noticed. Renames and other edits go to the details file and then to the store. Writes to record
 * files share one queue, and opening and editing have to keep its order.
 */
#include <gtest/gtest.h>

#include "core/Formats/DetailsStore.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/tests/LibraryFixture.hpp"
#include "core/TranscriptOutput/tests/TranscriptFixtures.hpp"

namespace tallowmere::library {
namespace {

using Body = OpenRecord::Body;

// Three records whose folders lie in the test's recordings folder, each with its details file and
// a transcript of two turns; the store rows carry other titles than the files, so a test sees
// which of the two a value came from.
class LibraryOpeningTest : public LibraryTest {
 protected:
  // The base class is set up first, and make() has to run before app and model are used. The
  // details become real files, while the transcripts live only in app->transcripts, keyed by
  // folder. A test can therefore delete a details.json on disk but removes a transcript from the
  // map.
  void SetUp() override {
    LibraryTest::SetUp();
    make();
    RecordStoreSnapshot s;
    for (int n = 1; n <= 3; ++n) {
      const auto folder = root / "Recordings" / ("Record " + std::to_string(n));
      std::filesystem::create_directories(folder);
      RecordingDetails details;
      details.id = id(n);
      details.title = "Details title " + std::to_string(n);
      details.startedAt = at("2025-03-04T09:05:00.000+01:00");
      details.length = Seconds(60);
      RecordingDetails::Attendee ada;
      ada.name = "Ada";
      details.attendees = {ada};
      EXPECT_TRUE(DetailsStore::write(details, folder, app->env.identifiers.userID));

      Transcript transcript;
      // Voice 1 is the person's own. With the attendee Ada it makes the two people the first test
      // expects.
      transcript.voices = {fixtures::voiceRecord(1, true), fixtures::voiceRecord(2)};
      transcript.turns = {fixtures::turn(1, 0, 5, "Hello."), fixtures::turn(2, 6, 10, "Hi.")};
      app->transcripts[folder] = transcript;

      RecordRow row;
      row.id = id(n);
      row.title = "Row title " + std::to_string(n);
      row.folderPath = folder.string();
      row.startedAt = at("2025-03-04T09:05:00.000+01:00");
      row.length = 60;
      row.state = RecordRow::State::named;
      row.audioAvailable = true;
      // Both stamps start at the same fixed time, and a test moves one to make a refresh read the
      // files again.
      row.detailsUpdatedAt = at("2025-03-04T10:00:00.000+01:00");
      row.transcriptUpdatedAt = at("2025-03-04T10:00:00.000+01:00");
      s.records.push_back(row);
    }
    app->publish(s);
  }

  // Must build the same path as SetUp, because it is also the key into app->transcripts.
  std::filesystem::path folder(int n) const { return root / "Recordings" / ("Record " + std::to_string(n)); }
  // A details file that cannot be read gives an empty title, so a comparison fails instead of the
  // test reading an empty optional.
  std::string titleOnDisk(int n) const { return DetailsStore::read(folder(n)).value_or(RecordingDetails{}).title; }

  // The store takes a write of the record's details: a new stamp in a new snapshot.
  void detailsChangedInStore(int n) {
    // Records are numbered from 1, so record n is row n - 1. The stamp is a fixed time one day
    // after SetUp's, which means a second call for the same record would move nothing.
    auto s = app->snapshot;
    s.records[std::size_t(n - 1)].detailsUpdatedAt = at("2025-03-05T10:00:00.000+01:00");
    app->publish(s);
  }

  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const auto& event : events()) names.emplace_back(event.name);
    return names;
  }
};

TEST_F(LibraryOpeningTest, OpensARecordFromItsFilesAndRefreshesWithoutRereadingThemWhileTheStampsStand) {
  model->openRecord().select(id(1), OpenSource::list);
  ASSERT_TRUE(model->open());
  EXPECT_EQ(model->open()->title, "Details title 1");
  ASSERT_TRUE(model->open()->body.as<Body::Lines>());
  EXPECT_EQ(model->open()->people, 2) << "Ada and the person's own voice";
  EXPECT_EQ(app->held, std::vector{folder(1)});
  EXPECT_EQ(app->transcriptReads, 1);

  // Progress of other work moves the snapshot, not this record's files: nothing is read again,
  // so a details file gone meanwhile is not noticed.
  std::filesystem::remove(folder(1) / "details.json");
  app->transcribing = id(2);
  app->publish(app->snapshot);
  model->openRecord().refreshOpen();
  EXPECT_EQ(model->open()->title, "Details title 1");
  EXPECT_EQ(app->transcriptReads, 1);

  // The moved stamp forces a new reading. The details file is gone by now, so the title falls back
  // to the store row's.
  detailsChangedInStore(1);
  model->openRecord().refreshOpen();
  EXPECT_EQ(model->open()->title, "Row title 1") << "the record was read again, without its details";
  EXPECT_EQ(app->transcriptReads, 1) << "without details there are no lines to build";
  EXPECT_EQ(app->releases, 1) << "the first hold ended when the record was read again";
}

TEST_F(LibraryOpeningTest, RecordsWhereARecordWasOpenedFromOnlyWhenItChanges) {
  struct Case {
    std::string shows;
    std::function<void(LibraryModel&)> act;
    std::vector<std::string> events;
    std::optional<base::UUID> open;
  };
  // The cases run in order on one model, and each starts from what the one before left open. The
  // second records no event only because the first has already opened record 1.
  const std::vector<Case> cases = {
      {"from the list", [](LibraryModel& m) { m.openRecord().selectRecords({id(1)}); }, {"record_opened"}, id(1)},
      {"again: only a refresh", [](LibraryModel& m) { m.openRecord().select(id(1), OpenSource::search); }, {}, id(1)},
      {"no source, no event", [](LibraryModel& m) { m.openRecord().select(id(2)); }, {}, id(2)},
      {"nothing with a source",
       [](LibraryModel& m) { m.openRecord().select(std::nullopt, OpenSource::notification); },
       {},
       std::nullopt},
      {"several: nothing open",
       [](LibraryModel& m) {
         m.openRecord().selectRecords({id(1), id(3)});
       },
       {},
       std::nullopt},
  };
  std::size_t seen = 0;
  for (const auto& c : cases) {
    c.act(*model);
    auto names = eventNames();
    // Compares only the events added by this case: seen is how many there were after the case
    // before, so a case that records none yields an empty slice.
    EXPECT_EQ(std::vector(names.begin() + std::ptrdiff_t(seen), names.end()), c.events) << c.shows;
    seen = names.size();
    EXPECT_EQ(model->open() ? std::optional(model->open()->id) : std::nullopt, c.open) << c.shows;
  }
  EXPECT_EQ(*model->openRecord().selectedRecords, (std::set{id(1), id(3)}));
}

TEST_F(LibraryOpeningTest, SelectingSeveralRecordsPausesTheRecordPlayingAndItsPlaceIsKept) {
  model->openRecord().select(id(1));
  ASSERT_EQ(app->fixturePlayer.loaded, id(1)) << "a transcribed record is loaded into the player";
  app->fixturePlayer.play();
  app->fixturePlayer.seek(42);
  // The record playing is one of the two selected, yet with several selected nothing is open, so
  // the player pauses.
  model->openRecord().selectRecords({id(1), id(2)});
  EXPECT_FALSE(model->open());
  EXPECT_EQ(app->fixturePlayer.playerState, LibraryPlayer::State::paused);

  model->openRecord().select(id(2));
  EXPECT_EQ(model->lines().playheads.at(id(1)), 42) << "the place of the record left is kept";
  model->openRecord().select(id(1));
  // The player is given the kept place together with the record, so playback resumes at 42 and not
  // at the start.
  EXPECT_EQ(app->fixturePlayer.openings.back(), (FixturePlayer::Opening{id(1), 42})) << "back at its place";
}

TEST_F(LibraryOpeningTest, ARecordGoneFromTheStoreClosesAndStaysSelected) {
  model->openRecord().select(id(2));
  model->openRecord().playWhenFetched.set(true);
  model->openRecord().refreshOpen();
  EXPECT_TRUE(*model->openRecord().playWhenFetched) << "refreshing the same record keeps the wish to play";
  auto s = app->snapshot;
  // begin() + 1 is record 2, the one open.
  s.records.erase(s.records.begin() + 1);
  app->publish(s);
  model->openRecord().refreshOpen();
  EXPECT_FALSE(model->open());
  // The wish to play belongs to the open record and ends with it, or it could start a record
  // opened later.
  EXPECT_FALSE(*model->openRecord().playWhenFetched);
  // The selection outlives the row, so a selected id does not prove that a record is open.
  EXPECT_EQ(*model->openRecord().selection, id(2));
  EXPECT_EQ(app->releases, 1);
}

// The select has to let the queue run dry before it reads. Otherwise the title would depend on
// which of the two reached the file first.
TEST_F(LibraryOpeningTest, OpeningWaitsForTheRecordFileWritesQueuedBefore) {
  // A write queued by another part of the program is on disk before the record is read.
  app->fileWriter.async([&] {
    auto details = *DetailsStore::read(folder(1));
    details.title = "Written just before";
    (void)DetailsStore::write(details, folder(1), app->env.identifiers.userID);
  });
  model->openRecord().select(id(1));
  EXPECT_EQ(model->open()->title, "Written just before");
}

TEST_F(LibraryOpeningTest, RenamesTheOpenRecordOnDiskAndInTheStoreWithUndoAndRedo) {
  // The model has no texts of its own for undo steps and asks this callback, which here returns
  // the action's plain name, "renameRecord".
  model->undoActionName = [](LibraryUndoAction action) { return std::string(base::toText(action)); };
  model->openRecord().select(id(1));
  // The spaces and the line break around the title are trimmed before it is written.
  model->openRecord().renameRecord("  Weekly planning \n");
  EXPECT_EQ(titleOnDisk(1), "Weekly planning");
  EXPECT_EQ(model->open()->title, "Weekly planning");
  EXPECT_EQ(app->titles, (std::vector<std::pair<base::UUID, std::string>>{{id(1), "Weekly planning"}}));
  ASSERT_EQ(app->handed.size(), 1u);
  EXPECT_EQ(app->handed[0].first.title, "Weekly planning");
  EXPECT_EQ(model->undoManager().undoActionName(), "renameRecord");

  // With record 2 open, an undo that worked on whichever record is open would change the wrong
  // file. The check of record 2's title below covers that.
  model->openRecord().select(id(2));
  model->undoManager().undo();
  EXPECT_EQ(*model->openRecord().selection, id(1)) << "undo shows the record first";
  EXPECT_EQ(titleOnDisk(1), "Details title 1");
  EXPECT_EQ(model->open()->title, "Details title 1");
  model->undoManager().redo();
  EXPECT_EQ(titleOnDisk(1), "Weekly planning");
  EXPECT_EQ(titleOnDisk(2), "Details title 2");

  // Held in one local so that begin() and end() belong to the same vector.
  const auto recorded = events();
  auto renamed = std::count_if(recorded.begin(), recorded.end(), [](const SeenEvent& event) {
    // The name is tested first because at() throws on a missing key, and other events need not
    // have this property.
    return event.name == "feature_used" && event.properties.at("name") == marlowgate::JSONValue("record_renamed");
  });
  EXPECT_EQ(renamed, 1) << "undo and redo are no new renames";
}

TEST_F(LibraryOpeningTest, RenamesNothingWhereTheTitleStaysOrTheFolderCannotBeReached) {
  model->openRecord().select(id(1));
  const auto before = DetailsStore::read(folder(1))->updatedAt;
  // Trimmed, this equals the present title, so the rename stops before it touches the file, the
  // store or the undo stack.
  model->openRecord().renameRecord("Details title 1 ");
  EXPECT_EQ(DetailsStore::read(folder(1))->updatedAt, before) << "nothing written";
  EXPECT_FALSE(model->undoManager().canUndo());

  auto s = app->snapshot;
  // The folder is still there on disk, so it is the row's availability alone that stops the
  // rename.
  s.records[0].availability = RecordRow::Availability::unreachable;
  app->publish(s);
  model->openRecord().refreshOpen();
  model->openRecord().renameRecord("Other");
  EXPECT_EQ(titleOnDisk(1), "Details title 1");
  EXPECT_TRUE(app->titles.empty());
}

TEST_F(LibraryOpeningTest, AStoreThatFailsToTakeTheTitleIsShownAndTheFileKeepsIt) {
  app->titleWrites = false;
  model->openRecord().select(id(1));
  model->openRecord().renameRecord("Kept on disk");
  EXPECT_EQ(titleOnDisk(1), "Kept on disk");
  // The file is written before the store is told, so a store that refuses leaves the new title on
  // disk, with a message and an undo step.
  EXPECT_EQ(*model->actionMessage, LibraryMessage{LibraryMessage::WriteFailed{}});
  EXPECT_TRUE(model->undoManager().canUndo());
}

TEST_F(LibraryOpeningTest, AnEditOfTheDetailsKeepsAWriteQueuedWhileItRuns) {
  model->openRecord().select(id(1));
  // The change queued inside the edit must run after the edit is written. Were it to run between
  // the edit's read and its write, Grace would be lost; if it read the old file and wrote last,
  // the title "Ours" would be.
  const bool written = model->openRecord().changeDetails(id(1), [&](RecordingDetails& details) {
    // Another part of the program queues its own change of the same file meanwhile.
    app->fileWriter.async([&] {
      auto theirs = *DetailsStore::read(folder(1));
      RecordingDetails::Attendee grace;
      grace.name = "Grace";
      theirs.attendees.push_back(grace);
      (void)DetailsStore::write(theirs, folder(1), app->env.identifiers.userID);
    });
    details.title = "Ours";
  });
  EXPECT_TRUE(written);
  // Waits for the queue to empty, so that the other change is on disk before the file is read.
  app->fileWriter.sync([] {});
  const auto details = *DetailsStore::read(folder(1));
  EXPECT_EQ(details.title, "Ours");
  ASSERT_EQ(details.attendees.size(), 2u);
  EXPECT_EQ(details.attendees[1].name, "Grace");
}

TEST_F(LibraryOpeningTest, EditsTheDetailsOfAListedRecordAndRebuildsTheOpenOne) {
  model->openRecord().select(id(1));
  const auto heldBefore = app->held.size();
  EXPECT_TRUE(
      model->openRecord().changeDetails(id(2), [](RecordingDetails& details) { details.updatedAt = Timestamp{}; }));
  EXPECT_EQ(app->held.size(), heldBefore + 1) << "a record not open is held for the edit alone";
  EXPECT_NE(DetailsStore::read(folder(2))->updatedAt, Timestamp{}) << "the edit is stamped after the change";
  EXPECT_EQ(model->open()->title, "Details title 1");

  EXPECT_TRUE(model->openRecord().changeDetails(id(1), [](RecordingDetails& details) { details.title = "Changed"; }));
  EXPECT_EQ(model->open()->title, "Changed");
  // Both edits were handed on, the one to the listed record as well as the one to the open record.
  EXPECT_EQ(app->handed.size(), 2u);

  int called = 0;
  // No row has this id, so there is nothing to edit and the change is never called. The same holds
  // below for record 3, whose details file is gone.
  EXPECT_FALSE(model->openRecord().changeDetails(id(9), [&](RecordingDetails&) { ++called; }));
  std::filesystem::remove(folder(3) / "details.json");
  EXPECT_FALSE(model->openRecord().changeDetails(id(3), [&](RecordingDetails&) { ++called; }));
  EXPECT_EQ(called, 0);
  EXPECT_FALSE(model->actionMessage->has_value());
}

}  // namespace
}  // namespace tallowmere::library

namespace tallowmere::library {
namespace {

// The open record follows its transcription as the store and the queue move on, without being
// chosen again: queued, taken by the queue, failed, taken again on retry, written.
TEST_F(LibraryOpeningTest, TheOpenRecordFollowsItsTranscriptionFromQueueToTranscript) {
  // The finished transcript is kept aside and handed back in the last case. Without it and its
  // stamp, the record opens as one still being transcribed.
  const Transcript written = app->transcripts[folder(1)];
  app->transcripts.erase(folder(1));
  auto s = app->snapshot;
  s.records[0].state = RecordRow::State::transcribing;
  s.records[0].transcriptUpdatedAt.reset();
  app->publish(s);
  model->openRecord().select(id(1));
  const TranscriptionProgress firstOfTwo{TranscriptionProgress::Parts{0, 2, 0.5}};

  struct Case {
    std::string shows;
    std::function<void()> arrange;
    std::function<bool(const OpenRecord&)> holds;
  };
  // The cases are stages of one run and depend on their order, since each arrange changes only
  // what differs from the stage before.
  const std::vector<Case> cases = {
      {"queued", [] {}, [](const OpenRecord& r) { return r.body.as<LibraryRowState::Transcribing>() != nullptr; }},
      {"taken by the queue: its progress",
       [&] {
         // No snapshot is published here, so the refresh has to ask the queue itself what it is
         // working on.
         app->transcribing = id(1);
         app->progress = firstOfTwo;
       },
       [&](const OpenRecord& r) {
         return r.body == OpenRecord::Body{LibraryRowState::Transcribing{firstOfTwo}} &&
                r.state == LibraryRowState{LibraryRowState::Transcribing{firstOfTwo}};
       }},
      {"failed",
       [&] {
         // The queue must let go of the record first, because while it holds the record its word
         // wins over a failure in the store.
         app->transcribing.reset();
         auto next = app->snapshot;
         next.records[0].state = RecordRow::State::failed;
         next.records[0].failureCode = "transcription.unreachable";
         app->publish(next);
       },
       [](const OpenRecord& r) { return r.body.as<LibraryRowState::Failed>() && r.canRetry(); }},
      {"retried: the queue's word wins over the failure the store last heard", [&] { app->transcribing = id(1); },
       [](const OpenRecord& r) {
         return r.body.as<LibraryRowState::Transcribing>() && r.state.is<LibraryRowState::Transcribing>();
       }},
      {"written, one voice to name",
       [&] {
         app->transcribing.reset();
         app->transcripts[folder(1)] = written;
         auto next = app->snapshot;
         next.records[0].state = RecordRow::State::held;
         next.records[0].failureCode.reset();
         // Two voices with one named leave 2 - 1 = 1 still to name, the number the state carries.
         next.records[0].voices = 2;
         next.records[0].voicesNamed = 1;
         // The stamp was empty until now; setting it tells the refresh that there is a transcript
         // to read.
         next.records[0].transcriptUpdatedAt = at("2025-03-05T11:00:00.000+01:00");
         app->publish(next);
       },
       [](const OpenRecord& r) {
         return r.body.as<OpenRecord::Body::Lines>() && r.state == LibraryRowState{LibraryRowState::VoicesToName{1}};
       }},
  };
  for (const auto& c : cases) {
    c.arrange();
    model->openRecord().refreshOpen();
    // ASSERT ends the test before the next line reads a record that is not open.
    ASSERT_TRUE(model->open()) << c.shows;
    EXPECT_TRUE(c.holds(*model->open())) << c.shows;
  }
}

}  // namespace
}  // namespace tallowmere::library
