// Fetching a record's recording files from the service for the library window: what starts a
// fetch, what the window shows meanwhile, and what happens when the fetch ends.
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "core/Export/RecordingFetch.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryRowState.hpp"
#include "core/Library/OpenRecord.hpp"
#include "core/Library/RecordingPlace.hpp"
#include "core/Library/tests/GatedRecordingFetch.hpp"
#include "core/Library/tests/LibraryFixture.hpp"
#include "core/Store/Sync/RecordingFileRow.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::library {
namespace {

using FetchState = RecordingFileState;
using FetchPlace = RecordingPlace;
using FetchOutcome = RecordingFetchOutcome;

// The ids are derived from the text, so the same number gives the same id wherever a test asks for
// it, while record 1 and file 1 differ through their prefixes.
base::UUID fetchedRecord(int n) { return base::UUID::nameBased(base::UUID{}, "fetched record " + std::to_string(n)); }
base::UUID fetchedFile(int n) { return base::UUID::nameBased(base::UUID{}, "fetched file " + std::to_string(n)); }

// Leaves source unset, which is how these tests describe a file made on another computer and not
// fetched yet. The size feeds the byte counts in the places the window shows, and the name decides
// whether a file in the record's folder counts as this one.
RecordingFileRow awayRow(int n, int record, SyncObjectKind kind, std::int64_t size,
                         FetchState state = FetchState::onService) {
  RecordingFileRow row;
  row.id = fetchedFile(n);
  row.recordID = fetchedRecord(record);
  row.kind = kind;
  row.fileName = "track " + std::to_string(n) + ".caf";
  row.objectSize = size;
  row.state = state;
  return row;
}

// Record 1 is open and shows its player; its files live on the service and another computer.
class LibraryRecordingFetchTest : public LibraryTest {
 protected:
  // The downloader is set after make(), so the model reads it from the app when a fetch is wanted.
  // The table of reasons calls this again for each of its cases, so everything a case relies on
  // has to be set up afresh here.
  void SetUp() override {
    LibraryTest::SetUp();
    make();
    fetch = std::make_shared<GatedRecordingFetch>();
    app->fetch = fetch;
    openRecord(1);
  }
  void TearDown() override {
    // Every fetch still waiting ends, so that no thread outlives the fixture's main queue.
    if (fetch)
      for (const auto& call : fetch->calls()) fetch->answer(call.fileID, FetchOutcome::failed);
    // A test may have dropped the model or the downloader itself, hence both null checks. Draining
    // until the map is empty lets the main thread hear of the ends before the base class takes the
    // fixture down.
    if (model) drainUntil([&] { return model->openRecord().recordingFetches->empty(); });
    LibraryTest::TearDown();
  }

  // Opens the record in the model and then in the player with the playhead at 12 of 60 seconds, so
  // a later reload can be told to have kept the position. This counts as one opening of the
  // player, which is why tests compare with a count taken beforehand.
  void openRecord(int n) {
    const auto folder = root / "Recordings" / ("record " + std::to_string(n));
    std::filesystem::create_directories(folder);
    OpenRecord record;
    record.id = fetchedRecord(n);
    record.folder = folder;
    record.length = 60;
    record.state = LibraryRowState{LibraryRowState::None{}};
    record.body = OpenRecord::Body{OpenRecord::Body::NoSpeech{}};
    model->setOpen(record);
    app->fixturePlayer.open(record.id, folder, record.length, 12, std::nullopt);
  }
  void setRows(std::vector<RecordingFileRow> rows) {
    app->fileRows = std::move(rows);
    // The model keeps the rows it has read until this version changes; without the step it could
    // go on using the previous ones.
    ++app->fileRowsVersion;
  }
  // What the downloader writes to the store once a copy is in place.
  void downloaded(int n) {
    for (auto& row : app->fileRows)
      if (row.id == fetchedFile(n)) {
        row.state = FetchState::downloaded;
        row.source = RecordingFileSource::downloaded;
      }
    ++app->fileRowsVersion;
  }
  // The fetch of file n ends with that outcome, and the main thread hears of it.
  void ends(int n, FetchOutcome outcome) {
    if (outcome == FetchOutcome::downloaded) downloaded(n);
    fetch->answer(fetchedFile(n), outcome);
    drainUntil([&] { return !model->openRecord().recordingFetches->contains(fetchedFile(n)); });
  }
  // The queue is drained inside the polled condition, because the model's changes arrive through
  // it. A failed ASSERT here leaves only this helper, and the test that called it carries on.
  void drainUntil(const std::function<bool()>& done) {
    ASSERT_TRUE(testsupport::eventually([&] {
      main.drain();
      return done();
    }));
  }
  // The count covers the calls made since this downloader was created, including fetches that have
  // ended, so a test with several rounds passes a growing number. Nothing is drained here: the
  // calls reach the downloader without the main queue.
  void fetchesStarted(std::size_t count) {
    ASSERT_TRUE(testsupport::eventually([&] { return fetch->calls().size() == count; }));
  }

  std::shared_ptr<GatedRecordingFetch> fetch;
};

TEST_F(LibraryRecordingFetchTest, PlayFetchesTheMissingTracksAndPlaysOnceEveryOneIsHere) {
  setRows({awayRow(1, 1, SyncObjectKind::audio, 100), awayRow(2, 1, SyncObjectKind::audio, 300),
           awayRow(3, 1, SyncObjectKind::screen, 500)});
  // Pressing play with audio missing starts the fetches and notes the wish to play. Both tracks
  // are in the map at 0 straight after the press, before the downloader need have been called; the
  // screen video is left out, as playing does not need it.
  model->lines().togglePlayback();
  EXPECT_FALSE(app->fixturePlayer.isPlaying());
  EXPECT_TRUE(*model->openRecord().playWhenFetched);
  EXPECT_EQ(*model->openRecord().recordingFetches,
            (std::map<base::UUID, double>{{fetchedFile(1), 0}, {fetchedFile(2), 0}}));
  fetchesStarted(2);
  // Each fetch keeps the record's other files, so its second track cannot push out its first.
  std::map<base::UUID, GatedRecordingFetch::Call> byFile;
  // The two calls may arrive in either order, so they are looked up by file. The files to keep
  // include the screen video, although it is not being fetched itself.
  for (const auto& call : fetch->calls()) byFile.emplace(call.fileID, call);
  EXPECT_EQ(byFile.at(fetchedFile(1)),
            (GatedRecordingFetch::Call{fetchedFile(1), DownloadReason::play, {fetchedFile(2), fetchedFile(3)}}));
  EXPECT_EQ(byFile.at(fetchedFile(2)),
            (GatedRecordingFetch::Call{fetchedFile(2), DownloadReason::play, {fetchedFile(1), fetchedFile(3)}}));

  drainUntil([&] { return model->openRecord().recordingFetches->at(fetchedFile(2)) == 0.25; });
  drainUntil([&] { return model->openRecord().recordingFetches->at(fetchedFile(1)) == 0.25; });
  // A quarter of each track has come: 25 of 100 bytes and 75 of 300, together 100 of 400. The
  // screen video is counted by itself and waits with its own 500 bytes.
  EXPECT_EQ(model->openRecord().recordingPlace(SyncObjectKind::audio), (FetchPlace{FetchPlace::Downloading{100, 400}}));
  EXPECT_EQ(model->openRecord().recordingPlace(SyncObjectKind::screen),
            (FetchPlace{FetchPlace::WaitingToDownload{500}}));

  const auto openingsBefore = app->fixturePlayer.openings.size();
  ends(1, FetchOutcome::downloaded);
  // The first track now counts in full and the second still at a quarter: 100 + 75 = 175 of 400.
  EXPECT_EQ(model->openRecord().recordingPlace(SyncObjectKind::audio), (FetchPlace{FetchPlace::Downloading{175, 400}}));
  EXPECT_FALSE(app->fixturePlayer.isPlaying()) << "the second track is still on its way";
  EXPECT_EQ(app->fixturePlayer.openings.size(), openingsBefore);
  EXPECT_TRUE(*model->openRecord().playWhenFetched);

  ends(2, FetchOutcome::downloaded);
  // One reload for the two tracks, made only when the last missing one is here. Loading after the
  // first would have opened the player with half of the audio.
  ASSERT_EQ(app->fixturePlayer.openings.size(), openingsBefore + 1);
  EXPECT_EQ(app->fixturePlayer.openings.back(), (FixturePlayer::Opening{fetchedRecord(1), 12}))
      << "reloaded where the playhead was";
  EXPECT_TRUE(app->fixturePlayer.isPlaying());
  EXPECT_FALSE(*model->openRecord().playWhenFetched);
  EXPECT_TRUE(*model->lines().following);
  EXPECT_EQ(app->played, (std::vector{fetchedFile(1), fetchedFile(2)})) << "the copies are stamped as played";
  EXPECT_EQ(model->openRecord().recordingPlace(SyncObjectKind::audio),
            (FetchPlace{FetchPlace::Downloaded{400, std::nullopt}}));
}

// Whichever end the main thread hears first, the store already shows both tracks as downloaded, so
// the player can load and start then. The other end must not load them again, as reopening would
// interrupt the playback that has just begun.
TEST_F(LibraryRecordingFetchTest, TracksWhoseFetchesEndTogetherAreLoadedOnceAndKeepPlaying) {
  setRows({awayRow(1, 1, SyncObjectKind::audio, 100), awayRow(2, 1, SyncObjectKind::audio, 300)});
  model->lines().togglePlayback();
  fetchesStarted(2);
  const auto openingsBefore = app->fixturePlayer.openings.size();
  // Both copies are in place before the main thread hears of either end.
  downloaded(1);
  downloaded(2);
  fetch->answer(fetchedFile(1), FetchOutcome::downloaded);
  fetch->answer(fetchedFile(2), FetchOutcome::downloaded);
  drainUntil([&] { return model->openRecord().recordingFetches->empty(); });
  EXPECT_EQ(app->fixturePlayer.openings.size(), openingsBefore + 1);
  EXPECT_TRUE(app->fixturePlayer.isPlaying());
  EXPECT_FALSE(*model->openRecord().playWhenFetched);
}

// Whatever the reason a fetch brings nothing, the wish to play has to be dropped, or a later fetch
// could start playback nobody is waiting for any more. What the window shows follows the row's
// state: failed and onService both read as not here, with the 100 bytes still to get.
TEST_F(LibraryRecordingFetchTest, AFetchThatBringsNoCopyLeavesThePlayerAsItWasAndEndsTheWaitToPlay) {
  struct Case {
    FetchOutcome outcome;
    FetchState written;  // the row's state as the downloader left it
    std::optional<FetchPlace> shown;
  };
  const std::vector<Case> cases = {
      {FetchOutcome::noRoom, FetchState::noRoom, FetchPlace{FetchPlace::NoRoom{100}}},
      {FetchOutcome::unreadable, FetchState::unreadable, FetchPlace{FetchPlace::Unreadable{}}},
      {FetchOutcome::failed, FetchState::failed, FetchPlace{FetchPlace::NotHere{100}}},
      {FetchOutcome::notOnService, FetchState::onService, FetchPlace{FetchPlace::NotHere{100}}},
  };
  // Serves both as the file number and as the number of calls so far. A new file per case gives
  // each its own id, and the third case, for example, waits for three calls in total.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    ++n;
    setRows({awayRow(n, 1, SyncObjectKind::audio, 100)});
    const auto openingsBefore = app->fixturePlayer.openings.size();
    model->lines().togglePlayback();
    ASSERT_TRUE(*model->openRecord().playWhenFetched);
    fetchesStarted(static_cast<std::size_t>(n));
    // Written before the fetch ends, in the order the downloader keeps, because ends() changes the
    // row only for a downloaded copy.
    app->fileRows.front().state = c.written;
    ++app->fileRowsVersion;
    ends(n, c.outcome);
    EXPECT_FALSE(*model->openRecord().playWhenFetched);
    EXPECT_FALSE(app->fixturePlayer.isPlaying());
    EXPECT_EQ(app->fixturePlayer.openings.size(), openingsBefore);
    EXPECT_EQ(model->openRecord().recordingPlace(SyncObjectKind::audio), c.shown);
    EXPECT_TRUE(app->played.empty());
  }
}

// Files 1 and 3 belong to record 1 and file 2 to record 2. The ends of record 1's fetches arrive
// while record 2 waits to play, so each end has to be matched to the record its file belongs to
// and not to whichever record is open.
TEST_F(LibraryRecordingFetchTest, AFetchEndingAfterAnotherRecordWasOpenedTouchesNeitherThePlayerNorTheNewWait) {
  setRows({awayRow(1, 1, SyncObjectKind::audio, 100), awayRow(2, 2, SyncObjectKind::audio, 200),
           awayRow(3, 1, SyncObjectKind::audio, 300)});
  model->lines().togglePlayback();
  fetchesStarted(2);
  openRecord(2);
  EXPECT_FALSE(*model->openRecord().playWhenFetched) << "another record was opened";
  model->lines().togglePlayback();
  ASSERT_TRUE(*model->openRecord().playWhenFetched) << "the new record's own wait";
  fetchesStarted(3);
  // Taken after openRecord(2), whose own opening of the player is thereby already counted.
  const auto openingsBefore = app->fixturePlayer.openings.size();

  ends(1, FetchOutcome::failed);
  EXPECT_TRUE(*model->openRecord().playWhenFetched) << "the first record's failure is not the open record's";
  // A success is the harder case: handled as if it were the open record's, it would reload the
  // player and use up record 2's wait before its audio is here.
  ends(3, FetchOutcome::downloaded);
  EXPECT_EQ(app->fixturePlayer.openings.size(), openingsBefore) << "record 1's audio is no longer shown";
  EXPECT_TRUE(*model->openRecord().playWhenFetched);
  EXPECT_FALSE(app->fixturePlayer.isPlaying());

  ends(2, FetchOutcome::downloaded);
  EXPECT_EQ(app->fixturePlayer.openings.back().recordID, fetchedRecord(2));
  EXPECT_TRUE(app->fixturePlayer.isPlaying());
}

// The first press starts the fetch and the wish to play, the second takes back the wish alone. The
// track is still loaded when it arrives, so a later press can play it at once, but it is not
// stamped as played.
TEST_F(LibraryRecordingFetchTest, ASecondPressCancelsOnlyTheWishToPlayAndTheFetchGoesOn) {
  setRows({awayRow(1, 1, SyncObjectKind::audio, 100)});
  model->lines().togglePlayback();
  model->lines().togglePlayback();
  EXPECT_FALSE(*model->openRecord().playWhenFetched);
  EXPECT_TRUE(model->openRecord().recordingFetches->contains(fetchedFile(1)));
  fetchesStarted(1);
  const auto openingsBefore = app->fixturePlayer.openings.size();
  ends(1, FetchOutcome::downloaded);
  EXPECT_EQ(app->fixturePlayer.openings.size(), openingsBefore + 1) << "the fetched track is loaded";
  EXPECT_FALSE(app->fixturePlayer.isPlaying());
  EXPECT_TRUE(app->played.empty());
}

TEST_F(LibraryRecordingFetchTest, WhatFetchesAndWithWhichReason) {
  struct Case {
    std::string shows;
    std::vector<RecordingFileRow> rows;
    std::function<void(LibraryModel&)> act;
    std::vector<std::pair<base::UUID, DownloadReason>> fetched;
    // Whether playWhenFetched is set after the act. Fetching for a clip or fetching the screen
    // video leaves it false; fetching audio in order to play sets it.
    bool waitsToPlay;
  };
  auto own = awayRow(4, 1, SyncObjectKind::screen, 10);
  own.source = RecordingFileSource::recorded;
  auto deleted = awayRow(5, 1, SyncObjectKind::screen, 10);
  deleted.isDeleted = true;
  // Its row says the file is on the service, like the others. What makes it count as here is the
  // file of the same name that the loop writes into the record's folder.
  auto here = awayRow(6, 1, SyncObjectKind::audio, 10);
  const std::vector<Case> cases = {
      {"a moment of away audio fetches for a clip and waits for no play",
       {awayRow(1, 1, SyncObjectKind::audio, 10)},
       [](LibraryModel& m) { EXPECT_TRUE(m.openRecord().fetchAwayAudio(DownloadReason::clip)); },
       {{fetchedFile(1), DownloadReason::clip}},
       false},
      {"audio in every state a fetch can mend",
       {awayRow(1, 1, SyncObjectKind::audio, 10, FetchState::downloading),
        awayRow(2, 1, SyncObjectKind::audio, 10, FetchState::noRoom),
        awayRow(3, 1, SyncObjectKind::audio, 10, FetchState::unreadable),
        awayRow(7, 1, SyncObjectKind::audio, 10, FetchState::failed)},
       [](LibraryModel& m) { EXPECT_TRUE(m.openRecord().fetchAwayAudio(DownloadReason::play)); },
       {{fetchedFile(1), DownloadReason::play},
        {fetchedFile(2), DownloadReason::play},
        {fetchedFile(3), DownloadReason::play},
        {fetchedFile(7), DownloadReason::play}},
       true},
      {"audio not yet sent by its maker is waited for, not fetched",
       {awayRow(1, 1, SyncObjectKind::audio, 10, FetchState::sending),
        awayRow(2, 1, SyncObjectKind::audio, 10, FetchState::stillOnMaker)},
       [](LibraryModel& m) { EXPECT_FALSE(m.openRecord().fetchAwayAudio(DownloadReason::play)); },
       {},
       false},
      {"an away track lying in the record's folder is here",
       {here},
       [](LibraryModel& m) { EXPECT_FALSE(m.openRecord().fetchAwayAudio(DownloadReason::play)); },
       {},
       false},
      {"the screen video fetches only the files made elsewhere, live and not yet here",
       {awayRow(1, 1, SyncObjectKind::screen, 10), awayRow(2, 1, SyncObjectKind::screen, 10, FetchState::failed),
        awayRow(3, 1, SyncObjectKind::screen, 10, FetchState::downloaded), own, deleted,
        awayRow(8, 1, SyncObjectKind::camera, 10), awayRow(9, 1, SyncObjectKind::audio, 10)},
       [](LibraryModel& m) { m.openRecord().fetchRecording(SyncObjectKind::screen); },
       {{fetchedFile(1), DownloadReason::play}, {fetchedFile(2), DownloadReason::play}},
       false},
      {"audio by kind plays, fetching first",
       {awayRow(1, 1, SyncObjectKind::audio, 10)},
       [](LibraryModel& m) { m.openRecord().fetchRecording(SyncObjectKind::audio); },
       {{fetchedFile(1), DownloadReason::play}},
       true},
      {"a file already being fetched is not fetched twice",
       {awayRow(1, 1, SyncObjectKind::screen, 10)},
       [](LibraryModel& m) {
         // While file 1 is being fetched, asking again with another reason or through its kind
         // adds no call, and the reason of the first request stays.
         m.openRecord().fetchRecording(fetchedFile(1), DownloadReason::play);
         m.openRecord().fetchRecording(fetchedFile(1), DownloadReason::export_);
         m.openRecord().fetchRecording(SyncObjectKind::screen);
       },
       {{fetchedFile(1), DownloadReason::play}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    // Rebuilds the whole fixture, so the count of calls starts at zero and no fetch of the
    // previous case is left. The framework's own SetUp comes before the first TearDown here and
    // its own TearDown after the last SetUp, so the pairs stay balanced.
    TearDown();
    SetUp();
    setRows(c.rows);
    ASSERT_TRUE(base::files::writeAtomically(model->open()->folder / here.fileName, std::string_view("x")));
    c.act(*model);
    EXPECT_EQ(*model->openRecord().playWhenFetched, c.waitsToPlay);
    fetchesStarted(c.fetched.size());
    // Calls come in no fixed order, so they are compared as sets. A set would hide a repeated
    // call, but the exact count waited for just above does not.
    std::set<std::pair<base::UUID, DownloadReason>> calls;
    for (const auto& call : fetch->calls()) calls.insert({call.fileID, call.reason});
    EXPECT_EQ(calls, (std::set<std::pair<base::UUID, DownloadReason>>(c.fetched.begin(), c.fetched.end())));
    // No fetch has been answered yet, so the files still running have to be exactly the ones asked
    // for.
    std::set<base::UUID> running;
    for (const auto& [id, fraction] : *model->openRecord().recordingFetches) running.insert(id);
    std::set<base::UUID> asked;
    for (const auto& [id, reason] : c.fetched) asked.insert(id);
    EXPECT_EQ(running, asked);
  }
}

// A press must not leave a wait that nothing could end, so playWhenFetched stays false. The place
// shown counts the audio alone, 100 bytes, and leaves out the screen video.
TEST_F(LibraryRecordingFetchTest, WithoutADownloaderNothingStartsAndNothingPlays) {
  app->fetch = nullptr;
  setRows({awayRow(1, 1, SyncObjectKind::audio, 100), awayRow(2, 1, SyncObjectKind::screen, 100)});
  model->lines().togglePlayback();
  model->openRecord().fetchRecording(SyncObjectKind::screen);
  EXPECT_FALSE(app->fixturePlayer.isPlaying());
  EXPECT_FALSE(*model->openRecord().playWhenFetched);
  EXPECT_TRUE(model->openRecord().recordingFetches->empty());
  EXPECT_EQ(model->openRecord().recordingPlace(SyncObjectKind::audio), FetchPlace{FetchPlace::NotHere{100}});
}

TEST_F(LibraryRecordingFetchTest, AFetchThatOutlivesTheWindowIsLeftToEndOnItsOwn) {
  setRows({awayRow(1, 1, SyncObjectKind::audio, 100)});
  model->lines().togglePlayback();
  fetchesStarted(1);
  const std::weak_ptr<LibraryModel> window = model;
  model.reset();
  // Runs what is still queued, so that no waiting callback is what keeps the model alive.
  main.drain();
  EXPECT_TRUE(window.expired()) << "the running fetch does not keep the window's model";
  std::weak_ptr<RecordingFetch> downloader = fetch;
  // The answer has to be given while the test still holds the downloader. The two resets below
  // then drop the test's own references, leaving the fetch as the one that may still hold it until
  // its thread is done, hence the polling.
  fetch->answer(fetchedFile(1), FetchOutcome::downloaded);
  app->fetch.reset();
  fetch.reset();
  ASSERT_TRUE(testsupport::eventually([&] {
    main.drain();
    return downloader.expired();
  })) << "the fetch lets the downloader go once it ended";
  // The one opening is the fixture's own, made when record 1 was opened in SetUp.
  EXPECT_EQ(app->fixturePlayer.openings.size(), 1u) << "no model is left to load the track";
}

}  // namespace
}  // namespace tallowmere::library
