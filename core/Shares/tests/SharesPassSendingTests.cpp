// Sending pending shares over the double in memory: which rows go, what a refusal leaves on the
// row, and that a share withdrawn while it went up stays withdrawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "core/Service/Wire.hpp"
#include "core/ServiceRules/RulesShareDesk.hpp"
#include "core/Shares/tests/SharesFixture.hpp"
#include "core/Sharing/ShareClaimer.hpp"
#include "core/Sharing/ShareKey.hpp"
#include "core/Sharing/ShareLink.hpp"
#include "core/Sharing/ShareTransfer.hpp"
#include "core/Sharing/StandingShareKeyWrap.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::sharestest {
namespace {

constexpr auto sendingSite = "https://tallowmere.example";

class SharesSending : public SharesTest {
 protected:
  ShareRow linkShare(SharesAccount& account, const base::UUID& record) {
    auto made = account.pass->makeLinkShare(record, std::nullopt, true, false, sendingSite);
    EXPECT_TRUE(made);
    // A failed making is already reported by the EXPECT. The empty row only keeps the helper from
    // reading a missing value, since ASSERT cannot be used in a function that returns something.
    return made ? made->row : ShareRow{};
  }
  // Writes the row straight into the store and does not go through makeStandingShares, which makes
  // shares only for partners whose sharing is on. The tests also need rows for paused, stopped and
  // unknown people.
  ShareRow standingShare(SharesAccount& account, const base::UUID& record, const base::UUID& person) {
    ShareRow row;
    row.id = base::UUID::random();
    row.recordID = record;
    row.personID = person;
    row.kind = ShareKind::standing;
    row.withImages = true;
    row.createdAt = marlowgate::Timestamp::inLocalZone(clock.now());
    EXPECT_EQ(account.store->shares().putShare(row, row.createdAt), RecordStore::Outcome::done);
    return row;
  }
  // Both agree to share every meeting on the service (after a share between them); each side's
  // own record of the agreement is not looked at when sending.
  void agreeOnTheService(SharesAccount& asker, SharesAccount& asked) {
    service->shares().scriptClaimedStandingShare(asked.accountID, asker.accountID, base::UUID::random(),
                                                 base::UUID::random());
    const auto id = base::UUID::random();
    const auto askedAt = Wire::momentText(clock.now());
    // The three steps must run in this order and alternate between the sides: the asker asks, the
    // asked account agrees, the asker acknowledges. The acknowledgement repeats the bytes of value
    // 2 that came with the agreement and adds its own of value 3.
    ASSERT_TRUE(service->shares().askSharing(asker.token, asked.accountID, id, base::Bytes(32, 1), askedAt));
    ASSERT_TRUE(
        service->shares().changeSharing(asked.token, id, SharingChange{SharingChange::Agree{base::Bytes(32, 2), id}}));
    ASSERT_TRUE(service->shares().changeSharing(
        asker.token, id, SharingChange{SharingChange::Ack{base::Bytes(32, 3), base::Bytes(32, 2)}}));
  }
  void refuseNext(const std::string& method, const std::string& path, int status, const std::string& code,
                  std::optional<std::int64_t> retryAfter = std::nullopt) {
    service->changeKnobs([&](DoubleKnobs& knobs) {
      knobs.failsNextRequest = DoubleFault{{method, path}, status, code, retryAfter};
    });
  }
  ShareState stateOf(SharesAccount& account, const base::UUID& share) {
    auto row = account.store->shares().share(share);
    // A missing row reads as deleted. No case expects that state, so a lost row shows up as a
    // plain mismatch and not as a crash.
    return row ? row->state : ShareState::deleted;
  }
  // Looks the share up in the sender's own list on the service. An empty result means either that
  // the list could not be read or that the share is not in it, so a caller that needs it present
  // must assert that.
  std::optional<SentShare> onTheService(SharesAccount& account, const base::UUID& share) {
    auto listed = service->shares().shares(account.token);
    if (!listed) return std::nullopt;
    for (const auto& sent : listed->sent)
      if (sent.id == share) return sent;
    return std::nullopt;
  }
};

TEST_F(SharesSending, SendsALinkShareThatOpensWithTheKeyOfItsLink) {
  auto& ada = account("ada");
  const auto record = makeRecord(ada, 1, 2);
  auto made = ada.pass->makeLinkShare(record, std::nullopt, true, false, sendingSite);
  ASSERT_TRUE(made);
  // The fault hits one request only. The first pass therefore fails as a whole and leaves the row
  // pending, and the second pass picks up the same row and sends it.
  refuseNext("POST", "/v1/shares", 503, "service.unavailable");
  ASSERT_FALSE(ada.pass->pass());  // the first attempt never reached the service

  const auto outcome = ada.pass->pass();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->sent, 1);
  const auto row = ada.store->shares().share(made->row.id);
  EXPECT_EQ(row->state, ShareState::sent);
  EXPECT_TRUE(row->sentAt);
  EXPECT_EQ(row->link, made->link);  // still handed on by the person later
  const auto sent = onTheService(ada, row->id);
  ASSERT_TRUE(sent);
  EXPECT_TRUE(sent->committed);

  const auto link = ShareLink::parse(made->link);
  ASSERT_TRUE(link);
  // From here on the test acts as the recipient: it uses only the id and key parsed from the link,
  // and no account token is passed.
  const auto opened = service->shares().share(link->shareID);
  ASSERT_TRUE(opened);
  const auto parts = ShareTransfer::fetch(opened->parts, *service);
  ASSERT_TRUE(parts);
  const auto copy = ShareClaimer::open(*parts, link->shareID, link->key);
  ASSERT_TRUE(copy);
  // Two images, as given to makeRecord, because the share was made with images included.
  EXPECT_EQ(copy->images.size(), 2u);
  // Two passes ran, but the event is heard only once.
  EXPECT_EQ(ada.heard->eventNames(), std::vector<std::string>{"share_encrypted"});
}

TEST_F(SharesSending, SendsAStandingShareWrappedForThePartnerAndNotesItInTheLedger) {
  auto& ada = account("ada");
  auto& bea = account("bea");
  agreeOnTheService(ada, bea);
  const auto record = makeRecord(ada, 1, 3);
  const auto share = standingShare(ada, record, personFor(ada, bea, SharingState::on));
  const auto outcome = ada.pass->pass();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->sent, 1);
  const auto row = ada.store->shares().share(share.id);
  EXPECT_EQ(row->state, ShareState::sent);
  // Sending writes down the account the key was wrapped for. DeletionSealer::partnerOf reads this
  // field before it looks anywhere else.
  EXPECT_EQ(row->provedAccountID, bea.accountID);

  const auto incoming = service->shares().incomingShares(bea.token);
  ASSERT_TRUE(incoming);
  ASSERT_EQ(incoming->size(), 1u);
  // Unwrapping needs both account ids, the sender's public key, the recipient's own pair and the
  // share id. They are taken from the test's accounts and not from the answer, so a wrap made for
  // another share or partner would not pass here.
  const auto key = StandingShareKeyWrap::unwrap(incoming->front().keyWrap, ada.accountID, ada.pair.publicKey(),
                                                bea.accountID, bea.pair, share.id);
  ASSERT_TRUE(key);
  const auto parts = ShareTransfer::fetch(incoming->front().parts, *service);
  ASSERT_TRUE(parts);
  EXPECT_TRUE(ShareClaimer::open(*parts, share.id, *key));

  const auto ledger = ada.heard->ledgerRecords();
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0].purpose.rawValue, "standing_sharing");
  EXPECT_EQ(ledger[0].recipient, bea.email);
  // The ledger counts what went out by kind: one transcript, one details file and the three images
  // that makeRecord was asked for.
  EXPECT_EQ(ledger[0].sent, (std::vector<marlowgate::SentItem>{{"transcript", 1}, {"details", 1}, {"images", 3}}));
}

TEST_F(SharesSending, SettlesEachPendingRowByItsStateAndConsent) {
  auto& ada = account("ada");
  auto& bea = account("bea");
  auto& cal = account("cal");
  auto& dan = account("dan");
  // Only Bea has an agreement on the service. Cal's and Dan's rows have to be settled from the
  // states kept here.
  agreeOnTheService(ada, bea);
  const auto record = makeRecord(ada, 1);
  struct Case {
    const char* shows;
    ShareRow row;
    bool sharing;
    bool standing;
    ShareState after;
  };
  // All rows are made before the loop switches the consents off, since makeLinkShare refuses
  // without the sharing consent.
  const auto link = linkShare(ada, record);
  const auto beaPerson = personFor(ada, bea, SharingState::on);
  const auto calPerson = personFor(ada, cal, SharingState::paused);
  const auto danPerson = personFor(ada, dan, SharingState::stopped);
  const auto toBea = standingShare(ada, record, beaPerson);
  const auto toCal = standingShare(ada, record, calPerson);
  const auto toDan = standingShare(ada, record, danPerson);
  // Each pass's mirror settles the people's states from this side's records, which this test
  // does not keep: the states are put back before every pass.
  const auto keepStates = [&] {
    for (const auto& [person, state] :
         {std::pair{beaPerson, SharingState::on}, std::pair{calPerson, SharingState::paused},
          std::pair{danPerson, SharingState::stopped}}) {
      auto sharing = ada.store->shares().sharing(person);
      // Only the state is changed. The rest is written back as it was read, with the pinned time
      // reused as the time of the change.
      sharing->sharingState = state;
      ASSERT_EQ(ada.store->shares().setSharing(sharing, person, sharing->pinnedAt), RecordStore::Outcome::done);
    }
  };
  const auto toNobody = standingShare(ada, record, sharesID(404));
  // makeLinkShare refuses a record it cannot find, so the share is first made for a real one.
  // Storing the row again under the same id then points it at a record that does not exist.
  auto gone = linkShare(ada, record);
  gone.recordID = sharesID(405);  // its record is no longer here
  ASSERT_EQ(ada.store->shares().putShare(gone, gone.createdAt), RecordStore::Outcome::done);

  // One pass per consent setting; each row as it stands after that pass.
  const std::vector<Case> cases{
      {"a link share without the sharing consent waits", link, false, false, ShareState::pending},
      {"a standing share without the standing consent waits", toBea, false, false, ShareState::pending},
      {"a link share goes with the sharing consent alone", link, true, false, ShareState::sent},
      {"a standing share still waits for its own consent", toBea, true, false, ShareState::pending},
      {"a standing share to a partner sharing every meeting goes", toBea, true, true, ShareState::sent},
      {"a paused agreement keeps it waiting", toCal, true, true, ShareState::pending},
      {"a stopped agreement withdraws it here", toDan, true, true, ShareState::withdrawn},
      {"no person withdraws it here", toNobody, true, true, ShareState::withdrawn},
      {"a record gone withdraws it (never on the service)", gone, true, true, ShareState::withdrawn},
  };
  // Starts empty, so the first case always runs a pass. After that a pass runs only when the
  // consent pair changes: the nine cases need three passes, for (false, false), (true, false) and
  // (true, true). Cases with the same pair must stay next to each other, or extra passes would run
  // and the states would no longer be those of one pass per setting.
  std::optional<std::pair<bool, bool>> consents;
  for (const auto& c : cases) {
    if (consents != std::pair{c.sharing, c.standing}) {
      consents = {c.sharing, c.standing};
      *ada.sharingAllowed = c.sharing;
      *ada.standingAllowed = c.standing;
      keepStates();
      (void)ada.pass->pass();
    }
    EXPECT_EQ(stateOf(ada, c.row.id), c.after) << c.shows;
    // A withdrawn row must not keep its key, whichever reason led to the withdrawal.
    if (c.after == ShareState::withdrawn) {
      EXPECT_FALSE(ada.store->shares().share(c.row.id)->key) << c.shows;
    }
  }
}

// Three things vary separately: whether the code stays on the row, what is logged and whether the
// pass itself fails. A 409 is a matter for its own row and the pass succeeds, a 429 is kept on the
// row and also ends the pass, and a 503 ends the pass without leaving a trace on the row. For
// share.paused the kind of share decides: a link share keeps the code, a standing share only logs
// it.
TEST_F(SharesSending, KeepsWhatTheServiceRefusedAndEndsThePassWhereTheTableSays) {
  struct Case {
    const char* shows;
    bool standing;
    DoubleFault fault;
    std::optional<std::string> lastCode;
    std::string logged;
    bool passFails;
  };
  const std::vector<Case> cases{
      {"a refusal is kept on the row",
       false,
       {{"POST", "/v1/shares"}, 409, "share.exists", std::nullopt},
       "share.exists",
       "share.send_failed",
       false},
      {"a busy service ends the pass",
       false,
       {{"POST", "/v1/shares"}, 429, "request.too_many", 30},
       "request.too_many",
       "share.send_failed",
       true},
      {"an unreachable service leaves the row as it was",
       false,
       {{"POST", "/v1/shares"}, 503, "x", std::nullopt},
       std::nullopt,
       "",
       true},
      {"a refused commit is a refusal too",
       false,
       {{"POST", "/v1/shares/"}, 409, "share.parts_missing", std::nullopt},
       "share.parts_missing",
       "share.send_failed",
       false},
      {"a paused partner leaves a standing share untouched",
       true,
       {{"POST", "/v1/shares"}, 409, "share.paused", std::nullopt},
       std::nullopt,
       "share.paused",
       false},
      {"a paused link share keeps the code",
       false,
       {{"POST", "/v1/shares"}, 409, "share.paused", std::nullopt},
       "share.paused",
       "share.send_failed",
       false},
  };
  for (const auto& c : cases) {
    // The case's index in the table makes new accounts for each round, ada0 to ada5. Every case
    // leaves its row pending, and with a shared account the next pass would try the old rows too
    // and use up the fault.
    auto& ada = account("ada" + std::to_string(&c - cases.data()));
    auto& bea = account("bea" + std::to_string(&c - cases.data()));
    agreeOnTheService(ada, bea);
    const auto record = makeRecord(ada, 1);
    const auto share =
        c.standing ? standingShare(ada, record, personFor(ada, bea, SharingState::on)) : linkShare(ada, record);
    service->changeKnobs([&](DoubleKnobs& knobs) { knobs.failsNextRequest = c.fault; });
    // The log goes on growing from case to case, so only the codes added after this point are
    // compared.
    const auto before = logCodes().size();
    const auto outcome = ada.pass->pass();
    EXPECT_EQ(!outcome, c.passFails) << c.shows;
    if (!outcome && c.fault.status == 429) {
      // The wait of 30 from the fault has to reach the caller unchanged along with the status and
      // code.
      EXPECT_EQ(outcome.error(), SharesFailure(ServiceError(ServiceRefused{429, "request.too_many", 30}))) << c.shows;
    }
    const auto row = ada.store->shares().share(share.id);
    // No refusal in the table settles the row: it stays pending in every case.
    EXPECT_EQ(row->state, ShareState::pending) << c.shows;
    EXPECT_EQ(row->lastCode, c.lastCode) << c.shows;
    const auto codes = logCodes();
    const std::vector<std::string> added(codes.begin() + static_cast<std::ptrdiff_t>(before), codes.end());
    EXPECT_EQ(added, c.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.logged}) << c.shows;
  }
}

TEST_F(SharesSending, HoldsAShareRefusedAsTooLargeUntilItsRecordChanges) {
  auto& ada = account("ada");
  const auto record = makeRecord(ada, 1);
  const auto share = linkShare(ada, record);
  refuseNext("POST", "/v1/shares", 413, "share.too_large");
  // The refusal concerns one share, so the pass as a whole still succeeds.
  ASSERT_TRUE(ada.pass->pass());
  advance(5);
  ASSERT_TRUE(ada.pass->pass());  // not tried: the record is as it was refused
  // The fault was used up by the first pass, so another attempt would have gone through and left
  // the row sent. That it is still pending proves that nothing was tried.
  EXPECT_EQ(ada.store->shares().share(share.id)->state, ShareState::pending);

  // The clock has to move before the rewrite, so that the record's change is later than the
  // refusal that holds the share.
  advance(5);
  makeRecord(ada, 1);  // the record is written again, later than the refusal
  const auto outcome = ada.pass->pass();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->sent, 1);
}

TEST_F(SharesSending, HoldsACopyThatCannotBeMadeInsteadOfSealingItEveryPass) {
  auto& ada = account("ada");
  const auto record = makeRecord(ada, 1);
  const auto share = linkShare(ada, record);
  // The details are overwritten behind the store's back with text that is not JSON. The share
  // itself can still be read, but no copy of the record can be made from it.
  ASSERT_TRUE(base::files::writeAtomically(ada.store->record(record)->folder() / "details.json",
                                           std::string_view("{not details")));
  auto first = ada.pass->pass();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->refused, 1);
  EXPECT_EQ(ada.store->shares().share(share.id)->lastCode, "share.unreadable");
  advance(5);
  auto second = ada.pass->pass();
  ASSERT_TRUE(second);
  // Zero shows that the row was passed over and not refused a second time. The code on the row
  // could not tell the two apart, as it would be the same either way.
  EXPECT_EQ(second->refused, 0);
  EXPECT_EQ(std::ranges::count(logCodes(), "share.encrypt_failed"), 1);
}

TEST_F(SharesSending, AShareWithdrawnWhileItGoesUpStaysWithdrawn) {
  auto& ada = account("ada");
  const auto record = makeRecord(ada, 1);
  const auto share = linkShare(ada, record);
  std::promise<void> putStarted;
  std::promise<void> letPutGo;
  auto letGo = letPutGo.get_future().share();
  // Only the first put is held. exchange returns true once, and later puts return at once. Without
  // this a second put would call set_value again on a promise already fulfilled, which throws.
  std::atomic<bool> first = true;
  service->changeKnobs([&](DoubleKnobs& knobs) {
    knobs.holdPuts = [&, letGo] {
      if (!first.exchange(false)) return;
      putStarted.set_value();
      letGo.wait();
    };
  });
  // The pass needs a thread of its own, because it stays blocked inside the held put while this
  // thread withdraws the share. The lambdas refer to locals of the test, so the pass is joined
  // with get before those go away.
  auto passing = std::async(std::launch::async, [&] { return ada.pass->pass(); });
  // Waits until the upload has really begun. Without this the withdrawal could run before the pass
  // had picked up the row, and the test would prove nothing.
  putStarted.get_future().wait();
  // The person's withdrawal runs while a part is on its way, not after the pass.
  EXPECT_TRUE(ada.pass->withdraw(share.id));
  // Released only after withdraw has returned. If withdraw had to wait for the running pass,
  // neither could go on and the test would hang.
  letPutGo.set_value();
  const auto outcome = passing.get();
  ASSERT_TRUE(outcome);
  // The pass ends without an error but must not count the share as sent, nor write the sent state
  // over the withdrawn one.
  EXPECT_EQ(outcome->sent, 0);
  EXPECT_EQ(ada.store->shares().share(share.id)->state, ShareState::withdrawn);
  const auto onService = onTheService(ada, share.id);
  // Both endings are allowed: the service may not list the share at all, or list it as withdrawn.
  // What must not happen is a committed share, which the next check rules out.
  EXPECT_TRUE(!onService || onService->state == ShareServiceState::withdrawn);
  EXPECT_TRUE(!onService || !onService->committed);
}

}  // namespace
}  // namespace tallowmere::sharestest
