/*
 * Checks what the open record tells about its Markdown copy and which records a retry reaches.
 * Each test makes the model, publishes rows to the fixture app as a store snapshot, and asks
 * through openRecord(), where the record meant is the selected one or the one whose id is passed.
 */
#include <gtest/gtest.h>

#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/tests/LibraryFixture.hpp"
#include "core/Settings/LibrarySettings.hpp"

namespace tallowmere::library {
namespace {

using CopyState = RecordRow::CopyState;

RecordStoreSnapshot snapshotOf(std::vector<RecordRow> rows) {
  RecordStoreSnapshot snapshot;
  snapshot.records = std::move(rows);
  return snapshot;
}

// Title and folder both follow from the number: record 1 lies in /recordings/1, the key its
// transcript is filed under below, and its copy is named Record 1.md.
RecordRow listed(int n, RecordRow::State state, std::optional<CopyState> copy) {
  RecordRow r;
  r.id = id(n);
  r.folderPath = "/recordings/" + std::to_string(n);
  r.title = "Record " + std::to_string(n);
  r.state = state;
  r.length = 3600;
  r.markdownState = copy;
  return r;
}

TEST_F(LibraryTest, TellsTheStateOfTheSelectedRecordsMarkdownCopy) {
  const CopyLine written{CopyLine::Written{"Transcripts"}}, waiting{CopyLine::Waiting{}},
      gaps{CopyLine::WaitingForGaps{}}, unreachable{CopyLine::Unreachable{}}, moved{CopyLine::Moved{}};
  struct Case {
    std::string shows;
    RecordRow row;
    bool copiesOn;
    bool folderKnown;
    std::optional<CopyLine> expected;
  };
  const auto named = RecordRow::State::named;
  const std::vector<Case> cases = {
      {"a written copy names its folder", listed(1, named, CopyState::written), false, true, written},
      {"a written copy whose folder cannot be named", listed(1, named, CopyState::written), true, false, unreachable},
      {"a waiting copy with copies on", listed(1, named, CopyState::waiting), true, true, waiting},
      {"a waiting copy whose folder cannot be named", listed(1, named, CopyState::waiting), true, false, unreachable},
      {"a waiting copy with copies off tells nothing", listed(1, named, CopyState::waiting), false, true, std::nullopt},
      {"a moved copy", listed(1, named, CopyState::moved), false, false, moved},
      {"no copy", listed(1, named, std::nullopt), true, true, std::nullopt},
      {"a failure with stretches left waits for them", listed(1, RecordRow::State::failed, CopyState::written), true,
       true, gaps},
      {"a failure with stretches left, copies off", listed(1, RecordRow::State::failed, CopyState::written), false,
       true, written},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    // Goes into the settings store before make(), so the model made for this case starts with it.
    Settings(settingsStore).library().setMarkdownCopyOn(c.copiesOn);
    // A new app and model for each case, so that no selection, snapshot or copyFolder is left from
    // the case before.
    auto& m = make();
    Transcript partial;
    // The same gap, from 10 to 40 seconds, stands in every case. It changes the expected line only
    // for the failed record with copies on; the named records show that a gap alone does not.
    partial.gaps = {Transcript::Gap{Seconds(10), Seconds(40), std::nullopt}};
    app->transcripts["/recordings/1"] = partial;
    auto row = c.row;
    row.transcriptUpdatedAt = Timestamp{1'700'000'000'000, 3600};
    app->publish(snapshotOf({row}));
    // Otherwise copyFolder stays empty, as in a new app, and the app can name neither the folder
    // nor the copy's location.
    if (c.folderKnown) app->copyFolder = root / "Transcripts";
    EXPECT_EQ(m.openRecord().copyLine(), std::nullopt) << "nothing selected";
    m.openRecord().selection.set(id(1));
    EXPECT_EQ(m.openRecord().copyLine(), c.expected);
  }
}

TEST_F(LibraryTest, FindsACopyOnlyOfAListedRecordOnceItWasWritten) {
  auto& m = make();
  app->copyFolder = root / "Transcripts";
  app->publish(snapshotOf({listed(1, RecordRow::State::named, CopyState::written),
                           listed(2, RecordRow::State::named, CopyState::waiting)}));
  EXPECT_EQ(m.openRecord().copyLocation(), std::nullopt) << "nothing selected";
  m.openRecord().selection.set(id(1));
  EXPECT_EQ(m.openRecord().copyLocation(), root / "Transcripts" / "Record 1.md");
  // The fixture works the location out from the row's title, so the waiting copy of record 2 has
  // one too, while its folder name below is none.
  EXPECT_EQ(m.openRecord().copyLocation(id(2)), root / "Transcripts" / "Record 2.md");
  EXPECT_EQ(m.openRecord().copyLocation(id(3)), std::nullopt) << "not listed";
  EXPECT_EQ(m.openRecord().copyFolderName(id(1)), "Transcripts");
  EXPECT_EQ(m.openRecord().copyFolderName(id(2)), std::nullopt) << "a copy still waiting lies in no folder yet";
  EXPECT_EQ(m.openRecord().copyFolderName(id(3)), std::nullopt);
}

TEST_F(LibraryTest, RetriesTheTranscriptionOfAListedRecordOnly) {
  auto& m = make();
  app->publish(snapshotOf({listed(1, RecordRow::State::failed, std::nullopt)}));
  m.openRecord().retryTranscription(id(2), RetrySource::rowMenu);
  EXPECT_TRUE(app->retried.empty()) << "a record that is not listed is not asked for";
  m.openRecord().retryTranscription(id(1), RetrySource::fileMenu);
  // An ASSERT, since the next line reads the first element and must not run on an empty list.
  ASSERT_EQ(app->retried.size(), 1u);
  EXPECT_EQ(app->retried[0], std::make_pair(id(1), RetrySource::fileMenu));
}

}  // namespace
}  // namespace tallowmere::library
