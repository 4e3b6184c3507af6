// Withdrawing shares and noting how a link was handed on, over the double in memory.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/Shares/tests/SharesFixture.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere::sharestest {
namespace {

class SharesWithdrawal : public SharesTest {
 protected:
  ShareRow sentLinkShare(SharesAccount& account, const base::UUID& record) {
    auto made = account.pass->makeLinkShare(record, std::nullopt, true, false, "https://tallowmere.example");
    EXPECT_TRUE(made);
    EXPECT_TRUE(account.pass->pass());
    // Read again after the pass, because made->row still holds the row as it was before sending.
    const auto sent = made ? account.store->shares().share(made->row.id) : std::nullopt;
    EXPECT_TRUE(sent) << "the share is stored";
    return sent.value_or(ShareRow{});
  }
  // Counts the DELETE requests of all accounts since the service was set up, so tests compare two
  // counts and do not rely on one number.
  std::size_t deletes() {
    std::size_t count = 0;
    for (const auto& request : service->requests()) count += request.method == "DELETE";
    return count;
  }
};

// The answer to the DELETE decides. Success, not found and unreachable all end with the share
// withdrawn here, while a refusal such as 403 makes the call fail and changes nothing.
TEST_F(SharesWithdrawal, WithdrawsHereAndOnTheServiceByWhatTheServiceAnswers) {
  struct Case {
    const char* shows;
    bool send;  // whether the share reached the service first
    std::optional<DoubleFault> fault;
    bool withdrawn;
  };
  const std::vector<Case> cases{
      {"a sent share", true, std::nullopt, true},
      {"a share never sent: not found there counts as done", false, std::nullopt, true},
      {"an unreachable service: withdrawn here, the service copy later", true,
       DoubleFault{{"DELETE", "/v1/shares/"}, 503, "x", std::nullopt}, true},
      {"any other refusal leaves it as it was", true,
       DoubleFault{{"DELETE", "/v1/shares/"}, 403, "share.not_yours", std::nullopt}, false},
  };
  for (const auto& c : cases) {
    // New accounts for each case keep the event count at the end of the loop to that case alone.
    auto& ada = account("ada" + std::to_string(&c - cases.data()));
    const auto record = makeRecord(ada, 1);
    auto made = ada.pass->makeLinkShare(record, std::nullopt, true, false, "https://tallowmere.example");
    ASSERT_TRUE(made);
    if (c.send) {
      ASSERT_TRUE(ada.pass->pass());
    }
    // Taken after the optional pass, so it holds the sent or still pending state that a refused
    // withdrawal has to leave in place.
    const auto before = *ada.store->shares().share(made->row.id);
    if (c.fault) service->changeKnobs([&](DoubleKnobs& knobs) { knobs.failsNextRequest = c.fault; });
    const auto done = ada.pass->withdraw(made->row.id);
    EXPECT_EQ(done.has_value(), c.withdrawn) << c.shows;
    const auto after = *ada.store->shares().share(made->row.id);
    if (!c.withdrawn) {
      EXPECT_EQ(after.state, before.state) << c.shows;
      // The key must survive too: a share that could not be withdrawn is still open on the
      // service, and its link has to go on working.
      EXPECT_EQ(after.key, before.key) << c.shows;
      continue;
    }
    EXPECT_EQ(after.state, ShareState::withdrawn) << c.shows;
    // The link's key is a bearer secret: it leaves the row with the share.
    EXPECT_FALSE(after.key) << c.shows;
    EXPECT_FALSE(after.link) << c.shows;
    const auto events = ada.heard->eventNames();
    EXPECT_EQ(std::ranges::count(events, "share_withdrawn"), 1) << c.shows;
  }
}

TEST_F(SharesWithdrawal, WithdrawsNothingThatIsNoLongerPendingOrSent) {
  auto& ada = account("ada");
  const auto record = makeRecord(ada, 1);
  auto share = sentLinkShare(ada, record);
  ASSERT_TRUE(ada.pass->withdraw(share.id));
  // The first withdrawal sent its own DELETE, so this count is the baseline. The two calls that
  // follow succeed without sending another.
  const auto sent = deletes();
  EXPECT_TRUE(ada.pass->withdraw(share.id));       // already withdrawn
  EXPECT_TRUE(ada.pass->withdraw(sharesID(404)));  // no such share
  EXPECT_EQ(deletes(), sent);
  EXPECT_EQ(std::ranges::count(ada.heard->eventNames(), "share_withdrawn"), 1);
}

TEST_F(SharesWithdrawal, WithdrawsAClaimedShareLeavingTheRecipientsCopy) {
  auto& ada = account("ada");
  const auto record = makeRecord(ada, 1);
  const auto share = sentLinkShare(ada, record);
  service->changeKnobs([](DoubleKnobs& knobs) {
    knobs.failsNextRequest = DoubleFault{{"DELETE", "/v1/shares/"}, 503, "x", std::nullopt};
  });
  // Unlike withdraw, this call does not settle for a local withdrawal when the service cannot be
  // reached: it returns the error, and the row stays sent.
  EXPECT_EQ(ada.pass->withdrawKeepingMine(share.id).error(), SharesFailure(ServiceError(ServiceUnreachable{})));
  EXPECT_EQ(ada.store->shares().share(share.id)->state, ShareState::sent);
  // The fault was used up by the first attempt, so the same call now gets through.
  ASSERT_TRUE(ada.pass->withdrawKeepingMine(share.id));
  EXPECT_EQ(ada.store->shares().share(share.id)->state, ShareState::withdrawn);
  const auto requests = service->requests();
  // Searches from the newest request backwards, so the body checked is that of the attempt that
  // succeeded.
  const auto last = std::ranges::find_if(requests.rbegin(), requests.rend(),
                                         [](const auto& request) { return request.method == "DELETE"; });
  ASSERT_NE(last, requests.rend());
  EXPECT_NE(base::textOf(last->body).find("\"keepMine\":true"), std::string::npos);
  // An unknown share counts as done, as it does for withdraw.
  EXPECT_TRUE(ada.pass->withdrawKeepingMine(sharesID(404)));
}

TEST_F(SharesWithdrawal, NotesEveryWayALinkWasHandedOnButCountsTheFirstOnly) {
  auto& ada = account("ada");
  auto& bea = account("bea");
  const auto withImages = makeRecord(ada, 1, 1);
  const auto withoutImages = makeRecord(ada, 2, 0);
  auto first = ada.pass->makeLinkShare(withImages, std::nullopt, true, false, "https://tallowmere.example");
  auto second = ada.pass->makeLinkShare(withoutImages, std::nullopt, true, false, "https://tallowmere.example");
  ASSERT_TRUE(first && second);
  ada.pass->setSentVia(ShareSentVia::mail, first->row.id);
  ada.pass->setSentVia(ShareSentVia::copy, first->row.id);
  ada.pass->setSentVia(ShareSentVia::messages, second->row.id);
  // The latest way wins: copy has replaced mail on the row.
  EXPECT_EQ(ada.store->shares().share(first->row.id)->sentVia, ShareSentVia::copy);
  // Three calls give two events, one for each link. The change from mail to copy on the first link
  // is stored but not counted again.
  EXPECT_EQ(ada.heard->eventNames(), (std::vector<std::string>{"record_shared", "record_shared"}));

  ShareRow standing;
  standing.id = sharesID(50);
  standing.recordID = withImages;
  standing.personID = personFor(ada, bea, SharingState::on);
  standing.kind = ShareKind::standing;
  ASSERT_EQ(ada.store->shares().putShare(standing, standing.createdAt), RecordStore::Outcome::done);
  ada.pass->setSentVia(ShareSentVia::other, standing.id);
  EXPECT_EQ(ada.store->shares().share(standing.id)->sentVia, ShareSentVia::other);
  // The way is stored for a standing share too, but no event is added: the count stays at the two
  // from the links.
  EXPECT_EQ(ada.heard->eventNames().size(), 2u);
}

}  // namespace
}  // namespace tallowmere::sharestest
