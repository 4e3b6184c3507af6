// Pinning the claimers of link shares from the receipts they left, fixing who provably claimed a
// share, and recording the every-meeting ask a link carried.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Shares/ReceiptPins.hpp"
#include "core/Shares/SentShares.hpp"
#include "core/Shares/ShareReceipt.hpp"
#include "core/Shares/tests/ReceivingFixture.hpp"
#include "core/Store/Shares/PersonSharing.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::receivingtest;

// One fixed ID serves every test here without clashes, because each test, and each case of a
// table, runs in a ReceivingWorld of its own.
const base::UUID pinsPerson = *base::UUID::fromText("AD000000-0000-4000-8000-0000000000AD");

// Each call builds a new SentShares over the same run, so whatever a second pass knows of the
// first must come from the store or the service. A failed read comes back as the error, so callers
// assert the result before they read its counts.
SharesResult<SharesPassOutcome> pinsPass(ReceivingWorld& world) {
  SharesPassOutcome outcome;
  auto done = SentShares(*world.run).readShares(outcome);
  if (!done) return std::unexpected(done.error());
  return outcome;
}

// Bob's link share to the person, claimed by Ada on the service with the receipt given.
struct PinsShare {
  // Both members are copies: a changed row counts only after putShare, a changed share only after
  // putServiceShare.
  ShareRow row;
  RulesShare share;
};
// The row stays at sent in Bob's store while the service already says claimed, and that difference
// is what the next pass finds.
PinsShare pinsClaimedLink(ReceivingWorld& w, bool asksOngoing = false) {
  w.putPerson(pinsPerson, "Ada Lovelace");
  ShareRow row = w.putShareRow(ShareKind::link, ShareState::sent, pinsPerson);
  if (asksOngoing) {
    row.asksOngoing = true;
    // EXPECT and not ASSERT, since ASSERT returns without a value and this helper has one to
    // return.
    EXPECT_EQ(w.store->shares().putShare(row, tallowmere::testing::at(1500)), RecordStore::Outcome::done);
    row = *w.store->shares().share(row.id);
  }
  auto share = w.sentShareOf(row, RulesShareState::claimed);
  share.asksOngoing = asksOngoing;
  // The receipt is sealed for this row's ID under the link's own key, so it opens only with both.
  // Its name, "ada", differs from the person's "Ada Lovelace", which lets a test see which of the
  // two ended up in the partners file.
  share.receipt = *ShareReceipt::of(w.ada.id, w.ada.pair, "ada")
                       .sealed(row.id, *ShareKey::fromBase64url(*row.key), AESGCM::randomNonce());
  w.putServiceShare(share);
  return {row, share};
}

PartnersFile pinsPartners(ReceivingWorld& w) { return w.run->readPartners()->file; }

TEST_F(ReceivingTest, AClaimersReceiptPinsItsAccountToItsKeyInThePartnersFileAndOnThePerson) {
  const auto claimed = pinsClaimedLink(*this);
  // Moves the time on from the set-up, so that the pinnedAt checked below can only be the moment
  // of the pass.
  clock->advance(std::chrono::seconds(5));
  auto outcome = pinsPass(*this);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->pinned, 1);
  const auto partners = pinsPartners(*this);
  ASSERT_EQ(partners.partners.size(), 1u);
  const auto& partner = partners.partners[0];
  EXPECT_EQ(partner.accountID, ada.id);
  EXPECT_EQ(partner.publicKey, ada.publicKeyText());
  EXPECT_EQ(partner.name, "Ada Lovelace");  // the person's name here, never the receipt's
  EXPECT_EQ(partner.personIDs, std::vector<base::UUID>{pinsPerson});
  EXPECT_EQ(partner.viaShareID, claimed.row.id);
  EXPECT_EQ(partner.pinnedAt, run->nowStamp());
  EXPECT_FALSE(partner.agreement);
  // The person's row in the store must repeat the partner's account, key and pinnedAt exactly; the
  // two places describe one pin.
  EXPECT_EQ(store->shares().sharing(pinsPerson),
            (PersonSharing{ada.id, ada.publicKeyText(), partner.pinnedAt, std::nullopt, std::nullopt}));
  EXPECT_EQ(store->shares().share(claimed.row.id)->provedAccountID, ada.id);

  // Read again, nothing new: the person is pinned, so nothing more is pinned or written.
  const auto revision = service->shares().partners(bob.token)->revision;
  auto again = pinsPass(*this);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->pinned, 0);
  EXPECT_EQ(service->shares().partners(bob.token)->revision, revision);
}

// Every case starts from a link that would pin Ada and spoils one thing. Proving and pinning are
// separate results: a receipt that opens and names the claimer proves the account, while a pin
// also needs a usable key and a person to hang it on.
TEST(PinningFromReceipts, AReceiptThatDoesNotProveTheClaimerPinsNothing) {
  struct Case {
    std::string name;
    std::function<void(ReceivingWorld&, PinsShare&)> change;
    bool proved;  // the share's row still learns who claimed it
  };
  // The share has to be put back on the service after sealing, because the pass reads it there and
  // not from the test's copy.
  const auto reseal = [](ReceivingWorld& w, PinsShare& s, const ShareReceipt& receipt, const ShareKey& key) {
    s.share.receipt = *receipt.sealed(s.row.id, key, AESGCM::randomNonce());
    w.putServiceShare(s.share);
  };
  // Sealing with the row's own key makes the receipt open, so a case using it fails for what the
  // receipt says.
  const auto rowKey = [](const PinsShare& s) { return *ShareKey::fromBase64url(*s.row.key); };
  for (const auto& c : std::vector<Case>{
           {"no receipt",
            [](ReceivingWorld&w, PinsShare&s) {
              s.share.receipt.reset();
              w.putServiceShare(s.share);
            },
            false},
           {"sealed under another key",
            [&](ReceivingWorld&w, PinsShare&s) {
              reseal(w, s, ShareReceipt::of(w.ada.id, w.ada.pair, "ada"), ShareKey::make());
            },
            false},
           {"names another account than the claimer",
            [&](ReceivingWorld&w, PinsShare&s) {
              reseal(w, s, ShareReceipt::of(w.bob.id, w.ada.pair, "ada"), rowKey(s));
            },
            false},
           {"a key that is no point",
            [&](ReceivingWorld&w, PinsShare&s) {
              // The text has only letters that base64url allows, so it is its value as a key that
              // is refused; the account is still right, hence proved.
              reseal(w, s, ShareReceipt{w.ada.id, std::string(87, 'A'), "ada"}, rowKey(s));
            },
            true},
           {"a key in the standard alphabet",
            [&](ReceivingWorld&w, PinsShare&s) {
              auto receipt = ShareReceipt::of(w.ada.id, w.ada.pair, "ada");
              // The plus sign belongs to standard base64 and not to base64url, which has a hyphen
              // in its place.
              receipt.publicKey += "+";
              reseal(w, s, receipt, rowKey(s));
            },
            true},
           {"a row without its key",
            [](ReceivingWorld&w, PinsShare&s) {
              // The receipt on the service is still good, but without the row's key nothing here
              // can open it, so not even the account is proved.
              s.row.key.reset();
              // ASSERT inside a lambda leaves only the lambda; the case would be marked failed and
              // still run on.
              ASSERT_EQ(w.store->shares().putShare(s.row, tallowmere::testing::at(1500)), RecordStore::Outcome::done);
            },
            false},
           {"a share to no one",
            [](ReceivingWorld&w, PinsShare&s) {
              // The receipt opens and proves Ada, but there is no person to pin her to.
              s.row.personID.reset();
              ASSERT_EQ(w.store->shares().putShare(s.row, tallowmere::testing::at(1500)), RecordStore::Outcome::done);
            },
            true},
       }) {
    ReceivingWorld w;
    auto claimed = pinsClaimedLink(w);
    c.change(w, claimed);
    auto outcome = pinsPass(w);
    ASSERT_TRUE(outcome) << c.name;
    EXPECT_EQ(outcome->pinned, 0) << c.name;
    EXPECT_EQ(w.service->shares().partners(w.bob.token)->revision, 0) << c.name;  // never written
    EXPECT_FALSE(w.store->shares().sharing(pinsPerson)) << c.name;
    EXPECT_EQ(w.store->shares().share(claimed.row.id)->provedAccountID.has_value(), c.proved) << c.name;
  }
}

TEST_F(ReceivingTest, AnAccountPinnedToAnotherKeyIsLoggedOnEveryReadAndNothingChanges) {
  auto entry = pinnedPartner(ada);
  // The account matches the receipt and the key does not, which is the one combination that counts
  // as a mismatch here.
  entry.publicKey = bob.publicKeyText();
  writePartners(bob, PartnersFile({entry}));
  const auto claimed = pinsClaimedLink(*this);
  // Two passes give two log lines: a mismatch is not remembered, so it is reported again at each
  // read.
  for (int pass = 0; pass < 2; ++pass) {
    auto outcome = pinsPass(*this);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->pinned, 0);
  }
  EXPECT_EQ(sharingLines(),
            (std::vector<std::string>{"share.pin_mismatch from=receipt", "share.pin_mismatch from=receipt"}));
  EXPECT_EQ(pinsPartners(*this), PartnersFile({entry}));
  EXPECT_FALSE(store->shares().sharing(pinsPerson));
  (void)claimed;
}

TEST_F(ReceivingTest, AStandingShareIsNeverPinnedFromAReceiptAndIsProvedByItsPersonsPin) {
  putPerson(pinsPerson, "Ada Lovelace");
  // The pin has to exist before the pass, since this share's claimer is proved from the person's
  // pin and not from a receipt.
  ASSERT_EQ(store->shares().setSharing(
                PersonSharing{ada.id, ada.publicKeyText(), tallowmere::testing::at(900), std::nullopt, std::nullopt},
                pinsPerson, tallowmere::testing::at(900)),
            RecordStore::Outcome::done);
  const auto row = putShareRow(ShareKind::standing, ShareState::sent, pinsPerson);
  putServiceShare(sentShareOf(row, RulesShareState::claimed));
  ReceiptPins pins(*run);
  auto share = service->shares().shares(bob.token)->sent.at(0);
  // Comparing with false also rules out an error: declining to pin a standing share is a normal
  // answer.
  EXPECT_EQ(pins.pin(share, *store->shares().share(row.id)), false);
  auto outcome = pinsPass(*this);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->pinned, 0);
  EXPECT_EQ(store->shares().share(row.id)->provedAccountID, ada.id);
}

TEST_F(ReceivingTest, TheProvedClaimerIsFixedOnceAndNeverChanged) {
  const auto claimed = pinsClaimedLink(*this);
  // Bob's account is planted as the proved one although the receipt proves Ada, so an overwrite by
  // the pass would show.
  ASSERT_EQ(store->shares().setProvedAccount(bob.id, claimed.row.id, tallowmere::testing::at(1600)),
            RecordStore::Outcome::done);
  ASSERT_TRUE(pinsPass(*this));
  EXPECT_EQ(store->shares().share(claimed.row.id)->provedAccountID, bob.id);
}

// A stop is weighed against the share's moment, 1500: a stop at 1400 is older than the ask, which
// is recorded, while one at 1600 or at exactly 1500 cancels it.
TEST(PinningFromReceipts, TheAskALinkCarriedIsRecordedOnceUnlessBothWordsAreGivenOrItCameBeforeAStop) {
  struct Case {
    std::string name;
    std::optional<PartnersAgreement> agreement;
    bool recorded;
  };
  const auto made = tallowmere::testing::at(1500);  // the share's moment
  PartnersAgreement bothWords;
  // This earlier ask has an ID of its own, so the count by share ID below does not pick it up.
  bothWords.asks = std::vector<PartnersAgreement::Ask>{
      {base::UUID::random(), PartnersAgreement::Ask::Kind::record, "proof", tallowmere::testing::at(800)}};
  bothWords.otherAgreedAt = tallowmere::testing::at(801);
  for (const auto& c : std::vector<Case>{
           {"no agreement yet", std::nullopt, true},
           {"stopped before the share", PartnersAgreement::stopped(tallowmere::testing::at(1400), std::nullopt), true},
           {"stopped after the share", PartnersAgreement::stopped(tallowmere::testing::at(1600), std::nullopt), false},
           {"stopped at the share's moment", PartnersAgreement::stopped(made, std::nullopt), false},
           {"both words given", bothWords, false},
       }) {
    ReceivingWorld w;
    // Ada is pinned already, through the person of this share.
    w.putPerson(pinsPerson, "Ada Lovelace");
    auto entry = ReceivingWorld::pinnedPartner(w.ada);
    // The partners file and the store both hold the pin already, so the pass has nothing to pin
    // and the ask must be recorded regardless.
    entry.personIDs = {pinsPerson};
    entry.agreement = c.agreement;
    w.writePartners(w.bob, PartnersFile({entry}));
    ASSERT_EQ(w.store->shares().setSharing(
                  PersonSharing{w.ada.id, w.ada.publicKeyText(), entry.pinnedAt, std::nullopt, std::nullopt},
                  pinsPerson, entry.pinnedAt),
              RecordStore::Outcome::done);
    auto claimed = pinsClaimedLink(w, true);

    // The second pass would add a duplicate if the ask were not recognised by its ID; the count
    // must stay at 1.
    for (int pass = 0; pass < 2; ++pass) {
      auto outcome = pinsPass(w);
      ASSERT_TRUE(outcome) << c.name;
      EXPECT_EQ(outcome->pinned, 0) << c.name;  // the person was pinned before
    }
    // Agreement and asks may both be absent, for instance after a stop; the empty defaults make
    // that a count of 0.
    const auto agreement = pinsPartners(w).partner(w.ada.id)->agreement.value_or(PartnersAgreement{});
    const auto asks = agreement.asks.value_or(std::vector<PartnersAgreement::Ask>{});
    const auto linkAsks = std::ranges::count_if(asks, [&](const auto& ask) { return ask.id == claimed.row.id; });
    EXPECT_EQ(linkAsks, c.recorded ? 1 : 0) << c.name;
    if (c.recorded) {
      const auto& ask = asks.back();
      EXPECT_EQ(ask.kind, PartnersAgreement::Ask::Kind::link) << c.name;
      EXPECT_FALSE(ask.proof) << c.name;
      // The ask carries the moment the share was made, not that of the pass, which keeps it
      // comparable with a stop.
      EXPECT_EQ(ask.madeAt, made) << c.name;
    }
  }
}

TEST_F(ReceivingTest, AFirstPinOfALinkThatAskedRecordsItsAskWithThePin) {
  const auto claimed = pinsClaimedLink(*this, true);
  auto outcome = pinsPass(*this);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->pinned, 1);
  const auto agreement = pinsPartners(*this).partner(ada.id)->agreement;
  ASSERT_TRUE(agreement);
  // The whole list is compared, so the first pin must bring exactly one ask, with the share's ID,
  // no proof and the share's creation time.
  EXPECT_EQ(agreement->asks, (std::vector<PartnersAgreement::Ask>{{claimed.row.id, PartnersAgreement::Ask::Kind::link,
                                                                   std::nullopt, claimed.row.createdAt}}));
}

TEST_F(ReceivingTest, AnAskForAnAccountThePartnersFileDoesNotHoldWritesNothing) {
  // An unknown account is a success with nothing to do: no entry is created for it, and the
  // revision stays at 0.
  ASSERT_TRUE(ReceiptPins(*run).recordLinkAsk(ada.id, base::UUID::random(), std::nullopt));
  EXPECT_EQ(service->shares().partners(bob.token)->revision, 0);
}

}  // namespace
