// Making shares: a link share's pending row and link, and the every-meeting shares of a record
// whose transcript became final. Nothing here talks to the service.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/Service/Wire.hpp"
#include "core/Shares/tests/SharesFixture.hpp"
#include "core/Sharing/ShareLink.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere::sharestest {
namespace {

class SharesMaking : public SharesTest {};

// The order of the checks matters: consent comes first, so a call without it gets notAllowed even
// for sharesID(77), which has no record, and the answer gives away nothing about which records
// exist. The record is looked up next, and the state of its transcript is judged last.
TEST_F(SharesMaking, RefusesALinkShareWithoutConsentARecordOrAFinalTranscript) {
  auto& ada = account("ada");
  const auto finished = makeRecord(ada, 1);
  const auto unfinished = makeRecord(ada, 2, 0, false);
  struct Case {
    const char* shows;
    bool consent;
    base::UUID record;
    ShareRefusal refusal;
  };
  const std::vector<Case> cases{
      {"no consent, even for a record that does not exist", false, sharesID(77), ShareRefusal::notAllowed},
      {"no consent", false, finished, ShareRefusal::notAllowed},
      {"no such record", true, sharesID(77), ShareRefusal::unreadable},
      {"a transcript whose run did not complete", true, unfinished, ShareRefusal::transcriptNotFinal},
  };
  for (const auto& c : cases) {
    *ada.sharingAllowed = c.consent;
    // The consent is switched through a pointer that the account holds, so the same pass object
    // serves all four cases without being rebuilt.
    auto made = ada.pass->makeLinkShare(c.record, std::nullopt, true, false, "https://tallowmere.example");
    ASSERT_FALSE(made) << c.shows;
    EXPECT_EQ(made.error(), SharesFailure(c.refusal)) << c.shows;
  }
  // Checked once after all the cases: no refusal may leave a row behind, because a later pass
  // would find it pending.
  EXPECT_TRUE(ada.store->shares().allShares().empty());
}

TEST_F(SharesMaking, StoresThePendingLinkShareBeforeHandingOutItsLink) {
  auto& ada = account("ada");
  const auto record = makeRecord(ada, 1);
  const auto person = sharesID(5);
  auto made = ada.pass->makeLinkShare(record, person, false, true, "https://tallowmere.example/app/?from=menu");
  ASSERT_TRUE(made);
  // Read back from the store and not from made->row, so the checks below show that the link handed
  // out rests on a saved row.
  const auto stored = ada.store->shares().share(made->row.id);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->state, ShareState::pending);
  EXPECT_EQ(stored->kind, ShareKind::link);
  EXPECT_EQ(stored->personID, person);
  EXPECT_TRUE(stored->asksOngoing);
  EXPECT_FALSE(stored->withImages);
  EXPECT_EQ(stored->link, made->link);
  // The site's path and query give way to the share's own path; the key is the fragment.
  EXPECT_EQ(made->link, "https://tallowmere.example/s/" + Wire::idText(made->row.id) + "#" + *stored->key);
  const auto parsed = ShareLink::parse(made->link);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->shareID, made->row.id);

  // The same record may have more than one link share. Each gets its own id and key, so one link's
  // secret never opens the other share.
  auto second = ada.pass->makeLinkShare(record, std::nullopt, true, false, "https://tallowmere.example");
  ASSERT_TRUE(second);
  EXPECT_NE(second->row.id, made->row.id);
  EXPECT_NE(second->row.key, made->row.key);
}

TEST_F(SharesMaking, MakesOnePendingStandingShareForEachPartnerSpeakerWithSharingOn) {
  auto& ada = account("ada");
  auto& bea = account("bea");
  auto& cal = account("cal");
  const auto record = makeRecord(ada, 1);
  const auto toBea = personFor(ada, bea, SharingState::on, {record});
  personFor(ada, cal, SharingState::paused, {record});

  *ada.standingAllowed = false;
  // Without the standing consent the call is no error: it returns 0 and leaves neither a row nor
  // an event.
  EXPECT_EQ(ada.pass->makeStandingShares(record), 0);
  EXPECT_TRUE(ada.store->shares().allShares().empty());
  EXPECT_TRUE(ada.heard->eventNames().empty());

  *ada.standingAllowed = true;
  // Two partners speak in the record, but only Bea's sharing is on. Cal's is paused, so the count
  // is 1 and not 2.
  EXPECT_EQ(ada.pass->makeStandingShares(record), 1);
  const auto shares = ada.store->shares().allShares();
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].kind, ShareKind::standing);
  EXPECT_EQ(shares[0].state, ShareState::pending);
  EXPECT_EQ(shares[0].personID, toBea);
  EXPECT_TRUE(shares[0].withImages);
  // A standing share has no key on its row at this point, unlike a link share, whose key is stored
  // at once because the link has to contain it.
  EXPECT_FALSE(shares[0].key);
  EXPECT_EQ(ada.heard->eventNames(), std::vector<std::string>{"record_shared_automatically"});
  // Bea holds a share of it now: nothing more to make.
  EXPECT_EQ(ada.pass->makeStandingShares(record), 0);
}

}  // namespace
}  // namespace tallowmere::sharestest
