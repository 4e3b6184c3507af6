// The deletion sealer over a real store and a service that answers the five calls it makes. Every
// seal is checked from the partner's side, with the pair key the partner derives.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/Account/DeletionSeal.hpp"
#include "core/Service/Wire.hpp"
#include "core/Sharing/DeletionSealer.hpp"
#include "core/Sharing/tests/SharingTestKeys.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace {

using namespace tallowmere;
using namespace std::chrono;

base::UUID sealerID(int n) { return tallowmere::testing::uuid(n); }
marlowgate::Timestamp sealerAt(std::int64_t seconds) { return tallowmere::testing::at(seconds); }
base::Bytes sealerPublic(const ShareKeyPair& pair) {
  return base::Bytes(pair.publicKey().begin(), pair.publicKey().end());
}

// The sealer under test acts as account A, and B and C play its partners.
const base::UUID sealerAccount = sharingtest::accountA;
// The same key seals the private key copy and the partners file here and is handed to the sealer,
// which is why it can open both.
const AccountKey sealerAccountKey = *AccountKey::fromBytes(sharingtest::countingBytes(40, 32));

// One object plays the client and its three services, so calls to any of them land in one log in
// the order they were made. The answers are public fields that a test sets before it runs the
// sealer.
class SealerService final : public ServiceClient, public AccountService, public ObjectService, public ShareService {
 public:
  AccountService& account() override { return *this; }
  ObjectService& objects() override { return *this; }
  ShareService& shares() override { return *this; }

  ServiceKeys keysAnswer;
  // Empty stands for a service that cannot be reached, while a default row stands for an account
  // without a partners file. The sealer must tell the two apart.
  std::optional<PartnersRow> partnersAnswer = PartnersRow{};
  AccountShares listed;
  ServiceResult<SyncObjectRow> objectAnswer = std::unexpected(ServiceError(ServiceUnreachable{}));
  ServiceResult<std::int64_t> sealAnswer = 8;
  // One text per call. Tests compare it to show which calls were made, how often and which came
  // last.
  std::vector<std::string> calls;
  // Stays empty until `sealDeletion` runs, so it also tells whether a seal was sent at all.
  std::optional<base::Bytes> sentSeal;

  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
  std::optional<std::string> transcriptionBaseURL() const override { return std::nullopt; }

  ServiceResult<ServiceKeys> keys(const std::string& token) override {
    // The token is logged here, which shows that the one given to the authorize function reaches
    // the service.
    calls.push_back("keys " + token);
    return keysAnswer;
  }
  ServiceResult<PartnersRow> partners(const std::string&) override {
    calls.push_back("partners");
    if (!partnersAnswer) return std::unexpected(ServiceError(ServiceUnreachable{}));
    return *partnersAnswer;
  }
  ServiceResult<AccountShares> shares(const std::string&) override {
    calls.push_back("shares");
    return listed;
  }
  ServiceResult<SyncObjectRow> object(const std::string&, SyncObjectKind kind, const base::UUID&) override {
    calls.push_back("object " + std::string(base::toText(kind)));
    return objectAnswer;
  }
  ServiceResult<std::int64_t> sealDeletion(const std::string&, SyncObjectKind, const base::UUID&,
                                           const base::Bytes& seal, const std::string& deletedAt) override {
    // The deletion moment is logged as received, so a test can see that its text was passed on
    // unchanged.
    calls.push_back("sealDeletion " + deletedAt);
    sentSeal = seal;
    return sealAnswer;
  }
};

// Holds the whole key pair, since checking a seal from the partner's side takes the partner's
// private key.
struct SealerPartner {
  base::UUID account;
  ShareKeyPair keys;
};

class DeletionSealing : public tallowmere::testing::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // The private key copy and the published key belong to the same pair, A's. Tests that need a
    // mismatch replace one of them.
    service_->keysAnswer.privateKeyCopy = *sharingtest::keysA().sealPrivateKey(sealerAccountKey, sealerAccount);
    service_->keysAnswer.publicKey = sealerPublic(sharingtest::keysA());
  }
  // Each call builds a new sealer over the same store and service, so whatever must be remembered
  // from one call to the next has to outlive the sealer object. The authorize function runs the
  // call at once with a fixed token.
  DeletionSealer sealer() {
    return DeletionSealer(store_, service_, sealerAccount, sealerAccountKey,
                          [this](const DeletionSealer::Call& call) { return call("tok"); });
  }
  // The partners file on the service, sealed for the next revision (3 for the first file): each file
  // a revision of its own, as the service keeps them.
  void partners(const std::vector<SealerPartner>& pinned, std::vector<base::UUID> unreadableKeys = {}) {
    PartnersFile file;
    for (const auto& partner : pinned) {
      PartnersFile::Partner entry;
      entry.accountID = partner.account;
      entry.publicKey = Wire::base64url(partner.keys.publicKey());
      file.partners.push_back(entry);
    }
    for (const auto& account : unreadableKeys) {
      PartnersFile::Partner entry;
      entry.accountID = account;
      // Not valid base64url, so this entry is a pinned partner for whom no pair key can be
      // derived.
      entry.publicKey = "not a key";
      file.partners.push_back(entry);
    }
    // Raised before sealing because the same number goes into the seal and into the row. A row
    // with another revision makes the file fail to open, which one case below uses.
    ++partnersRevision_;
    service_->partnersAnswer =
        PartnersRow{*file.seal(sealerAccountKey, sealerAccount, partnersRevision_), partnersRevision_};
  }
  // The seal checked as the partner checks it.
  static bool partnerBelieves(const SealerPartner& partner, base::ByteView seal,
                              const SharingPairKey::Deletion& deletion) {
    // Derived from the partner's private key and A's public key, the reverse of what the sealer
    // holds, so a match proves that both ends reach the same key and the same message.
    auto key = SharingPairKey::make(partner.keys, partner.account, sharingtest::keysA().publicKey(), sealerAccount);
    return key && key->verifiesDeletion(seal, deletion);
  }
  void putRecord(int n) {
    store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = RecordRows::insertRecord(db, recordRow(n, n)); !done) return std::unexpected(done.error());
      return false;
    });
  }
  // Builds a link share of record 1. Where tests expect several seals in order, creation times
  // rise together with the ids.
  ShareRow shareRow(int n, ShareState state, std::optional<base::UUID> claimedBy = std::nullopt,
                    std::int64_t created = 4) {
    ShareRow row;
    row.id = sealerID(n);
    row.recordID = sealerID(1);
    row.kind = ShareKind::link;
    row.state = state;
    row.createdAt = sealerAt(created);
    row.claimedByAccountID = claimedBy;
    return row;
  }
  void putShare(const ShareRow& row) {
    // A failed assertion here returns from this helper alone: the test is marked as failed but
    // runs on.
    ASSERT_EQ(store_->shares().putShare(row, sealerAt(5)), RecordStore::Outcome::done);
  }
  static SentShare sent(const base::UUID& id, std::optional<base::UUID> claimedBy) {
    SentShare share;
    share.id = id;
    share.claimedByAccountID = claimedBy;
    return share;
  }

  std::shared_ptr<SealerService> service_ = std::make_shared<SealerService>();
  std::int64_t partnersRevision_ = 2;
  const SealerPartner b_{sharingtest::accountB, sharingtest::keysB()};
  const SealerPartner c_{sharingtest::accountC, sharingtest::keysC()};
};

TEST_F(DeletionSealing, ARecordNeverSharedOrReceivedCostsNoCall) {
  putRecord(1);
  // All three rows name B as claimer, so their state is the one thing that keeps them from being
  // sealed. The answer is an empty list, not an error, and not even the keys are fetched.
  putShare(shareRow(10, ShareState::pending, b_.account));
  putShare(shareRow(11, ShareState::withdrawn, b_.account));
  putShare(shareRow(12, ShareState::deleted, b_.account));
  EXPECT_EQ(sealer().shareSeals(sealerID(1)), std::vector<ShareDeletionSeal>{});
  EXPECT_TRUE(service_->calls.empty());
}

TEST_F(DeletionSealing, EachSharedRowIsSealedForTheAccountThatHasIt) {
  putRecord(1);
  partners({b_, c_});
  // The row names C as claimer, but the proved account set below is B. The seal is expected for B,
  // so the proved account outranks the claimer in the row.
  auto proved = shareRow(10, ShareState::claimed, c_.account, 4);
  putShare(proved);
  ASSERT_EQ(store_->shares().setProvedAccount(b_.account, sealerID(10), sealerAt(5)), RecordStore::Outcome::done);
  putShare(shareRow(11, ShareState::sent, std::nullopt, 5));   // the service names the claimer
  putShare(shareRow(12, ShareState::claimed, c_.account, 6));  // only the row names it
  putShare(shareRow(13, ShareState::sent, std::nullopt, 7));   // nobody claimed it
  // The row names C, a pinned partner, while the service names an account that is not pinned. No
  // seal is expected, so the service's claimer outranks the row's; otherwise there would be a
  // fourth seal.
  putShare(shareRow(14, ShareState::sent, sharingtest::accountC, 8));
  service_->listed.sent = {sent(sealerID(11), b_.account), sent(sealerID(12), std::nullopt),
                           sent(sealerID(13), std::nullopt),
                           sent(sealerID(14), *base::UUID::fromText("DDDDDDDD-0000-4000-8000-000000000000"))};
  auto seals = sealer().shareSeals(sealerID(1));
  ASSERT_TRUE(seals);
  ASSERT_EQ(seals->size(), 3u) << "share 14's claimer is no pinned partner; share 13 has none";
  const std::vector<std::pair<base::UUID, const SealerPartner*>> expected{
      {sealerID(10), &b_}, {sealerID(11), &b_}, {sealerID(12), &c_}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*seals)[i].shareID, expected[i].first);
    // For a share sent from here the sender's record is the local record itself, so record 1
    // stands in the deletion.
    EXPECT_TRUE(partnerBelieves(*expected[i].second, (*seals)[i].seal,
                                SharingPairKey::RecordDeletion{expected[i].first, sealerID(1), sealerAccount}))
        << i;
  }
  // Three seals for two partners still cost one fetch of the keys and one of the share list.
  EXPECT_EQ(std::ranges::count(service_->calls, std::string("keys tok")), 1) << "the pair is opened once";
  EXPECT_EQ(std::ranges::count(service_->calls, std::string("shares")), 1);
}

TEST_F(DeletionSealing, AReceivedRecordIsSealedUnderTheSendersRecordOnlyWhenTheServiceListsTheClaim) {
  putRecord(1);
  partners({b_});
  // Marks record 1 as received from B through share 20, which turns the roles round: the sending
  // side's record now has an id of its own.
  ASSERT_EQ(store_->shares().setReceived({sealerID(20), b_.account, sealerAt(5), ReceivedHow::link, std::nullopt},
                                         sealerID(1), "B"),
            RecordStore::Outcome::done);
  // The service lists the claim, but into record 2, so nothing may be sealed for record 1.
  service_->listed.claimed = {
      ClaimedShare{sealerID(20), ShareKind::link, b_.account, sharingtest::senderRecord, sealerID(2), {}, {}, {}, {}}};
  EXPECT_EQ(sealer().shareSeals(sealerID(1)), std::vector<ShareDeletionSeal>{}) << "claimed into another record";
  // The claimed record is the one thing changed, so it alone decides. The seal then names the
  // sender's record and not the local id, because the partner knows the recording by its own id.
  service_->listed.claimed[0].claimedRecordID = sealerID(1);
  auto seals = sealer().shareSeals(sealerID(1));
  ASSERT_TRUE(seals);
  ASSERT_EQ(seals->size(), 1u);
  EXPECT_EQ((*seals)[0].shareID, sealerID(20));
  EXPECT_TRUE(partnerBelieves(b_, (*seals)[0].seal,
                              SharingPairKey::RecordDeletion{sealerID(20), sharingtest::senderRecord, sealerAccount}));
}

TEST_F(DeletionSealing, SeventySharesGiveTheFirstSixtyFourSeals) {
  putRecord(1);
  partners({b_});
  // Ids 100 to 169 with creation times 10 to 79. The seals stop at id 163, and the last six shares
  // get none.
  for (int n = 0; n < 70; ++n) putShare(shareRow(100 + n, ShareState::claimed, b_.account, 10 + n));
  auto seals = sealer().shareSeals(sealerID(1));
  ASSERT_TRUE(seals);
  ASSERT_EQ(seals->size(), 64u);
  for (int n = 0; n < 64; ++n) EXPECT_EQ((*seals)[n].shareID, sealerID(100 + n));
}

TEST_F(DeletionSealing, OneRowIsSealedWhateverItsState) {
  partners({b_});
  // The row is never put into the store: `shareSeal` works from the row it is given. Its state is
  // one that `shareSeals` passes over in the first test.
  auto withdrawn = shareRow(10, ShareState::withdrawn, b_.account);
  auto seal = sealer().shareSeal(withdrawn);
  ASSERT_TRUE(seal);
  ASSERT_EQ(seal->size(), 1u);
  EXPECT_TRUE(
      partnerBelieves(b_, (*seal)[0].seal, SharingPairKey::RecordDeletion{sealerID(10), sealerID(1), sealerAccount}));
  // Neither the row nor the service's list names a claimer, so the answer is an empty list and not
  // an error.
  EXPECT_EQ(sealer().shareSeal(shareRow(11, ShareState::sent)), std::vector<ShareDeletionSeal>{});
  EXPECT_EQ(service_->calls.back(), "shares") << "the list is read first, even when no one can be sealed for";
}

TEST_F(DeletionSealing, AgreementAndAccountSealsCarryTheMomentCutToTheMillisecond) {
  // 250999 µs is 250.999 ms. Cutting gives ".250" and rounding would give ".251", so the expected
  // text tells the two apart.
  const auto moment = sys_days{2026y / March / 1} + 9h + 30min + 250999us;
  const std::string text = "2026-03-01T09:30:00.250Z";
  // The agreement's id doubles as the account id of a third partner, whose key does not read.
  partners({b_, c_}, {sharingtest::agreementID});
  auto agreement = sealer().agreementSeal(sharingtest::agreementID, c_.account, moment);
  // Two layers are checked: the service call succeeded, and there was a partner to seal for.
  ASSERT_TRUE(agreement && *agreement);
  EXPECT_EQ((*agreement)->sealedAt, text);
  EXPECT_TRUE(partnerBelieves(c_, (*agreement)->seal,
                              SharingPairKey::AgreementDeletion{sharingtest::agreementID, sealerAccount, text}));
  EXPECT_EQ(sealer().agreementSeal(sharingtest::agreementID, sharingtest::agreementID, moment),
            ServiceResult<std::optional<MomentSeal>>())
      << "a pinned key that does not read";

  auto account = sealer().accountSeals(moment);
  ASSERT_TRUE(account);
  EXPECT_EQ(account->sealedAt, text);
  // The file lists three partners. The one with the unreadable key is left out without costing the
  // other two their seals.
  ASSERT_EQ(account->seals.size(), 2u);
  EXPECT_EQ(account->seals[0].accountID, b_.account);
  EXPECT_TRUE(partnerBelieves(b_, account->seals[0].seal, SharingPairKey::AccountDeletion{sealerAccount, text}));
  EXPECT_TRUE(partnerBelieves(c_, account->seals[1].seal, SharingPairKey::AccountDeletion{sealerAccount, text}));
}

TEST_F(DeletionSealing, AtMostFiveHundredAccountSealsFromTheFirstPartners) {
  std::vector<SealerPartner> many;
  // Ids 1000 to 1599, each with a key pair of its own. The limit of 500 ends at id 1499, which is
  // `many[499]`.
  for (int n = 0; n < 600; ++n) many.push_back({sealerID(1000 + n), ShareKeyPair::make()});
  partners(many);
  auto account = sealer().accountSeals(system_clock::now());
  ASSERT_TRUE(account);
  ASSERT_EQ(account->seals.size(), 500u);
  EXPECT_EQ(account->seals.back().accountID, sealerID(1499));
  // The moment was the current time, so the text to check against has to come from the answer
  // itself.
  EXPECT_TRUE(partnerBelieves(many[499], account->seals.back().seal,
                              SharingPairKey::AccountDeletion{sealerAccount, account->sealedAt}));
}

TEST_F(DeletionSealing, WhatCannotBeOpenedSealsNothing) {
  const auto moment = sys_days{2026y / March / 1};
  struct Case {
    std::string name;
    std::function<void()> arrange;
  };
  // The case without a partners file comes first for a reason: once a file has been opened, the
  // next test expects a bad answer when none is served, so this case could not follow one that
  // opens a file.
  for (const auto& c : std::vector<Case>{
           {"no partners file", [&] { service_->partnersAnswer = PartnersRow{}; }},
           {"a partners file that does not open",
            [&] {
              partners({b_});
              service_->partnersAnswer->revision += 1;  // sealed for the revision before
            }},
           {"keys without a private key copy", [&] { service_->keysAnswer.privateKeyCopy.reset(); }},
           {"a published key that is not the pair's",
            [&] { service_->keysAnswer.publicKey = sealerPublic(sharingtest::keysC()); }},
       }) {
    // Puts a working state back before each case, so that exactly one thing is broken when the
    // sealer runs.
    partners({b_});
    service_->keysAnswer.privateKeyCopy = *sharingtest::keysA().sealPrivateKey(sealerAccountKey, sealerAccount);
    service_->keysAnswer.publicKey = sealerPublic(sharingtest::keysA());
    c.arrange();
    auto account = sealer().accountSeals(moment);
    // Each of these is a success without seals: the account answer still carries its moment, and
    // the agreement answer is an empty optional.
    ASSERT_TRUE(account) << c.name;
    EXPECT_TRUE(account->seals.empty()) << c.name;
    EXPECT_EQ(account->sealedAt, "2026-03-01T00:00:00.000Z") << c.name;
    EXPECT_EQ(sealer().agreementSeal(sharingtest::agreementID, b_.account, moment),
              ServiceResult<std::optional<MomentSeal>>())
        << c.name;
  }
  // A service that cannot be reached is different: the error is passed on, because an empty answer
  // would claim there is nobody to seal for.
  service_->partnersAnswer.reset();
  EXPECT_EQ(sealer().accountSeals(moment), std::unexpected(ServiceError(ServiceUnreachable{})));
}

// Once a file was opened here, an older one or none is not the account's: no seal is made from it.
TEST_F(DeletionSealing, AnOlderPartnersFileOrNoneAfterOneWasOpenedIsABadAnswer) {
  const auto moment = sys_days{2026y / March / 1};
  partners({b_});
  // Copied before the next call replaces the answer, so the older file can be served again later.
  const auto older = service_->partnersAnswer;  // sealed for revision 3
  // Revision 4 has no partners at all. Opening it is enough to raise the bar, even though no seal
  // comes of it.
  partners({});
  ASSERT_TRUE(sealer().accountSeals(moment));  // revision 4 opened here
  struct Case {
    const char* name;
    PartnersRow served;
  };
  // The older file still opens under its own revision, so it is refused for its age. The empty row
  // was acceptable in the test above and is not here, because a file has been opened in between.
  for (const auto& c : {Case{"the file of revision 3", *older}, Case{"no file", PartnersRow{}}}) {
    service_->partnersAnswer = c.served;
    EXPECT_EQ(sealer().accountSeals(moment), std::unexpected(ServiceError(ServiceBadAnswer{}))) << c.name;
    EXPECT_EQ(sealer().agreementSeal(sharingtest::agreementID, b_.account, moment),
              std::unexpected(ServiceError(ServiceBadAnswer{})))
        << c.name;
  }
}

TEST_F(DeletionSealing, PassingADeletionOnAddsOurSealOnlyWhereItIsMissing) {
  SyncObjectRow tombstone;
  tombstone.objectID = sealerID(1);
  tombstone.recordID = sealerID(1);
  // Written with an offset instead of "Z". The binding and the logged call both expect exactly
  // this text, so a sealer that parsed and reformatted it would fail here.
  tombstone.deletedAt = "2026-03-01T09:30:00.250+01:00";
  const DeletionBinding binding{sealerAccount, sealerID(1), "details", sealerID(1), *tombstone.deletedAt};
  using Passed = std::expected<std::optional<std::int64_t>, DeletionSealer::PassOnFailure>;
  // `passed` is the result expected from the sealer, and `sends` tells whether a seal must have
  // reached the service.
  struct Case {
    std::string name;
    ServiceResult<SyncObjectRow> object;
    ServiceResult<std::int64_t> sealAnswer;
    Passed passed;
    bool sends;
  };
  // Changes a copy, so no case alters the tombstone that the others start from.
  auto with = [&](auto change) {
    auto row = tombstone;
    change(row);
    return ServiceResult<SyncObjectRow>(row);
  };
  const ServiceError gone(ServiceRefused{404, "sync.not_found", std::nullopt});
  // A 28-byte seal without a kind counts as ours and ends the work. The same bytes with the kind
  // "record", or a seal of 32 bytes, do not, so ours is sent and the service's answer, 8 or 9, is
  // handed back. A conflict on sending is a success with an empty result, while other refusals are
  // passed on as errors.
  for (const auto& c : std::vector<Case>{
           {"not a tombstone", with([](auto& r) { r.deletedAt.reset(); }), 8, std::optional<std::int64_t>(), false},
           {"our seal is there", with([](auto& r) { r.deletionSeal = base::Bytes(28, 1); }), 8,
            std::optional<std::int64_t>(), false},
           {"only a partner's seal", with([](auto& r) {
              r.deletionSeal = base::Bytes(28, 1);
              r.deletionKind = "record";
            }),
            8, std::optional<std::int64_t>(8), true},
           {"a seal of another length", with([](auto& r) { r.deletionSeal = base::Bytes(32, 1); }), 9,
            std::optional<std::int64_t>(9), true},
           {"a conflict", tombstone, std::unexpected(ServiceError(ServiceRefused{409, "sync.conflict", {}})),
            std::optional<std::int64_t>(), true},
           {"another refusal", tombstone, std::unexpected(gone), std::unexpected(gone), true},
           {"the object unreachable", std::unexpected(ServiceError(ServiceUnreachable{})), 8,
            std::unexpected(ServiceError(ServiceUnreachable{})), false},
       }) {
    service_->objectAnswer = c.object;
    service_->sealAnswer = c.sealAnswer;
    // Cleared for each case, or a seal sent in an earlier one would count for this one.
    service_->sentSeal.reset();
    EXPECT_EQ(sealer().passOn(sealerID(1)), c.passed) << c.name;
    EXPECT_EQ(service_->sentSeal.has_value(), c.sends) << c.name;
    if (service_->sentSeal) {
      // Checked with A's account key and not with a pair key, unlike the seals made for partners
      // in the tests above.
      EXPECT_TRUE(DeletionSeal::verifies(*service_->sentSeal, binding, sealerAccountKey)) << c.name;
      EXPECT_EQ(service_->calls.back(), "sealDeletion " + *tombstone.deletedAt) << c.name;
    }
  }
}

TEST_F(DeletionSealing, AnAuthorizeThatNeverRunsTheCallIsABadAnswer) {
  partners({b_});
  // Reports success without running the call, so the sealer has no answer to work with and must
  // not take that success for one.
  DeletionSealer idle(store_, service_, sealerAccount, sealerAccountKey,
                      [](const DeletionSealer::Call&) { return ServiceDone{}; });
  EXPECT_EQ(idle.accountSeals(system_clock::now()), std::unexpected(ServiceError(ServiceBadAnswer{})));
  // Here the authorize function itself refuses, and its error has to come out unchanged.
  DeletionSealer signedOut(store_, service_, sealerAccount, sealerAccountKey, [](const DeletionSealer::Call&) {
    return ServiceDone(std::unexpected(ServiceError(ServiceRefused{401, "account.session_expired", {}})));
  });
  EXPECT_EQ(
      signedOut.passOn(sealerID(1)),
      std::unexpected(DeletionSealer::PassOnFailure(ServiceError(ServiceRefused{401, "account.session_expired", {}}))));
  // Neither sealer reached the service, which shows that these paths go through the authorize
  // function before any request.
  EXPECT_TRUE(service_->calls.empty());
}

}  // namespace
