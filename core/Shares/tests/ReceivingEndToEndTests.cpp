// The receiving steps end to end: the sharing passes of two accounts and the record sync of the
// recipient over one service double. A share claimed by one pass reaches the recipient's library
// only through record sync, and every road to a claim ends with one share and one copy.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Formats/DetailsStore.hpp"
#include "core/Shares/ShareReceipt.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Shares/tests/ReceivingFixture.hpp"
#include "core/Shares/tests/ReceivingRecordSync.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::receivingtest;

class ReceivingEndToEnd : public ReceivingTest {
 protected:
  ~ReceivingEndToEnd() override { bobsShares.reset(); }

  // Bob's sharing pass as the application makes it at sign-in: a new one has no unanswered claims.
  SharesPass& newSharesPass() {
    bobsShares.reset();
    bobsShares = std::make_unique<SharesPass>(setupOf(bob, store));
    return *bobsShares;
  }

  ReceivingRecordSync bobsLibrary{*this, service};
  SyncEngine* const bobsSync = &bobsLibrary.engine();
  std::unique_ptr<SharesPass> bobsShares;
};

TEST_F(ReceivingEndToEnd, AStandingShareClaimedByTheRecipientsPassReachesItsLibraryThroughRecordSync) {
  bobSharesWithAda();
  const auto sent = sendStanding(2);
  auto shared = newSharesPass().pass();
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->received, 1);
  EXPECT_TRUE(store->records().empty());  // nothing is written here by the claim

  auto synced = bobsSync->pass();
  ASSERT_TRUE(synced);
  EXPECT_EQ(synced->received, 4);  // transcript, two images, details
  const auto records = store->records();
  ASSERT_EQ(records.size(), 1u);
  const auto& record = records[0];
  EXPECT_EQ(record.title, "Planning");
  EXPECT_EQ(store->shares().recordForShare(sent.shareID), record.id);
  const auto details = DetailsStore::read(record.folder());
  ASSERT_TRUE(details);
  ASSERT_TRUE(details->received);
  EXPECT_EQ(details->received->how, RecordingDetails::Received::How::ongoing);
  EXPECT_EQ(details->images.size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(record.folder() / TranscriptStore::fileName));
  EXPECT_EQ(serviceShare(sent.shareID).claimedRecordID, record.id);

  // The next passes leave it be: the share stands claimed into it.
  auto again = bobsShares->pass();
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, SharesPassOutcome{});
  EXPECT_TRUE(store->sync().heldDeletions().empty());
  EXPECT_EQ(store->records().size(), 1u);
}

TEST_F(ReceivingEndToEnd, AClaimThatNeverReachedTheServiceIsAnsweredAfterARestartWithoutASecondCopy) {
  bobSharesWithAda();
  const auto sent = sendStanding();
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.failsNextClaim = true; });
  auto first = newSharesPass().pass();
  ASSERT_FALSE(first);
  EXPECT_TRUE(isUnreachable(first.error()));
  EXPECT_EQ(serviceShare(sent.shareID).state, RulesShareState::waiting);
  // The uploads stand; record sync brings the record down before the application starts again.
  ASSERT_TRUE(bobsSync->pass());
  ASSERT_EQ(store->records().size(), 1u);
  const auto recordID = store->records()[0].id;

  auto afterRestart = newSharesPass().pass();
  ASSERT_TRUE(afterRestart);
  EXPECT_EQ(afterRestart->received, 1);
  EXPECT_EQ(serviceShare(sent.shareID).claimedRecordID, recordID);
  EXPECT_EQ(bobsObjects(SyncObjectKind::details).size(), 1u);
  ASSERT_TRUE(bobsSync->pass());
  EXPECT_EQ(store->records().size(), 1u);
}

TEST_F(ReceivingEndToEnd, AClaimWhoseAnswerWasLostIsKeptOnceTheServiceShowsItClaimed) {
  bobSharesWithAda();
  const auto sent = sendStanding();
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.losesNextClaimAnswer = true; });
  auto& pass = newSharesPass();
  auto first = pass.pass();
  ASSERT_FALSE(first);
  EXPECT_EQ(pass.unansweredClaims().size(), 1u);
  EXPECT_EQ(serviceShare(sent.shareID).state, RulesShareState::claimed);

  auto second = pass.pass();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->received, 0);  // no longer offered: nothing to claim again
  EXPECT_TRUE(pass.unansweredClaims().empty());
  EXPECT_EQ(bobsObjects(SyncObjectKind::details).size(), 1u);
  ASSERT_TRUE(bobsSync->pass());
  EXPECT_EQ(store->records().size(), 1u);
  EXPECT_TRUE(store->sync().heldDeletions().empty());
}

TEST_F(ReceivingEndToEnd, ACopyWhoseSenderCarriesAnotherKeyThanThePinIsRefusedAndNeverReachesTheLibrary) {
  bobSharesWithAda();
  const auto sent = sendStandingFrom(ada, ShareManifest::Sender{ada.id, bob.publicKeyText(), "Ada"});
  auto shared = newSharesPass().pass();
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->received, 0);
  EXPECT_EQ(sharingLines(), std::vector<std::string>{"share.pin_mismatch from=copy"});
  ASSERT_TRUE(bobsSync->pass());
  EXPECT_TRUE(store->records().empty());
  EXPECT_EQ(serviceShare(sent.shareID).state, RulesShareState::waiting);
}

TEST_F(ReceivingEndToEnd, ALinkShareClaimedForTheRecipientPinsItOnTheSenderThroughItsReceipt) {
  // Bob sends Ada a link of one of his records; Ada (a test recipient here) claims it for her
  // library and leaves her receipt; Bob's next pass pins her on his side.
  const base::UUID person = base::UUID::random();
  putPerson(person, "Ada Lovelace");
  sharingtest::ShareRecordFolder record;
  record.writeDetails(sharingtest::fullDetails());
  record.writeTranscript(sharingtest::sharedTranscript(true));
  const auto key = ShareKey::make();
  ShareRow row;
  row.id = base::UUID::random();
  row.recordID = record.row.id;
  row.personID = person;
  row.kind = ShareKind::link;
  row.state = ShareState::sent;
  row.key = key.base64url();
  row.createdAt = tallowmere::testing::at(1500);
  ASSERT_EQ(store->shares().putShare(row, row.createdAt), RecordStore::Outcome::done);
  auto copy =
      ShareCopy::make(record.row, false, ShareKind::link, ShareManifest::Sender{bob.id, bob.publicKeyText(), "Bob"},
                      false, bob.id, tallowmere::testing::at(1500), row.id, key);
  ASSERT_TRUE(copy);
  ASSERT_TRUE(ShareTransfer::upload(*copy, *service, bob.token, std::nullopt, std::nullopt));

  // Ada's claim: her record uploaded first, then the claim with her receipt.
  const base::UUID adasRecord = base::UUID::random();
  const std::string moment = Wire::momentText(clock->now());
  auto started = service->objects().startUpload(ada.token, SyncUpload{SyncObjectKind::details, adasRecord, adasRecord,
                                                                      moment, moment, "recording-details", 9, 1, 0});
  ASSERT_TRUE(started);
  ASSERT_TRUE(service->objects().putObject(base::Bytes{1}, started->url));
  ASSERT_TRUE(service->objects().commitUpload(ada.token, started->uploadID));
  const auto token = key.claimToken(row.id);
  ASSERT_TRUE(service->shares().claimShare(
      ada.token, row.id, adasRecord, ShareAnswerWord::notAsked,
      *ShareReceipt::of(ada.id, ada.pair, "Ada").sealed(row.id, key, AESGCM::randomNonce()),
      base::Bytes(token.begin(), token.end()), std::nullopt));

  syncOn = false;  // reading shares runs either way
  auto shared = newSharesPass().pass();
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->claimed, 1);
  EXPECT_EQ(shared->pinned, 1);
  EXPECT_EQ(store->shares().share(row.id)->state, ShareState::claimed);
  EXPECT_EQ(store->shares().share(row.id)->provedAccountID, ada.id);
  ASSERT_TRUE(store->shares().sharing(person));
  EXPECT_EQ(store->shares().sharing(person)->accountID, ada.id);
  EXPECT_EQ(store->shares().sharing(person)->sharePublicKey, ada.publicKeyText());
  auto partners = bobsShares->readPartners();
  ASSERT_TRUE(partners);
  ASSERT_TRUE(partners->file.partner(ada.id));
  EXPECT_EQ(partners->file.partner(ada.id)->publicKey, ada.publicKeyText());
}

}  // namespace
