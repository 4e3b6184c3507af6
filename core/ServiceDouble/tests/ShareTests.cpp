// Shares at the double: a sender creates, uploads, commits, lists and withdraws them; a
// recipient opens links, lists standing shares and claims them.

#include <gtest/gtest.h>

#include <algorithm>

#include "base/Digest.hpp"
#include "core/ServiceDouble/tests/DataFixture.hpp"
#include "core/ServiceRules/RulesObjects.hpp"
#include "core/ServiceRules/RulesShareDesk.hpp"
#include "core/ServiceRules/SharedCopies.hpp"

namespace tallowmere::testing {
namespace {

// Gives the tests two accounts, ada as the usual sender and bob as the usual recipient, each
// holding one stored details object before a test starts. The helpers drive a share through the
// service in its required order: create, upload each part at its size, commit, claim. Others go
// beneath the service: agree writes an agreement straight into the tables, and stored reads a
// share back from a snapshot, so a test can check what was kept as well as what was answered.
class ShareTest : public DataTest {
 protected:
  Person ada = person("ada@example.com"), bob = person("bob@example.com");
  const base::UUID adaRecord = base::UUID::random(), bobCopy = base::UUID::random();
  // A request carries only the SHA-256 of these 32 bytes; a claim presents the bytes themselves.
  const base::Bytes token = base::Bytes(32, 0x7A);

  void SetUp() override {
    storeDetails(ada, adaRecord);
    storeDetails(bob, bobCopy);
  }
  // Each call draws a new share id, so two calls describe two shares of the same record. The
  // default sizes 3, 4 and 5 all differ, so a part can be told by its length.
  ShareRequest request(ShareKind kind = ShareKind::link, std::vector<ShareRequest::Part> parts = {}) const {
    if (parts.empty()) parts = {{"manifest", 3}, {"details", 4}, {"transcript", 5}};
    ShareRequest out{base::UUID::random(), kind,         adaRecord,        false,
                     std::nullopt,         std::nullopt, std::move(parts), *base::digest::sha256(token)};
    if (kind == ShareKind::standing) {
      out.recipientAccountID = bob.id;
      // 125 bytes is a length the service takes; a wrap of 124 is refused in the standing share
      // test.
      out.keyWrap = base::Bytes(125, 1);
    }
    return out;
  }
  // Written under the pair's key, so a second call replaces the earlier agreement. Tests use this
  // to move a pair from one state to the next without going through the service.
  void agree(RulesAgreementState state) {
    service->seed([&](RulesTables&, RulesDataTables& data) {
      RulesAgreement agreement;
      agreement.id = base::UUID::random();
      agreement.firstAccount = ada.id;
      agreement.secondAccount = bob.id;
      agreement.state = state;
      data.agreementsByPair[pairKey(ada.id, bob.id)] = agreement;
    });
  }
  // Created, every part put at its size, committed: the share's id.
  base::UUID sent(ShareRequest what) {
    // The checks here are EXPECT, since an ASSERT returns without a value and cannot stand in a
    // function that returns an id. A refused create gives an empty list to the loop instead of
    // reading a missing result.
    auto addresses = service->shares().createShare(ada.token, what);
    EXPECT_TRUE(addresses) << (addresses ? "" : refusalText(addresses.error()));
    for (const auto& part : addresses.value_or(std::vector<SharePartAddress>{}))
      EXPECT_TRUE(service->objects().putObject(base::Bytes(static_cast<std::size_t>(part.size), 'p'), part.url));
    EXPECT_TRUE(service->shares().commitShare(ada.token, what.id));
    return what.id;
  }
  // Turns the result into text, "ok" or the refusal, so tables can compare it. It sends the
  // fixture's token and a receipt with each claim; a proof goes along only when the test passes
  // one.
  std::string claim(const Person& by, const base::UUID& id, const base::UUID& record,
                    ShareAnswerWord answer = ShareAnswerWord::notAsked, std::optional<base::Bytes> proof = {}) {
    auto claimed = service->shares().claimShare(by.token, id, record, answer, base::bytesOf("receipt"), token, proof);
    return claimed ? "ok" : refusalText(claimed.error());
  }
  // Returns a copy taken at the time of the call, so a test must call again to see later changes.
  // An unknown id throws from at().
  RulesShare stored(const base::UUID& id) { return service->snapshot().data.sharesByID.at(id); }
};

TEST_F(ShareTest, TheRequestsPartsAreCheckedByNameSizeAndTotal) {
  using P = std::vector<ShareRequest::Part>;
  // 5,242,880 is 5 times 1,048,576, so each of the three named parts is exactly 5 MiB here.
  const P atLimits{{"manifest", 5'242'880}, {"details", 5'242'880}, {"transcript", 5'242'880}};
  P tenImages = {{"manifest", 1}, {"details", 1}, {"transcript", 1}};
  for (int i = 0; i < 10; ++i) tenImages.push_back({"image/" + std::to_string(i), 26'214'400});
  // Ten images of 26,214,400 bytes make 262,144,000. The last part adds the missing 6,291,456 to
  // reach exactly 268,435,456. The three required parts are there with size 0, which is accepted.
  P total = {{"manifest", 0}, {"details", 0}, {"transcript", 0}};
  for (int i = 0; i < 10; ++i) total.push_back({"image/" + std::to_string(i), 26'214'400});
  total.push_back({"image/x", 268'435'456 - 262'144'000});
  P totalPlusOne = total;
  // The last part becomes 6,291,457 bytes, still far below what one image may have, so only the
  // total can cause the refusal.
  totalPlusOne.back().size += 1;
  // Two rows show finer rules. A part named "image" without the slash is refused at 26,214,400
  // bytes, a size that "image/0" may have. The row without details also has a transcript far over
  // its limit, yet the answer is 400, so a missing part is reported ahead of a size.
  struct Case {
    const char* name;
    P parts;
    const char* outcome;
  } cases[] = {
      {"every part at its limit", atLimits, "ok"},
      {"a part one byte over", P{{"manifest", 5'242'881}, {"details", 1}, {"transcript", 1}}, "413 share.too_large"},
      {"an image part at its limit", tenImages, "ok"},
      {"a part named image", P{{"manifest", 1}, {"details", 1}, {"transcript", 1}, {"image", 26'214'400}},
       "413 share.too_large"},
      {"a total of exactly 256 MiB", total, "ok"},
      {"a total one byte over", totalPlusOne, "413 share.too_large"},
      {"no details", P{{"manifest", 1}, {"transcript", 99'999'999}}, "400 request.invalid"},
      {"two manifests", P{{"manifest", 1}, {"manifest", 1}, {"details", 1}, {"transcript", 1}}, "400 request.invalid"},
      {"a negative size", P{{"manifest", -1}, {"details", 1}, {"transcript", 1}}, "400 request.invalid"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcomeText(service->shares().createShare(ada.token, request(ShareKind::link, c.parts))), c.outcome)
        << c.name;
  // The scripted refusal comes ahead of the checks on parts: a request with an unknown name and a
  // size of -5 still gets the knob's answer and not a 400.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.refusesSharesWith = "share.slow_down"; });
  EXPECT_EQ(outcomeText(service->shares().createShare(ada.token, request(ShareKind::link, P{{"x", -5}}))),
            "409 share.slow_down");
}

TEST_F(ShareTest, AStandingShareNeedsARecipientAKeyWrapAndAnAgreement) {
  ShareRequest noWrap = request(ShareKind::standing);
  // One byte short. The pair has no agreement at this point either, so a 400 instead of a 403
  // shows that the wrap is checked first.
  noWrap.keyWrap = base::Bytes(124, 1);
  EXPECT_EQ(outcomeText(service->shares().createShare(ada.token, noWrap)), "400 request.invalid");
  struct Case {
    std::optional<RulesAgreementState> agreement;
    const char* outcome;
  } cases[] = {{std::nullopt, "403 share.no_agreement"},
               {RulesAgreementState::asked, "403 share.no_agreement"},
               {RulesAgreementState::stopped, "403 share.no_agreement"},
               {RulesAgreementState::paused, "409 share.paused"},
               {RulesAgreementState::on, "ok"}};
  // The row without an agreement has to run first, because agree only writes or replaces and
  // nothing here removes an agreement once it is stored.
  for (const auto& c : cases) {
    if (c.agreement) agree(*c.agreement);
    EXPECT_EQ(outcomeText(service->shares().createShare(ada.token, request(ShareKind::standing))), c.outcome);
  }
  // A link share asks for nothing of the kind.
  EXPECT_EQ(outcomeText(service->shares().createShare(bob.token, request())), "ok");
}

TEST_F(ShareTest, AShareIsCommittedOnceEveryPartIsStoredAtItsSize) {
  const ShareRequest what = request();
  auto addresses = service->shares().createShare(ada.token, what);
  ASSERT_TRUE(addresses);
  ASSERT_EQ(addresses->size(), 3u);
  EXPECT_EQ(outcomeText(service->shares().commitShare(ada.token, what.id)), "409 share.part_missing");
  // The addresses follow the order of the request: manifest with 3 bytes, details with 4,
  // transcript with 5.
  ASSERT_TRUE(service->objects().putObject(bytes("abc"), (*addresses)[0].url));
  ASSERT_TRUE(service->objects().putObject(bytes("abc"), (*addresses)[1].url));  // one byte short
  ASSERT_TRUE(service->objects().putObject(bytes("abcde"), (*addresses)[2].url));
  EXPECT_EQ(outcomeText(service->shares().commitShare(ada.token, what.id)), "409 share.part_missing");
  // Until the commit an address can be used again, and the new bytes replace the short ones.
  ASSERT_TRUE(service->objects().putObject(bytes("abcd"), (*addresses)[1].url));
  // Created again before the commit: fresh addresses, the parts stay.
  auto again = service->shares().createShare(ada.token, what);
  ASSERT_TRUE(again);
  // The old addresses are not handed out again, but the stored parts count for the commit below,
  // which succeeds without another upload.
  EXPECT_NE((*again)[0].url, (*addresses)[0].url);
  // Another account's share is answered as not found, so the answer does not tell bob that the id
  // exists.
  EXPECT_EQ(outcomeText(service->shares().commitShare(bob.token, what.id)), "404 share.not_found");
  // The commit takes effect and only its answer is dropped. The sender sees "unreachable", the
  // share is committed, and the same call made again answers "ok", so a client may simply retry.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.losesNextCommitAnswer = true; });
  EXPECT_EQ(outcomeText(service->shares().commitShare(ada.token, what.id)), "unreachable");
  EXPECT_TRUE(stored(what.id).committed);
  EXPECT_EQ(outcomeText(service->shares().commitShare(ada.token, what.id)), "ok");
  // Committed: its parts take no more bytes, and the id is taken.
  EXPECT_EQ(outcomeText(service->objects().putObject(bytes("abc"), (*addresses)[0].url)), "403 storage.refused");
  EXPECT_EQ(outcomeText(service->shares().createShare(ada.token, what)), "409 share.exists");
  // This share stays uncommitted, to show that creating again works only for the same account and
  // the same record. A changed record or another sender is refused as an existing id.
  ShareRequest otherRecord = request();
  otherRecord.id = base::UUID::random();
  ASSERT_TRUE(service->shares().createShare(ada.token, otherRecord));
  otherRecord.recordID = base::UUID::random();
  EXPECT_EQ(outcomeText(service->shares().createShare(ada.token, otherRecord)), "409 share.exists");
  EXPECT_EQ(outcomeText(service->shares().createShare(bob.token, otherRecord)), "409 share.exists");
}

TEST_F(ShareTest, ALinkIsOpenedByItsIdAndClaimedOnceWithItsToken) {
  const ShareRequest what = request();
  auto addresses = service->shares().createShare(ada.token, what);
  ASSERT_TRUE(addresses);
  for (const auto& part : *addresses) ASSERT_TRUE(service->objects().putObject(base::Bytes(part.size, 'q'), part.url));
  EXPECT_EQ(outcomeText(service->shares().share(what.id)), "409 share.not_committed");
  EXPECT_EQ(claim(bob, what.id, bobCopy), "409 share.not_committed");
  ASSERT_TRUE(service->shares().commitShare(ada.token, what.id));

  // Moves the clock before the first open, and again before the second, so a first-open time that
  // was overwritten would show as a different moment.
  advance(3);
  auto opened = service->shares().share(what.id);
  ASSERT_TRUE(opened);
  ASSERT_EQ(opened->parts.size(), 3u);
  EXPECT_EQ(opened->parts[0].name, "details");  // in name order
  // Four bytes confirm that this is the details part, since the default sizes differ.
  EXPECT_EQ(read(opened->parts[0].url), base::Bytes(4, 'q'));
  // An address from an open share is for reading only; an upload to it is refused.
  EXPECT_EQ(outcomeText(service->objects().putObject(bytes("x"), opened->parts[0].url)), "403 storage.refused");
  const auto firstOpen = stored(what.id).firstOpenedAt;
  EXPECT_EQ(firstOpen, clock.now());
  advance(3);
  ASSERT_TRUE(service->shares().share(what.id));
  EXPECT_EQ(stored(what.id).firstOpenedAt, firstOpen);
  EXPECT_EQ(service->shares().shareOpens(), 3);  // the refused open before the commit counts too

  // The rows run in order against one share. Each refusal must leave it unclaimed, or the last row
  // could not succeed, so the row that claims it stays at the end. The token of 31 bytes fails on
  // its length with a 400, while a full-length wrong one gets a 403.
  struct Case {
    const char* name;
    Person* by;
    base::UUID record;
    base::Bytes token;
    const char* outcome;
  } cases[] = {
      {"a token of 31 bytes", &bob, bobCopy, base::Bytes(31, 0x7A), "400 request.invalid"},
      {"another token", &bob, bobCopy, base::Bytes(32, 0x00), "403 share.wrong_key"},
      {"the sender", &ada, adaRecord, token, "403 share.not_for_you"},
      {"a record the claimer does not hold", &bob, base::UUID::random(), token, "409 share.record_missing"},
      {"the recipient", &bob, bobCopy, token, "ok"},
  };
  for (const auto& c : cases) {
    // Called directly because the claim helper sends the fixture's token and these rows vary it.
    auto claimed = service->shares().claimShare(c.by->token, what.id, c.record, ShareAnswerWord::notAsked, std::nullopt,
                                                c.token, std::nullopt);
    EXPECT_EQ(outcomeText(claimed), c.outcome) << c.name;
  }
  const RulesShare share = stored(what.id);
  EXPECT_EQ(share.claimedByAccountID, bob.id);
  EXPECT_EQ(share.claimedRecordID, bobCopy);
  EXPECT_EQ(service->shares().sharePartBytes(), std::vector<base::Bytes>{});  // a claim takes the parts away
  // Even an address handed out before the claim finds nothing any more.
  EXPECT_EQ(read(opened->parts[0].url), std::nullopt);
  // The same claim again answers its first time; another record is refused; an open sees it claimed.
  EXPECT_EQ(service->shares().claimShare(bob.token, what.id, bobCopy, ShareAnswerWord::notAsked, std::nullopt, token,
                                         std::nullopt),
            *share.claimedAt);
  EXPECT_EQ(claim(bob, what.id, base::UUID::random()), "409 share.already_claimed");
  // Opening a claimed link is not an error: it answers with the claimed state and an empty list of
  // parts.
  EXPECT_EQ(service->shares().share(what.id), (ShareOpenedAnswer{ShareServiceState::claimed, {}}));
  EXPECT_EQ(claim(bob, base::UUID::random(), bobCopy), "404 share.not_found");
}

TEST_F(ShareTest, ClaimFaultsActOnceAndALostAnswerLeavesTheClaimMade) {
  const base::UUID id = sent(request());
  // Agreeing needs a proof, and the helper sends none unless given one. The refusal leaves the
  // share free for the claims below.
  EXPECT_EQ(claim(bob, id, bobCopy, ShareAnswerWord::agree), "400 request.invalid");
  // This fault stops the claim before it acts, so the share is still waiting. The lost answer
  // further down looks the same to the caller but leaves the share claimed.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.failsNextClaim = true; });
  EXPECT_EQ(claim(bob, id, bobCopy), "unreachable");
  EXPECT_EQ(stored(id).state, RulesShareState::waiting);
  // Each scripted refusal serves one claim, as the next claim already meets the next fault. The
  // status follows the word: 403 for the wrong key, 409 for withdrawn.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.refusesNextClaimWith = "share.wrong_key"; });
  EXPECT_EQ(claim(bob, id, bobCopy), "403 share.wrong_key");
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.refusesNextClaimWith = "share.withdrawn"; });
  EXPECT_EQ(claim(bob, id, bobCopy), "409 share.withdrawn");
  // After a lost answer bob repeats the same claim into the same record and gets "ok", so a retry
  // cannot lose the share.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.losesNextClaimAnswer = true; });
  EXPECT_EQ(claim(bob, id, bobCopy), "unreachable");
  EXPECT_EQ(stored(id).state, RulesShareState::claimed);
  EXPECT_EQ(claim(bob, id, bobCopy), "ok");
}

TEST_F(ShareTest, ALinkClaimAnswersItsEveryMeetingAsk) {
  // before and after are the pair's agreement around the claim, with nullopt for none at all.
  // agreed tells whether agreedAt gets set, the only difference between the "not now" and "agree"
  // rows, since both end as asked.
  struct Case {
    const char* name;
    ShareAnswerWord answer;
    bool asks;
    std::optional<RulesAgreementState> before;
    std::optional<RulesAgreementState> after;
    bool agreed;
  } cases[] = {
      {"not now", ShareAnswerWord::notNow, true, std::nullopt, RulesAgreementState::asked, false},
      {"agree", ShareAnswerWord::agree, true, std::nullopt, RulesAgreementState::asked, true},
      {"not asked", ShareAnswerWord::notAsked, true, std::nullopt, std::nullopt, false},
      {"a share that does not ask", ShareAnswerWord::agree, false, std::nullopt, std::nullopt, false},
      {"an agreement that is on", ShareAnswerWord::agree, true, RulesAgreementState::on, RulesAgreementState::on,
       false},
      {"a stopped one restarts", ShareAnswerWord::notNow, true, RulesAgreementState::stopped,
       RulesAgreementState::asked, false},
  };
  for (const auto& c : cases) {
    // All rows use the same two accounts, so an agreement left by one row would become the
    // starting state of the next.
    service->seed([](RulesTables&, RulesDataTables& data) { data.agreementsByPair.clear(); });
    if (c.before) agree(*c.before);
    ShareRequest what = request();
    what.asksOngoing = c.asks;
    const base::UUID id = sent(what);
    // The proof goes along in every row, also where the answer is not to agree, and does no harm
    // there.
    ASSERT_EQ(claim(bob, id, bobCopy, c.answer, base::bytesOf("agree proof")), "ok") << c.name;
    const auto agreements = service->snapshot().data.agreementsByPair;
    auto agreement = agreements.find(pairKey(ada.id, bob.id));
    EXPECT_EQ(agreement == agreements.end() ? std::nullopt : std::optional(agreement->second.state), c.after) << c.name;
    // With no agreement, as after "not asked", there are no fields left to check.
    if (agreement == agreements.end()) continue;
    EXPECT_EQ(agreement->second.agreedAt.has_value(), c.agreed) << c.name;
    if (c.agreed) {
      // Bob's side remembers the share whose question he answered, while askedBy names the sender,
      // not the one who claimed.
      EXPECT_EQ(agreement->second.sides.at(bob.id).agreeAskID, id);
      EXPECT_EQ(agreement->second.askedBy, ada.id);
    }
  }
}

TEST_F(ShareTest, StandingSharesWaitForTheirRecipient) {
  agree(RulesAgreementState::on);
  const base::UUID id = sent(request(ShareKind::standing));
  const Person cai = person("cai@example.com");
  // Neither a third account nor the sender sees the share as incoming; only the named recipient
  // does.
  EXPECT_TRUE(service->shares().incomingShares(cai.token)->empty());
  EXPECT_TRUE(service->shares().incomingShares(ada.token)->empty());
  auto incoming = service->shares().incomingShares(bob.token);
  ASSERT_EQ(incoming->size(), 1u);
  EXPECT_EQ((*incoming)[0].keyWrap, base::Bytes(125, 1));
  // Each listing makes new part addresses, so two reads of the same share never compare equal by
  // address.
  EXPECT_NE((*incoming)[0].parts[0].url, service->shares().incomingShares(bob.token)->at(0).parts[0].url);
  EXPECT_EQ(outcomeText(service->shares().share(id)), "404 share.not_found");  // not a link
  EXPECT_EQ(claim(cai, id, bobCopy), "403 share.not_for_you");
  // The agreement is looked at again when the share is claimed, not just when it is created, so a
  // pause holds back a share that is already waiting.
  agree(RulesAgreementState::paused);
  EXPECT_EQ(claim(bob, id, bobCopy), "409 share.paused");
  // Stopping differs from pausing: a share sent while the agreement was on can still be claimed,
  // though a new one could not be created.
  agree(RulesAgreementState::stopped);
  EXPECT_EQ(claim(bob, id, bobCopy), "ok");
  EXPECT_TRUE(service->shares().incomingShares(bob.token)->empty());
  EXPECT_EQ(service->snapshot().data.agreementsByPair.at(pairKey(ada.id, bob.id)).state,
            RulesAgreementState::stopped);  // a standing claim never touches the agreement

  // A planted claimed standing share refuses every claim.
  const base::UUID planted = base::UUID::random();
  service->shares().scriptClaimedStandingShare(ada.id, bob.id, planted, bobCopy);
  EXPECT_EQ(claim(bob, planted, bobCopy), "403 share.wrong_key");
}

TEST_F(ShareTest, ListsShowEachSideItsShareAndNeverItsOwnSeal) {
  const base::UUID first = sent(request());
  // The two shares get different creation times, and the sent list is expected to hold the earlier
  // one first.
  advance(1);
  ShareRequest uncommitted = request();
  // Never committed, yet it still appears in the sender's own list.
  ASSERT_TRUE(service->shares().createShare(ada.token, uncommitted));
  ASSERT_EQ(claim(bob, first, bobCopy), "ok");
  // The deletion is planted in the table with ada as its author. Her list must leave it out, while
  // bob, the other side, must receive its seal.
  service->seed([&](RulesTables&, RulesDataTables& data) {
    data.sharesByID.at(first).deletion = RulesOtherDeletion{base::Bytes(32, 9), "record", std::nullopt, ada.id};
  });
  auto adas = service->shares().shares(ada.token);
  ASSERT_EQ(adas->sent.size(), 2u);
  EXPECT_EQ(adas->sent[0].id, first);
  EXPECT_EQ(adas->sent[1].id, uncommitted.id);
  EXPECT_EQ(adas->sent[0].otherDeletion, std::nullopt);
  EXPECT_EQ(adas->sent[0].receipt, bytes("receipt"));
  auto bobs = service->shares().shares(bob.token);
  ASSERT_EQ(bobs->claimed.size(), 1u);
  EXPECT_EQ(bobs->claimed[0].otherDeletion->seal, base::Bytes(32, 9));
  // The knob empties only bob's claimed list. The claim itself stays, and ada's list still names
  // him.
  service->changeKnobs([&](DoubleKnobs& knobs) { knobs.hidesClaimsOf = {bob.id}; });
  EXPECT_TRUE(service->shares().shares(bob.token)->claimed.empty());
  EXPECT_EQ(service->shares().shares(ada.token)->sent[0].claimedByAccountID, bob.id);
}

TEST_F(ShareTest, AScriptedClaimLandsOnTheClaimersNextRead) {
  ShareRequest what = request();
  ASSERT_TRUE(service->shares().createShare(ada.token, what));
  // The share has no parts and no commit, which the scripted claim does not need. Ada's read does
  // not set it off; bob's does, after his answer has been put together, so he sees the claim one
  // read later.
  service->shares().landClaimAfterNextRead(what.id, bob.id, bobCopy);
  ASSERT_TRUE(service->shares().shares(ada.token));
  EXPECT_EQ(stored(what.id).state, RulesShareState::waiting);
  EXPECT_TRUE(service->shares().shares(bob.token)->claimed.empty());  // the landing read still shows none
  EXPECT_EQ(stored(what.id).state, RulesShareState::claimed);
  EXPECT_EQ(service->shares().shares(bob.token)->claimed.size(), 1u);
  // The script is used up, so later reads cannot land it a second time.
  EXPECT_EQ(service->snapshot().data.claimAfterNextRead, std::nullopt);
}

TEST_F(ShareTest, WithdrawalTakesBackWhatIsNotYetClaimedAndAStandingCopyOnlyOnPurpose) {
  const ShareRequest waiting = request();
  auto addresses = service->shares().createShare(ada.token, waiting);
  // One of three parts is stored, so the withdrawal has something to remove from a share that was
  // never committed.
  ASSERT_TRUE(service->objects().putObject(bytes("abc"), (*addresses)[0].url));
  EXPECT_EQ(outcomeText(service->shares().withdrawShare(bob.token, waiting.id, false)), "404 share.not_found");
  EXPECT_EQ(outcomeText(service->shares().withdrawShare(ada.token, waiting.id, false)), "ok");
  EXPECT_EQ(stored(waiting.id).state, RulesShareState::withdrawn);
  EXPECT_TRUE(service->shares().sharePartBytes().empty());
  // Withdrawing twice is harmless and answers the same.
  EXPECT_EQ(outcomeText(service->shares().withdrawShare(ada.token, waiting.id, false)), "ok");
  EXPECT_EQ(outcomeText(service->shares().commitShare(ada.token, waiting.id)), "410 share.withdrawn");

  const base::UUID link = sent(request());
  ASSERT_EQ(claim(bob, link, bobCopy), "ok");
  // The flag that permits taking back a claimed copy does not help with a link: once claimed, it
  // is beyond the sender's reach.
  EXPECT_EQ(outcomeText(service->shares().withdrawShare(ada.token, link, true)), "409 share.already_claimed");

  agree(RulesAgreementState::on);
  // The standing claim goes into a record of its own, apart from the link's copy, so the tombstone
  // checked below can only come from this withdrawal.
  const base::UUID bobsSecond = base::UUID::random();
  storeDetails(bob, bobsSecond);
  const base::UUID standing = sent(request(ShareKind::standing));
  ASSERT_EQ(claim(bob, standing, bobsSecond), "ok");
  EXPECT_EQ(outcomeText(service->shares().withdrawShare(ada.token, standing, false)), "409 share.already_claimed");
  // The number of seals is checked before the token: "expired" belongs to no account made here,
  // and the answer is still 400.
  std::vector<ShareDeletionSeal> seals(65, ShareDeletionSeal{standing, base::Bytes(32, 1)});
  EXPECT_EQ(outcomeText(service->shares().withdrawShare("expired", standing, true, seals)), "400 request.invalid");
  // A seal one byte short is refused and changes nothing, so the next call can still withdraw the
  // claimed share.
  EXPECT_EQ(outcomeText(service->shares().withdrawShare(ada.token, standing, true, {{standing, base::Bytes(31, 1)}})),
            "400 request.invalid");
  const base::Bytes seal(32, 0x5A);
  EXPECT_EQ(outcomeText(service->shares().withdrawShare(ada.token, standing, true, {{standing, seal}})), "ok");
  const RulesShare share = stored(standing);
  EXPECT_EQ(share.state, RulesShareState::withdrawn);
  EXPECT_EQ(share.otherDeletedBy, "sender");
  // Bob's copy becomes a tombstone written in the service's name, but its seal and author are
  // ada's, so his devices can tell who deleted it.
  const auto bobsCopy = service->objects().snapshot(bob.email, SyncObjectKind::details, bobsSecond);
  EXPECT_TRUE(bobsCopy->row.deletedAt);
  EXPECT_EQ(bobsCopy->row.deviceID, SyncObjectRow::serviceDeviceID());
  EXPECT_EQ(bobsCopy->row.deletionSeal, seal);
  EXPECT_EQ(bobsCopy->row.deletionBy, ada.id);
  // Taking back bob's copy does not touch the sender's own record.
  EXPECT_FALSE(service->objects().snapshot(ada.email, SyncObjectKind::details, adaRecord)->row.deletedAt);
}

TEST(SharePairKey, IsTheSameEitherWayAround) {
  const base::UUID a = base::UUID::random(), b = base::UUID::random();
  EXPECT_EQ(pairKey(a, b), pairKey(b, a));
  // Two ids of 36 characters and the bar between them.
  EXPECT_EQ(pairKey(a, b).size(), 73u);
  // Equal ids are both written out and not folded into one.
  EXPECT_EQ(pairKey(a, a), Wire::idText(a) + "|" + Wire::idText(a));
}

TEST(ShareParts, RemovingOneSharesPartsLeavesEveryOtherShares) {
  RulesDataTables data;
  // A fixed id, so that the second key differs from it by just the added "x". The removal has to
  // match up to the slash after the id, or it would take that part too.
  const auto one = *base::UUID::fromText("10000000-0000-4000-8000-000000000001");
  data.shareParts["shares/" + Wire::idText(one) + "/details"] = base::bytesOf("a");
  data.shareParts["shares/" + Wire::idText(one) + "x/details"] = base::bytesOf("b");  // an id sharing the prefix
  data.shareParts["shares/" + Wire::idText(base::UUID::random()) + "/details"] = base::bytesOf("c");
  SharedCopies(data, {}).removeParts(one);
  EXPECT_EQ(data.shareParts.size(), 2u);
}

}  // namespace
}  // namespace tallowmere::testing
