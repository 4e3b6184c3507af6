// The sharing pass and the recipient's record sync through the program's own HTTPS client and
// libcurl, against the double behind its loopback front: a standing share claimed over the wire
// reaches the library through record sync byte for byte; every road to a claim, and every road of
// a share going up, ends with one share and at most one copy.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Files.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Shares/tests/ReceivingFixture.hpp"
#include "core/Shares/tests/ReceivingRecordSync.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"

namespace tallowmere::receivingtest {
namespace {

// Ada sends in process; everything of Bob's (his sharing pass, his record sync, and the storage
// reads and writes their signed addresses lead to) goes over the front. A world is whole once
// made, so a table of cases makes one for each.
class FrontWorld : public ReceivingWorld {
 public:
  FrontWorld() {
    auto shares = setupOf(bob, store);
    shares.service = wire;
    shares.sharingAllowed = [] { return true; };
    bobsShares = std::make_unique<SharesPass>(std::move(shares));
  }
  ~FrontWorld() { bobsShares.reset(); }

  static std::shared_ptr<HttpsServiceClient> wireTo(const platform::DoubleFront& front) {
    platform::CurlServiceTransport::Settings settings;
    settings.certificateAuthorities = front.certificateFile();
    return std::make_shared<HttpsServiceClient>(*ServiceEnvironment::configured(front.address()), "1.0", "1",
                                                std::make_shared<platform::CurlServiceTransport>(settings));
  }

  // The service's shares of the record, whatever their state.
  std::vector<RulesShare> serviceSharesOf(const base::UUID& recordID) {
    std::vector<RulesShare> found;
    for (const auto& [id, share] : service->snapshot().data.sharesByID)
      if (share.senderRecordID == recordID) found.push_back(share);
    return found;
  }

  platform::DoubleFront front{service};
  std::shared_ptr<HttpsServiceClient> wire = wireTo(front);
  ReceivingRecordSync bobsLibrary{*this, wire};
  SyncEngine* const bobsSync = &bobsLibrary.engine();
  std::unique_ptr<SharesPass> bobsShares;
};

class ReceivingOverTheFront : public ::testing::Test, public FrontWorld {};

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
  EXPECT_EQ(store->shares().recordForShare(sent.shareID), record.id);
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
  EXPECT_TRUE(store->sync().heldDeletions().empty());
}

TEST(ReceivingOverTheFrontRoads, EveryRoadToAClaimEndsWithTheShareClaimedIntoOneCopyOrRefusedWithNone) {
  struct Case {
    const char* shows;
    std::function<void(DoubleKnobs&)> fault;
    bool senderNamesBobsKey;  // the copy's manifest names another key than the one Bob pinned
    bool firstPassDone;
    std::size_t unansweredAfterFirst;
    std::vector<std::string> logged;  // by the first pass
    std::int64_t receivedBySecond;
    RulesShareState onTheService;
    std::size_t copies;  // Bob's details objects on the service, and records in his library
  };
  const std::vector<Case> cases{
      // No longer offered once claimed: the next pass has nothing to claim again.
      {"a claim whose answer is lost on the way back is found claimed",
       [](DoubleKnobs& k) { k.losesNextClaimAnswer = true; },
       false,
       false,
       1,
       {},
       0,
       RulesShareState::claimed,
       1},
      // Still offered: claimed into the record already uploaded, nothing fetched or uploaded again.
      {"a claim that never reached the service is answered again",
       [](DoubleKnobs& k) { k.failsNextClaim = true; },
       false,
       false,
       1,
       {},
       1,
       RulesShareState::claimed,
       1},
      {"a copy sealed by a sender naming another key is refused",
       {},
       true,
       true,
       0,
       {"share.pin_mismatch from=copy"},
       0,
       RulesShareState::waiting,
       0},
  };
  for (const auto& c : cases) {
    FrontWorld w;
    w.bobSharesWithAda();
    const auto sent = c.senderNamesBobsKey
                          ? w.sendStandingFrom(w.ada, ShareManifest::Sender{w.ada.id, w.bob.publicKeyText(), "Ada"})
                          : w.sendStanding();
    if (c.fault) w.service->changeKnobs(c.fault);
    const auto first = w.bobsShares->pass();
    EXPECT_EQ(first.has_value(), c.firstPassDone) << c.shows;
    EXPECT_EQ(w.bobsShares->unansweredClaims().size(), c.unansweredAfterFirst) << c.shows;
    EXPECT_EQ(w.sharingLines(), c.logged) << c.shows;
    const auto second = w.bobsShares->pass();
    ASSERT_TRUE(second) << c.shows;
    EXPECT_EQ(second->received, c.receivedBySecond) << c.shows;
    EXPECT_TRUE(w.bobsShares->unansweredClaims().empty()) << c.shows;
    EXPECT_EQ(w.serviceShare(sent.shareID).state, c.onTheService) << c.shows;
    EXPECT_EQ(w.bobsObjects(SyncObjectKind::details).size(), c.copies) << c.shows;

    ASSERT_TRUE(w.bobsSync->pass()) << c.shows;
    const auto records = w.store->records();
    ASSERT_EQ(records.size(), c.copies) << c.shows;
    if (c.copies > 0) {
      EXPECT_EQ(w.serviceShare(sent.shareID).claimedRecordID, records[0].id) << c.shows;
      EXPECT_EQ(w.store->shares().recordForShare(sent.shareID), records[0].id) << c.shows;
    }
    EXPECT_TRUE(w.store->sync().heldDeletions().empty()) << c.shows;
  }
}

TEST(ReceivingOverTheFrontRoads, EveryRoadOfALinkShareGoingUpEndsWithOneShareOnTheServiceAsTheRowSays) {
  struct Case {
    const char* shows;
    bool commitAnswerLost;
    bool withdrawnWhileAPartGoesUp;
    bool firstPassDone;
    ShareState here;
    RulesShareState onTheService;
    bool committed;
  };
  const std::vector<Case> cases{
      {"a commit whose answer is lost is found done by the next read", true, false, false, ShareState::sent,
       RulesShareState::waiting, true},
      {"a share withdrawn while a part goes up ends withdrawn there too", false, true, true, ShareState::withdrawn,
       RulesShareState::withdrawn, false},
  };
  for (const auto& c : cases) {
    FrontWorld w;
    const auto record = w.putOwnRecord();
    const auto made = w.bobsShares->makeLinkShare(record.id, std::nullopt, true, false, "https://tallowmere.example");
    ASSERT_TRUE(made) << c.shows;
    const auto shareID = made->row.id;
    if (c.commitAnswerLost) w.service->changeKnobs([](DoubleKnobs& k) { k.losesNextCommitAnswer = true; });

    std::promise<void> putHeld;
    std::promise<void> letPutGo;
    auto letGo = letPutGo.get_future().share();
    std::atomic<bool> firstPut = true;
    if (c.withdrawnWhileAPartGoesUp)
      w.service->changeKnobs([&](DoubleKnobs& k) {
        // Runs on the front's thread that serves the PUT, before the double takes the bytes.
        k.holdPuts = [&, letGo] {
          if (!firstPut.exchange(false)) return;
          putHeld.set_value();
          letGo.wait();
        };
      });
    auto passing = std::async(std::launch::async, [&] { return w.bobsShares->pass(); });
    if (c.withdrawnWhileAPartGoesUp) {
      putHeld.get_future().wait();
      // The person's withdrawal goes over the wire while the part is still on its way.
      EXPECT_TRUE(w.bobsShares->withdraw(shareID)) << c.shows;
      letPutGo.set_value();
    }
    const auto first = passing.get();
    w.service->changeKnobs([](DoubleKnobs& k) { k.holdPuts = {}; });
    EXPECT_EQ(first.has_value(), c.firstPassDone) << c.shows;
    if (first) {
      EXPECT_EQ(first->sent, 0) << c.shows;
    }

    const auto second = w.bobsShares->pass();
    ASSERT_TRUE(second) << c.shows;
    EXPECT_EQ(second->sent, 0) << c.shows << ": nothing goes up again";
    EXPECT_EQ(w.store->shares().share(shareID)->state, c.here) << c.shows;
    const auto onTheService = w.serviceSharesOf(record.id);
    ASSERT_EQ(onTheService.size(), 1u) << c.shows;
    EXPECT_EQ(onTheService[0].id, shareID) << c.shows;
    EXPECT_EQ(onTheService[0].state, c.onTheService) << c.shows;
    EXPECT_EQ(onTheService[0].committed, c.committed) << c.shows;
  }
}

}  // namespace
}  // namespace tallowmere::receivingtest
