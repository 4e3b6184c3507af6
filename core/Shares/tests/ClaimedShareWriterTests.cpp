// Writing a received share as this account's own objects, taking uploads back, and giving a
// received record up, against the service double.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Account/DeletionSeal.hpp"
#include "core/ServiceRules/RulesObjects.hpp"
#include "core/Shares/ClaimedShareWriter.hpp"
#include "core/Shares/tests/ReceivingFixture.hpp"
#include "core/Sharing/ShareReceiver.hpp"
#include "core/Store/Sync/HeldDeletion.hpp"
#include "core/Store/Sync/StoreSync.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::receivingtest;
using Written = ClaimedShareWriter::Written;

// A received record as the claiming step builds it, with `images` images.
ShareReceiver writerRecord(int images) {
  // writerRecord(3) gives images at moments 1200, 1201 and 1202 and the record at 1300, so a
  // mixed-up moment would show. The details get the new record id in place of the one they came
  // with.
  ShareReceiver record;
  record.recordID = base::UUID::random();
  record.details = sharingtest::fullDetails();
  record.details.id = record.recordID;
  record.detailsData = base::bytesOf("details of the received record");
  record.transcriptData = base::bytesOf("transcript of the received record");
  for (int i = 0; i < images; ++i)
    record.images.push_back(
        {base::UUID::random(), base::bytesOf("image " + std::to_string(i)), tallowmere::testing::at(1200 + i)});
  record.updatedAt = tallowmere::testing::at(1300);
  return record;
}

// The DELETE requests among `requests`, as "kind/object id".
std::vector<std::string> writerTombstones(const std::vector<std::string>& requests) {
  // Keeps the order in which the requests were made, which the tests rely on to check that uploads
  // are taken back last first.
  std::vector<std::string> out;
  const std::string deletes = "DELETE /v1/objects/";
  for (const auto& request : requests)
    if (request.starts_with(deletes)) out.push_back(request.substr(deletes.size()));
  return out;
}

// The same form that writerTombstones cuts from a request, so the two can be compared directly.
std::string writerName(SyncObjectKind kind, const base::UUID& id) {
  return std::string(base::toText(kind)) + "/" + Wire::idText(id);
}

// Adds a check of Bob's tombstones to the receiving fixture, which supplies the service double and
// the run the writer works on.
class WritingClaimedShares : public ReceivingTest {
 protected:
  // Every tombstone of Bob's carries one deletion moment and his own seal over it.
  void expectSealedTombstones(const base::UUID& recordID, std::size_t count) {
    // A set folds equal moments into one, so a size of at most 1 proves that the tombstones share
    // their moment.
    std::set<std::string> moments;
    std::size_t tombstones = 0;
    for (const auto& row : service->objects().objectRows(bob.email)) {
      if (!row.deletedAt) continue;
      ++tombstones;
      moments.insert(*row.deletedAt);
      // A failed ASSERT leaves only this helper; the test that called it goes on.
      ASSERT_TRUE(row.deletionSeal);
      // The binding is rebuilt from the row itself, so a seal made for another object, kind or
      // moment would not verify.
      EXPECT_TRUE(DeletionSeal::verifies(
          *row.deletionSeal,
          DeletionBinding{bob.id, recordID, std::string(base::toText(row.kind)), row.objectID, *row.deletedAt},
          bob.key));
    }
    EXPECT_EQ(tombstones, count);
    EXPECT_LE(moments.size(), 1u);
  }
};

// The uploads run transcript, first image, second image. The third one is refused, which leaves
// two objects to take back: the first image and then the transcript.
TEST_F(WritingClaimedShares, AnUploadRefusedMidwayTakesBackWhatWentBeforeItLastFirstAndClaimsNothing) {
  const auto record = writerRecord(3);
  FakeService* double_ = service.get();
  // The hook below holds this by reference, so no upload may start once the test body has
  // returned.
  int started = 0;
  service->changeKnobs([&](DoubleKnobs& knobs) {
    knobs.uploadStarting = [double_, &started](const SyncUpload&) {
      // The fault is armed as the third upload starts, so it meets that upload's storage PUT and
      // not an earlier one.
      if (++started == 3)  // the second image
        double_->changeKnobs([](DoubleKnobs& k) {
          k.failsNextRequest = DoubleFault{{"PUT", "storage"}, 403, "storage.refused", std::nullopt};
        });
    };
  });
  // Counted here so that only the requests made by claimAsOwn are looked at below.
  const auto before = service->requests().size();
  auto claimed = ClaimedShareWriter(*run).claimAsOwn(record, base::UUID::random(), base::Bytes{1}, ShareKey::Token{});
  ASSERT_FALSE(claimed);
  ASSERT_TRUE(refusalOf(claimed.error()));
  EXPECT_EQ(refusalOf(claimed.error())->status, 403);
  const auto requests = requestsSince(before);
  EXPECT_EQ(writerTombstones(requests),
            (std::vector<std::string>{writerName(SyncObjectKind::image, record.images[0].id),
                                      writerName(SyncObjectKind::transcript, record.recordID)}));
  // The result alone wouldn't show a claim that was sent in spite of the failed upload; the
  // request paths do.
  for (const auto& request : requests) EXPECT_FALSE(request.ends_with("/claim")) << request;
  expectSealedTombstones(record.recordID, 2);
  // The first image still has a row on the service, as a tombstone. This is empty because no live
  // image is left.
  EXPECT_TRUE(bobsObjects(SyncObjectKind::image).empty());
}

// With one image all three uploads succeed and the refusal meets the claim itself, so the details,
// written last, are the first to be taken back.
TEST_F(WritingClaimedShares, ARefusedClaimTakesBackEveryUploadAndLeavesTheUnansweredClaimsAsTheyWere) {
  const auto record = writerRecord(1);
  const base::UUID shareID = base::UUID::random();
  // An entry for this very share already waits under another record id. A plain refusal must
  // neither drop nor replace it, which the last line checks by comparing the whole map.
  const UnansweredClaim earlier{base::UUID::random(), {}};
  run->setUnansweredClaim(shareID, earlier);
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.refusesNextClaimWith = "share.already_claimed"; });
  const auto before = service->requests().size();
  auto claimed = ClaimedShareWriter(*run).claimAsOwn(record, shareID, base::Bytes{1}, ShareKey::Token{});
  ASSERT_FALSE(claimed);
  EXPECT_EQ(refusalOf(claimed.error())->code, "share.already_claimed");
  EXPECT_EQ(writerTombstones(requestsSince(before)),
            (std::vector<std::string>{writerName(SyncObjectKind::details, record.recordID),
                                      writerName(SyncObjectKind::image, record.images[0].id),
                                      writerName(SyncObjectKind::transcript, record.recordID)}));
  expectSealedTombstones(record.recordID, 3);
  EXPECT_EQ(run->unanswered, (std::map<base::UUID, UnansweredClaim>{{shareID, earlier}}));
}

// When the answer is lost the claim may still have gone through, so the uploads have to stay live.
// What was written is remembered under the share id, with the record made for it.
TEST_F(WritingClaimedShares, AClaimWhoseAnswerIsLostKeepsTheUploadsAndRemembersThemInOrder) {
  const auto record = writerRecord(2);
  const base::UUID shareID = base::UUID::random();
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.failsNextClaim = true; });
  auto claimed = ClaimedShareWriter(*run).claimAsOwn(record, shareID, base::Bytes{1}, ShareKey::Token{});
  ASSERT_FALSE(claimed);
  EXPECT_TRUE(isUnreachable(claimed.error()));
  ASSERT_EQ(run->unanswered.count(shareID), 1u);
  const auto& remembered = run->unanswered.at(shareID);
  EXPECT_EQ(remembered.recordID, record.recordID);
  // Comparing a vector checks the sequence as well as the content: transcript, images in their own
  // order, details last.
  std::vector<std::string> order;
  for (const auto& object : remembered.written) {
    order.push_back(writerName(object.kind, object.objectID));
    auto row = service->objects().snapshot(bob.email, object.kind, object.objectID);
    ASSERT_TRUE(row);
    // The remembered revision has to be the one the service holds for the object.
    EXPECT_EQ(row->row.revision, object.revision);
    EXPECT_FALSE(row->row.deletedAt);
  }
  EXPECT_EQ(order, (std::vector<std::string>{writerName(SyncObjectKind::transcript, record.recordID),
                                             writerName(SyncObjectKind::image, record.images[0].id),
                                             writerName(SyncObjectKind::image, record.images[1].id),
                                             writerName(SyncObjectKind::details, record.recordID)}));
}

TEST(GivingUpAReceivedRecord, TakesBackWhatIsNotLiveHereAndHoldsTheDeletionOfWhatIs) {
  // What the local store holds for the record before discard runs.
  enum class Here { none, deleted, live, liveAndHeld };
  struct Case {
    std::string name;
    Here here;
    bool withObjects;
    std::size_t tombstones;
    bool holds;  // a new held deletion, logged once
  };
  // Only a record that is live here keeps its objects, so its cases expect 0 tombstones; otherwise
  // both written objects are taken back. A new hold is expected for a live record without one,
  // whether or not objects were written.
  for (const auto& c : std::vector<Case>{
           {"not here", Here::none, true, 2, false},
           {"not here, nothing written", Here::none, false, 0, false},
           {"deleted here", Here::deleted, true, 2, false},
           {"live here", Here::live, true, 0, true},
           {"live here, nothing written", Here::live, false, 0, true},
           {"live here and already held", Here::liveAndHeld, true, 0, false},
       }) {
    // A new world for every case, so that requests, holds and log lines of one don't count in the
    // next.
    ReceivingWorld w;
    const base::UUID recordID = base::UUID::random();
    const auto written = c.withObjects ? w.uploadedFor(recordID) : std::vector<Written>{};
    // Ada is given as the sender, and the hold is later expected to name her as the other account.
    if (c.here != Here::none) w.putReceivedRecord(recordID, base::UUID::random(), w.ada.id, c.here == Here::deleted);
    if (c.here == Here::liveAndHeld) {
      // Revision 4 and the reason many differ from the 0 and sharedUnproved that discard gives a
      // new hold, so writing over this one would show in the comparison with heldBefore.
      ASSERT_TRUE(w.store->sync().holdDeletion(recordID, 4, HeldDeletion::Reason::many, std::nullopt,
                                               tallowmere::testing::at(1400)));
    }
    const auto heldBefore = w.store->sync().heldDeletion(recordID);

    const auto before = w.service->requests().size();
    ClaimedShareWriter(*w.run).discard(recordID, written);
    EXPECT_EQ(writerTombstones(w.requestsSince(before)).size(), c.tombstones) << c.name;

    const auto held = w.store->sync().heldDeletion(recordID);
    // Copied before the second discard below, so these are the lines of the first call alone.
    std::vector<std::string> logged;
    for (const auto& line : w.lines.lines()) logged.push_back(line);
    if (c.holds) {
      ASSERT_TRUE(held) << c.name;
      EXPECT_EQ(held->revision, 0) << c.name;
      EXPECT_EQ(held->reason, HeldDeletion::Reason::sharedUnproved) << c.name;
      EXPECT_EQ(held->otherAccountID, w.ada.id) << c.name;
      EXPECT_EQ(logged, std::vector<std::string>{"sync sync.deletion_unproved"}) << c.name;
      // Once held, giving it up again changes nothing and logs nothing.
      ClaimedShareWriter(*w.run).discard(recordID, written);
      EXPECT_EQ(w.store->sync().heldDeletion(recordID), held) << c.name;
      EXPECT_EQ(w.lines.lines().size(), 1u) << c.name;
    } else {
      EXPECT_EQ(held, heldBefore) << c.name;
      EXPECT_TRUE(logged.empty()) << c.name;
    }
    // Live objects of a record live here stay on the service: they are what makes it.
    EXPECT_EQ(w.bobsObjects(SyncObjectKind::details).size(), c.withObjects && c.tombstones == 0 ? 1u : 0u) << c.name;
  }
}

}  // namespace
