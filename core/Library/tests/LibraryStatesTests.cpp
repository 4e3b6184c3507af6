/*
 * Checks three answers of the model's records(): the state a record's row shows, the reason a
 * failure code stands for, and the seconds a failed record's transcript lacks. The rows are built
 * in memory by row() and passed straight in, while the fixture app supplies what lies outside the
 * row, such as the queue, the import, the allowance and the transcripts. The two are tied by id(1)
 * and by the folder path that row() fills in, so a changed value there unties them without a
 * compile error. make() comes before anything is asked, since it hands out the model.
 */
#include <gtest/gtest.h>

#include "core/Library/LibraryRecords.hpp"
#include "core/Library/tests/LibraryFixture.hpp"

namespace tallowmere::library {
namespace {

using State = LibraryRowState;
using FailureReason = TranscriptionFailureReason;

// recordID is the id(1) that row() uses, so the file counts as that record's own. The file's state
// follows from its source: a downloaded one is stillOnMaker, and another source gives sent.
RecordingFileRow statesFileRow(RecordingFileSource source) {
  RecordingFileRow file;
  file.id = id(50);
  file.recordID = id(1);
  file.source = source;
  file.state = source == RecordingFileSource::downloaded ? RecordingFileState::stillOnMaker : RecordingFileState::sent;
  return file;
}

// The callback runs last, so it can override every default set here. It is tested first because
// calling an empty std::function throws. The length of 3600 is also what the stopped case without
// a scanned maximum expects back.
RecordRow row(RecordRow::State state, std::function<void(RecordRow&)> more = {}) {
  RecordRow r;
  r.id = id(1);
  r.folderPath = "/recordings/one";
  r.state = state;
  r.length = 3600;
  if (more) more(r);
  return r;
}

// Pins which input wins when several apply: a missing folder beats the queue, and the queue beats
// a stored state of named. The scanned maximum beats the row's own length. A case that sets two
// inputs at once guards that order, so keep both when editing it.
TEST_F(LibraryTest, WorksOutTheStateARowShows) {
  const TranscriptionProgress halfway{TranscriptionProgress::Parts{2, 4, 0.5}};
  struct Case {
    std::string shows;
    RecordRow row;
    std::function<void(FixtureLibraryApp&)> program;
    State expected;
  };
  // The loop calls each case's program without a check, so cases with nothing to set up still need
  // a callable.
  auto nothing = [](FixtureLibraryApp&) {};
  const std::vector<Case> cases = {
      {"a missing folder, even while the queue works on it",
       row(RecordRow::State::named, [](RecordRow& r) { r.availability = RecordRow::Availability::missing; }),
       [](FixtureLibraryApp& a) { a.transcribing = id(1); },
       {State::Missing{}}},
      {"an unreachable folder",
       row(RecordRow::State::waiting, [](RecordRow& r) { r.availability = RecordRow::Availability::unreachable; }),
       nothing,
       {State::Unreachable{}}},
      {"the import under way, with its progress",
       row(RecordRow::State::importing),
       [](FixtureLibraryApp& a) {
         // The ID has to match the row's for the fraction 0.4 to be shown. In the next case id(2)
         // is being imported, and the row shows an import without progress.
         a.importing = id(1);
         a.importFraction = 0.4;
       },
       {State::Importing{0.4}}},
      {"an import that waits its turn",
       row(RecordRow::State::importing),
       [](FixtureLibraryApp& a) { a.importing = id(2); },
       {State::Importing{}}},
      {"the record the queue works on, whatever the store says",
       row(RecordRow::State::named),
       [&](FixtureLibraryApp& a) {
         // The stored state is named, yet the row shows the queue's work, and the progress must
         // arrive unchanged.
         a.transcribing = id(1);
         a.progress = halfway;
       },
       {State::Transcribing{halfway}}},
      {"a transcript the queue could not write",
       row(RecordRow::State::transcribed),
       [](FixtureLibraryApp& a) { a.failures = {id(1)}; },
       {State::Failed{FailureReason::saveFailed}}},
      {"the record being recorded", row(RecordRow::State::recording), nothing, {State::Waiting{}}},
      {"waiting", row(RecordRow::State::waiting), nothing, {State::Waiting{}}},
      // Another computer recorded it and has its audio: that computer transcribes it, never this one.
      {"waiting, its recording on another computer",
       row(RecordRow::State::waiting),
       [](FixtureLibraryApp& a) { a.fileRows = {statesFileRow(RecordingFileSource::downloaded)}; },
       {State::Waiting{true}}},
      {"waiting, another computer's recording downloaded into its folder",
       row(RecordRow::State::waiting, [](RecordRow& r) { r.audioAvailable = true; }),
       [](FixtureLibraryApp& a) { a.fileRows = {statesFileRow(RecordingFileSource::downloaded)}; },
       {State::Waiting{}}},
      {"waiting, this computer's own recording without its audio",
       row(RecordRow::State::waiting),
       [](FixtureLibraryApp& a) { a.fileRows = {statesFileRow(RecordingFileSource::recorded)}; },
       {State::Waiting{}}},
      {"waiting with the allowance used up",
       row(RecordRow::State::waiting),
       [](FixtureLibraryApp& a) { a.allowance = true; },
       {State::AllowanceUsed{}}},
      {"transcribing in the store but not in the queue",
       row(RecordRow::State::transcribing),
       nothing,
       {State::Transcribing{}}},
      {"transcribing with the allowance used up",
       row(RecordRow::State::transcribing),
       [](FixtureLibraryApp& a) { a.allowance = true; },
       {State::AllowanceUsed{}}},
      {"stopped at the maximum the scan found",
       row(RecordRow::State::stopped),
       [](FixtureLibraryApp& a) { a.maximums[id(1)] = 14400; },
       {State::Stopped{14400}}},
      {"stopped without a scanned maximum: its own length",
       row(RecordRow::State::stopped),
       nothing,
       {State::Stopped{3600}}},
      {"held with voices to name",
       row(RecordRow::State::held,
           [](RecordRow& r) {
             // 5 voices less 2 named leaves 3 to name.
             r.voices = 5;
             r.voicesNamed = 2;
           }),
       nothing,
       {State::VoicesToName{3}}},
      {"held with more voices settled than there are: none to name",
       row(RecordRow::State::held,
           [](RecordRow& r) {
             // Named and not-participant voices both count as settled: 3 + 3 = 6 of 5 voices, and
             // the result stops at 0 instead of becoming -1.
             r.voices = 5;
             r.voicesNamed = 3;
             r.voicesNotParticipant = 3;
           }),
       nothing,
       {State::VoicesToName{0}}},
      {"transcribed", row(RecordRow::State::transcribed), nothing, {State::None{}}},
      {"named", row(RecordRow::State::named), nothing, {State::None{}}},
  };
  // make() runs anew for each case because programs leave values behind: the allowance used up in
  // one case would change what the next transcribing row shows. The program runs after make(), so
  // the model has to read these values when asked, not when built.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    auto& m = make();
    c.program(*app);
    EXPECT_EQ(m.records().state(c.row), c.expected);
  }
}

// A code without a reason of its own, an unknown code and no code at all end up as other. The two
// write failures differ: the transcript's gives saveFailed, the store's gives other.
TEST_F(LibraryTest, ReadsTheReasonOfAFailureFromItsCode) {
  const std::vector<std::pair<std::optional<std::string>, FailureReason>> cases = {
      {"engine.unreachable", FailureReason::unreachable},
      {"engine.timed_out", FailureReason::timedOut},
      {"engine.key_rejected", FailureReason::keyRejected},
      {"transcript.write_failed", FailureReason::saveFailed},
      {"engine.service_unreachable", FailureReason::serviceUnreachable},
      {"engine.service_refused", FailureReason::serviceRefused},
      {"storage.store_write_failed", FailureReason::other},
      {"no.such_code", FailureReason::other},
      {std::nullopt, FailureReason::other},
  };
  // One model serves all cases, as the row alone carries the code.
  auto& m = make();
  for (const auto& [code, reason] : cases) {
    auto failed = row(RecordRow::State::failed, [&](RecordRow& r) { r.failureCode = code; });
    EXPECT_EQ(m.records().state(failed), State{State::Failed{reason}}) << code.value_or("(none)");
  }
}

// Counts reads and releases in the fixture app to show when the transcript is opened again and
// when the kept answer is used.
TEST_F(LibraryTest, ReadsTheMissingSecondsOfAFailedRecordOncePerTranscriptStamp) {
  auto& m = make();
  Transcript partial;
  // The gaps overlap between 30 and 40, so that stretch must count once: 10 to 50 is 40 seconds,
  // where adding 30 and 20 would give 50.
  partial.gaps = {Transcript::Gap{Seconds(10), Seconds(40), std::nullopt},
                  Transcript::Gap{Seconds(30), Seconds(50), std::nullopt}};
  app->transcripts["/recordings/one"] = partial;
  auto failed = row(RecordRow::State::failed, [](RecordRow& r) {
    r.transcriptUpdatedAt = Timestamp{1'700'000'000'000, 3600};
  });

  EXPECT_EQ(m.records().missingSeconds(failed), 40);
  EXPECT_EQ(m.records().missingSeconds(failed), 40);
  EXPECT_EQ(app->transcriptReads, 1) << "the same stamp answers from what was kept";
  EXPECT_EQ(app->releases, 1) << "the folder is held only while it is read";

  // The same instant with offset 0 in place of 3600. With the transcripts cleared, a kept answer
  // would still say 40, so the 0 and the second read together show that the folder was asked
  // again.
  failed.transcriptUpdatedAt = Timestamp{1'700'000'000'000, 0};
  app->transcripts.clear();
  EXPECT_EQ(m.records().missingSeconds(failed), 0)
      << "a stamp at another offset is another stamp; an unreadable transcript lacks nothing";
  EXPECT_EQ(app->transcriptReads, 2);

  // Three rows, each lacking one condition: the first is not failed, the second has no transcript
  // stamp, the third has its folder missing. The read count staying at 2 shows that they are
  // turned away before any reading.
  for (auto other : {row(RecordRow::State::named, [](RecordRow& r) { r.transcriptUpdatedAt = Timestamp{}; }),
                     row(RecordRow::State::failed), row(RecordRow::State::failed, [](RecordRow& r) {
                       r.transcriptUpdatedAt = Timestamp{};
                       r.availability = RecordRow::Availability::missing;
                     })})
    EXPECT_EQ(m.records().missingSeconds(other), 0);
  EXPECT_EQ(app->transcriptReads, 2) << "a row that is not failed, has no transcript or no folder reads nothing";
}

}  // namespace
}  // namespace tallowmere::library
