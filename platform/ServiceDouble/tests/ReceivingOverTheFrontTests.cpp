// The receiving steps of the sharing pass and the recipient's record sync through the program's
// own HTTPS client and libcurl, against the double behind its loopback front: a standing share
// claimed over the wire reaches the library through record sync byte for byte, and a claim whose
// answer was lost on the way back converges without a second share or copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "base/Files.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Shares/tests/ReceivingFixture.hpp"
#include "core/Shares/tests/ReceivingRecordSync.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"

namespace tallowmere::receivingtest {
namespace {

// Ada sends in process; everything of Bob's (his sharing pass, his record sync, and the storage
// reads and writes their signed addresses lead to) goes over the front.
class ReceivingOverTheFront : public ::testing::Test, public ReceivingWorld {
 protected:
  ReceivingOverTheFront() {
    auto shares = setupOf(bob, store);
    shares.service = wire;
    bobsShares = std::make_unique<SharesPass>(std::move(shares));
  }
  ~ReceivingOverTheFront() override { bobsShares.reset(); }

  static std::shared_ptr<HttpsServiceClient> wireTo(const platform::DoubleFront& front) {
    platform::CurlServiceTransport::Settings settings;
    settings.certificateAuthorities = front.certificateFile();
    return std::make_shared<HttpsServiceClient>(*ServiceEnvironment::configured(front.address()), "1.0", "1",
                                                std::make_shared<platform::CurlServiceTransport>(settings));
  }

  platform::DoubleFront front{service};
  std::shared_ptr<HttpsServiceClient> wire = wireTo(front);
  ReceivingRecordSync bobsLibrary{*this, wire};
  SyncEngine* const bobsSync = &bobsLibrary.engine();
  std::unique_ptr<SharesPass> bobsShares;
};

TEST_F(ReceivingOverTheFront, AStandingShareClaimedOverTheWireReachesTheLibraryThroughRecordSync) {
  bobSharesWithAda();
  const auto sent = sendStanding(2);
  const auto shared = bobsShares->pass();
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->received, 1);
  EXPECT_TRUE(store->records().empty()) << "the claim itself writes no record here";

  const auto synced = bobsSync->pass();
  ASSERT_TRUE(synced);
  EXPECT_EQ(synced->received, 4);  // transcript, two images, details
  const auto records = store->records();
  ASSERT_EQ(records.size(), 1u);
  const auto& record = records[0];
  EXPECT_EQ(record.title, "Planning");
  EXPECT_EQ(store->recordForShare(sent.shareID), record.id);
  const auto details = DetailsStore::read(record.folder());
  ASSERT_TRUE(details);
  ASSERT_TRUE(details->received);
  EXPECT_EQ(details->received->how, RecordingDetails::Received::How::ongoing);
  EXPECT_EQ(details->received->fromAccountID, ada.id);
  // The pictures under the names the record gives them here, byte for byte the sender's.
  std::set<std::string> pictures;
  for (const auto& image : details->images)
    pictures.insert(base::files::readText(record.folder() / "images" / image.fileName).value_or("<none>"));
  EXPECT_EQ(pictures, (std::set<std::string>{"image 1", "image 2"}));
  EXPECT_TRUE(std::filesystem::exists(record.folder() / TranscriptStore::fileName));
  EXPECT_EQ(serviceShare(sent.shareID).claimedRecordID, record.id);

  // The next passes over the wire leave it be.
  const auto again = bobsShares->pass();
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, SharesPassOutcome{});
  ASSERT_TRUE(bobsSync->pass());
  EXPECT_EQ(store->records().size(), 1u);
  EXPECT_TRUE(store->heldDeletions().empty());
}

TEST_F(ReceivingOverTheFront, AClaimWhoseAnswerWasLostOnTheWayBackConvergesWithoutASecondCopy) {
  bobSharesWithAda();
  const auto sent = sendStanding();
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.losesNextClaimAnswer = true; });
  const auto first = bobsShares->pass();
  ASSERT_FALSE(first);
  EXPECT_EQ(bobsShares->unansweredClaims().size(), 1u);
  EXPECT_EQ(serviceShare(sent.shareID).state, DoubleShareState::claimed);

  const auto second = bobsShares->pass();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->received, 0) << "no longer offered: nothing to claim again";
  EXPECT_TRUE(bobsShares->unansweredClaims().empty());
  EXPECT_EQ(bobsObjects(SyncObjectKind::details).size(), 1u);
  ASSERT_TRUE(bobsSync->pass());
  ASSERT_EQ(store->records().size(), 1u);
  EXPECT_EQ(serviceShare(sent.shareID).claimedRecordID, store->records()[0].id);
}

}  // namespace
}  // namespace tallowmere::receivingtest
