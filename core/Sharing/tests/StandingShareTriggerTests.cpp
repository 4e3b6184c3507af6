// Who of a recording gets an every-meeting share, read from a real store and transcript file.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Sharing/StandingShareTrigger.hpp"
#include "core/Sharing/tests/ShareRecordFolder.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Shares/ShareRow.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace {

using namespace tallowmere;
// Records, people, accounts and shares all draw their ids from these numbers. The tests use 1 for
// the record, 10 to 19 for people, 100 and up for accounts and 40 to 42 for shares.
base::UUID triggerID(int n) { return tallowmere::testing::uuid(n); }
marlowgate::Timestamp triggerAt(std::int64_t seconds) { return tallowmere::testing::at(seconds); }
using Recipient = StandingShareTrigger::Recipient;
using Role = RecordPersonLink::Role;

// The record is prepared in memory and reaches the store only through putRecord, so a test can
// alter it first.
class StandingShareTriggerTest : public tallowmere::testing::StoreFixture {
 protected:
  // The base fixture goes first, since it sets up what the helpers here work on.
  void SetUp() override {
    StoreFixture::SetUp();
    folder_.writeTranscript(sharingtest::sharedTranscript(true));
    record_ = recordRow(1, 1);
    // Points the row at the folder the transcript was just written to, because the trigger reads
    // that file as well as the store.
    record_.folderPath = folder_.row.folderPath;
    record_.state = RecordRow::State::named;
  }
  // Stores record_ as it stands at the call; later changes to the member do not reach the store.
  void putRecord() {
    store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = RecordRows::insertRecord(db, record_); !done) return std::unexpected(done.error());
      return false;
    });
  }
  // A person of partner account `account` (or none) in state `state`.
  void person(int n, std::optional<int> account, std::optional<SharingState> state = SharingState::on) {
    exec("INSERT INTO people (id, createdAt, updatedAt, deviceID, name, nameKey) VALUES (?, ?, ?, ?, ?, ?)",
         {triggerID(n).text(), triggerAt(1).text(), triggerAt(1).text(), tallowmere::testing::storeDevice.text(),
          "P" + std::to_string(n), "p" + std::to_string(n)});
    // Without an account the person gets no sharing entry at all. That differs from an account
    // whose state is nullopt, which is stored as an entry without a state.
    if (account) {
      ASSERT_EQ(store_->shares().setSharing(sharing(*account, state), triggerID(n), triggerAt(2)),
                RecordStore::Outcome::done);
    }
  }
  // Used both to store a person's sharing and to state the expected recipient, so the two agree
  // field by field. Account 100, for instance, has the key text "KEY100" in both places.
  static PersonSharing sharing(int account, std::optional<SharingState> state = SharingState::on) {
    return {triggerID(account), "KEY" + std::to_string(account), triggerAt(2), state, std::nullopt};
  }
  // The record is always number 1, and the order of the calls is the link order the expectations
  // refer to.
  void link(int person, Role role) {
    ASSERT_EQ(store_->persons().link(triggerID(person), triggerID(1), role, std::nullopt, std::nullopt, triggerAt(3)),
              RecordStore::Outcome::done);
  }
  void share(int n, int person, ShareKind kind, ShareState state) {
    ShareRow row;
    row.id = triggerID(n);
    row.recordID = triggerID(1);
    row.personID = triggerID(person);
    row.kind = kind;
    row.state = state;
    row.createdAt = triggerAt(4);
    ASSERT_EQ(store_->shares().putShare(row, triggerAt(4)), RecordStore::Outcome::done);
  }
  std::vector<Recipient> recipients() { return StandingShareTrigger::recipients(triggerID(1), *store_); }
  // Two speakers who are partners with sharing on, an attendee partner and the user.
  void meeting() {
    putRecord();
    person(10, 100);
    person(11, 110);
    person(12, 120);
    person(13, std::nullopt);
    link(10, Role::speaker);
    link(12, Role::attendee);
    link(13, Role::user);
    link(11, Role::speaker);
  }

  sharingtest::ShareRecordFolder folder_;
  RecordRow record_;
};

// Person 12 is a partner but only attended, and person 13 is the user and has no account, so 10
// and 11 remain.
TEST_F(StandingShareTriggerTest, EverySpeakerWhoIsAPartnerWithSharingOnInLinkOrder) {
  meeting();
  EXPECT_EQ(recipients(), (std::vector<Recipient>{{triggerID(10), sharing(100)}, {triggerID(11), sharing(110)}}));
}

TEST_F(StandingShareTriggerTest, ARecordThatIsNotAFinishedRecordingOfOurOwnGivesNoOne) {
  const std::vector<std::pair<std::string, std::function<void()>>> cases{
      {"transcribing", [&] { record_.state = RecordRow::State::transcribing; }},
      {"held", [&] { record_.state = RecordRow::State::held; }},
      {"failed", [&] { record_.state = RecordRow::State::failed; }},
      {"deleted", [&] { record_.deletedAt = triggerAt(9); }},
      {"a transcript whose run is not complete",
       [&] { folder_.writeTranscript(sharingtest::sharedTranscript(false)); }},
      {"no transcript", [&] { std::filesystem::remove(folder_.folder / TranscriptStore::fileName); }},
      {"a transcript that is not a document",
       [&] { folder_.writeFile(TranscriptStore::fileName, base::bytesOf("[]")); }},
  };
  for (const auto& [name, arrange] : cases) {
    // The arrange steps change the row or the folder, so both are put back and the table is
    // emptied before each round. Otherwise one case would leak into the next.
    record_ = recordRow(1, 1);
    record_.folderPath = folder_.row.folderPath;
    folder_.writeTranscript(sharingtest::sharedTranscript(true));
    exec("DELETE FROM records");
    // Has to run before putRecord, or a change to the row would stay in memory.
    arrange();
    putRecord();
    EXPECT_TRUE(StandingShareTrigger::recipients(triggerID(1), *store_).empty()) << name;
  }
  EXPECT_TRUE(StandingShareTrigger::recipients(triggerID(99), *store_).empty()) << "an unknown record";
}

TEST_F(StandingShareTriggerTest, AHeldBackOrReceivedRecordGivesNoOne) {
  meeting();
  ASSERT_EQ(store_->shares().setKeptBackFromSharing(true, triggerID(1)), RecordStore::Outcome::done);
  EXPECT_TRUE(recipients().empty());
  // The hold is lifted again first, so the second empty result can come only from the record
  // having been received.
  ASSERT_EQ(store_->shares().setKeptBackFromSharing(false, triggerID(1)), RecordStore::Outcome::done);
  ASSERT_EQ(store_->shares().setReceived(
                {triggerID(8), triggerID(100), triggerAt(5), ReceivedHow::ongoing, std::nullopt}, triggerID(1), "P"),
            RecordStore::Outcome::done);
  EXPECT_TRUE(recipients().empty());
}

// A partner is identified by account, not by person. Persons 10 to 13 fall out because their state
// is not on, and 14 because there is no account.
TEST_F(StandingShareTriggerTest, EachPartnerAccountOnceAndNeverTwice) {
  putRecord();
  person(10, 100, SharingState::asked);
  person(11, 110, SharingState::paused);
  person(12, 120, SharingState::stopped);
  person(13, 130, std::nullopt);
  person(14, std::nullopt);
  person(15, 150);  // already holds a withdrawn standing share
  person(16, 150);  // another person of the same account
  person(17, 170);  // holds only a link share
  person(18, 180);  // a standing share row of a person who is no longer pinned keeps nobody out
  person(19, 170);  // a second person of account 170: the earlier link wins
  // Person 17 is linked before 19, so 17 stands for account 170. Person 18 is linked last and
  // therefore closes the result.
  for (int n : {10, 11, 12, 13, 14, 16, 17, 19}) link(n, Role::speaker);
  link(18, Role::speaker);
  // Person 15 is not linked to the record, yet this row keeps out 16, who shares account 150.
  // Being withdrawn does not free the account for a new share.
  share(40, 15, ShareKind::standing, ShareState::withdrawn);
  // A link share is of another kind and does not count as a standing one, so 17 still gets a
  // share.
  share(41, 17, ShareKind::link, ShareState::claimed);
  // Person 14 has no account for this row to count against, so it must not keep out 17 or 18.
  share(42, 14, ShareKind::standing, ShareState::deleted);
  EXPECT_EQ(recipients(), (std::vector<Recipient>{{triggerID(17), sharing(170)}, {triggerID(18), sharing(180)}}));
}

}  // namespace
