/*
 * Checks when a record may be shared and what asking to share then does. The tests build a record
 * from a row state and a transcript file, ask the model for its availability, and then follow a
 * request through the consent question to the share sheet. Two forms of the availability call are
 * covered: one takes a record id, the other goes by the selection and the open record. Signing in
 * has to come before any expected answer other than signedOut or selection, because those two are
 * decided earlier.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/Consent/TallowmerePurpose.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/tests/LibrarySharingFixture.hpp"
#include "packages/consent/ConsentLedger.hpp"

namespace tallowmere::library {
namespace {

// The two transcripts differ only in their run, completedAt here and startedAt below, so swapping
// one for the other isolates the effect of a completed run.
constexpr const char* completedTranscript =
    R"({"kind":"transcript","formatVersion":4,"updatedAt":"2026-01-01","run":{"completedAt":"2026-01-01"}})";
constexpr const char* runningTranscript =
    R"({"kind":"transcript","formatVersion":4,"updatedAt":"2026-01-01","run":{"startedAt":"2026-01-01"}})";

class LibrarySharingAvailabilityTest : public LibrarySharingTest {
 protected:
  // The row state and the file are set independently, so a test can combine ones that disagree,
  // such as a waiting record with a completed run. A null transcript leaves the folder without the
  // file.
  base::UUID recordWith(int n, RecordRow::State state, const char* transcript) {
    const auto record = addRecord(n, state);
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before the model can read it.
    if (transcript) std::ofstream(folder(n) / "record-transcript.json") << transcript;
    return record;
  }
  // Sets the selection as well as the open record, because the availability without an id answers
  // selection unless the two fit together.
  void openRecord(const base::UUID& id) {
    OpenRecord shown;
    shown.id = id;
    model->openRecord().selectedRecords.set({id});
    model->setOpen(shown);
  }
  std::optional<marlowgate::ConsentRecord> sharingConsent() const {
    return app->env.consentLedger->latest(purposeID(TallowmerePurpose::sharing));
  }
};

TEST_F(LibrarySharingAvailabilityTest, ARecordCanBeSharedOnlyOnceItsTranscriptRunCompleted) {
  using State = RecordRow::State;
  struct Case {
    const char* shows;
    State state;
    const char* transcript;
    ShareAvailability availability;
  };
  // Both parts must agree: a completed run is not enough while the state is waiting or
  // transcribing, and a named state is not enough without a readable, completed run. Recording
  // does not block sharing if the run completed.
  const std::vector<Case> cases{
      {"a named record", State::named, completedTranscript, ShareAvailability::available},
      {"still recording, with a completed run", State::recording, completedTranscript, ShareAvailability::available},
      {"transcribed, but its run did not complete", State::transcribed, runningTranscript, ShareAvailability::notFinal},
      {"without a transcript", State::named, nullptr, ShareAvailability::notFinal},
      {"with an unreadable transcript", State::named, "{not json", ShareAvailability::notFinal},
      {"waiting", State::waiting, completedTranscript, ShareAvailability::notFinal},
      {"being transcribed", State::transcribing, completedTranscript, ShareAvailability::notFinal},
  };
  signIn();
  int n = 0;
  for (const auto& c : cases) {
    // A new number per case gives it its own folder and id, so no transcript or remembered answer
    // carries over from the case before.
    const auto record = recordWith(++n, c.state, c.transcript);
    EXPECT_EQ(model->sharing().shareAvailability(record), c.availability) << c.shows;
  }
  EXPECT_EQ(model->sharing().shareAvailability(id(99)), ShareAvailability::notFinal) << "no such record";
  const auto deleted = recordWith(50, State::named, completedTranscript);
  // Only the row is marked deleted; the folder and its completed transcript stay, so the answer
  // has to come from the row.
  store->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = db.run("UPDATE records SET deletedAt = ? WHERE id = ?", {moment(9).text(), deleted.text()}); !done)
      return std::unexpected(done.error());
    return true;
  });
  EXPECT_EQ(model->sharing().shareAvailability(deleted), ShareAvailability::notFinal) << "a deleted record";
}

TEST_F(LibrarySharingAvailabilityTest, SignedOutComesBeforeEveryRecordAndTheSelectionBeforeThat) {
  const auto record = recordWith(1, RecordRow::State::named, completedTranscript);
  const auto other = recordWith(2, RecordRow::State::named, completedTranscript);
  EXPECT_EQ(model->sharing().shareAvailability(record), ShareAvailability::signedOut);
  // With no record open, the missing selection is reported even though the user is signed out too.
  EXPECT_EQ(model->sharing().shareAvailability(), ShareAvailability::selection) << "nothing open";
  openRecord(record);
  EXPECT_EQ(model->sharing().shareAvailability(), ShareAvailability::signedOut);
  signIn();
  EXPECT_EQ(model->sharing().shareAvailability(), ShareAvailability::available);
  model->openRecord().selectedRecords.set({record, other});
  EXPECT_EQ(model->sharing().shareAvailability(), ShareAvailability::selection) << "two selected, one open";
  // Takes the store from the app only. The user is still signed in and the record was available
  // before, so the missing store alone accounts for the change.
  sharing->store = nullptr;
  EXPECT_EQ(model->sharing().shareAvailability(record), ShareAvailability::notFinal) << "no store";
}

TEST_F(LibrarySharingAvailabilityTest, TheTranscriptIsReadOncePerStoreSnapshot) {
  signIn();
  const auto record = recordWith(1, RecordRow::State::named, completedTranscript);
  publish();
  ASSERT_EQ(model->sharing().shareAvailability(record), ShareAvailability::available);
  // Opening the stream truncates the file, so the run now reads as not completed while the
  // published snapshot stays the same.
  std::ofstream(folder(1) / "record-transcript.json") << runningTranscript;
  EXPECT_EQ(model->sharing().shareAvailability(record), ShareAvailability::available) << "not read again on a redraw";
  publish();  // the store took the new transcript in
  EXPECT_EQ(model->sharing().shareAvailability(record), ShareAvailability::notFinal);
}

// The pair counts opened sheets and consent questions: it goes from 0,0 to 0,1 on the first
// request, to 0,2 after a refusal and a second request, to 1,2 when consent is given, and to 2,2
// on a request with consent in place.
TEST_F(LibrarySharingAvailabilityTest, AskingToShareOpensTheSheetOnceTheConsentIsGivenAndAsksForItOtherwise) {
  int sheets = 0;
  int asks = 0;
  auto heardShareRequested = model->sharing().shareRequested.listen([&] { ++sheets; });
  auto heardShareAskRequested = model->sharing().shareAskRequested.listen([&] { ++asks; });
  signIn();
  const auto waiting = recordWith(1, RecordRow::State::waiting, nullptr);
  openRecord(waiting);
  model->sharing().requestShare();
  EXPECT_EQ(std::pair(sheets, asks), std::pair(0, 0)) << "a record that cannot be shared asks nothing";

  openRecord(recordWith(2, RecordRow::State::named, completedTranscript));
  model->sharing().requestShare();
  EXPECT_EQ(std::pair(sheets, asks), std::pair(0, 1));
  model->sharing().decideSharing(false);
  EXPECT_EQ(sharingConsent()->state, marlowgate::ConsentState::declined);
  EXPECT_EQ(std::pair(sheets, asks), std::pair(0, 1));
  model->sharing().requestShare();
  EXPECT_EQ(std::pair(sheets, asks), std::pair(0, 2)) << "after a no the question comes again";
  // Giving consent opens the sheet by itself, so the request that raised the question need not be
  // repeated.
  model->sharing().decideSharing(true);
  EXPECT_EQ(std::pair(sheets, asks), std::pair(1, 2));
  model->sharing().requestShare();
  EXPECT_EQ(std::pair(sheets, asks), std::pair(2, 2));

  // Read again after the second decision: the ledger's latest entry must be the grant, not the
  // earlier refusal.
  const auto answer = sharingConsent();
  EXPECT_EQ(answer->state, marlowgate::ConsentState::granted);
  EXPECT_EQ(answer->policyVersion, 4);
  EXPECT_EQ(answer->appVersion, "1.4");
  EXPECT_EQ(answer->by, marlowgate::ChangedBy::person);
  EXPECT_EQ(answer->wordsVersion, std::nullopt);
}

}  // namespace
}  // namespace tallowmere::library
