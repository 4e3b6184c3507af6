/*
 * Checks when a deletion row counts as proved: by a seal made with the account's own key, or by
 * one made with the key it shares with a partner. A test builds a row, seals it and often edits it
 * afterwards, and a DeletionProof then judges it against the store, the account key, the partner's
 * seals and the fixture's clock. Rows sealed by the partner are judged after shareWithPartner has
 * put the record, the share and the partner's account into the store. Verdicts are compared whole,
 * so an unproved one must also agree on whether the record counts as shared, and with whom.
 */
#include <gtest/gtest.h>

#include "core/Account/DeletionSeal.hpp"
#include "core/Account/ShareKeyPair.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Sync/DeletionProof.hpp"
#include "core/Sync/tests/SyncEngineFixture.hpp"

namespace tallowmere::synctest {
namespace {

// The sharing side as far as proofs reach it: one partner, and the key this account shares with it.
class PartnerSeals final : public SharingSeals {
 public:
  // Derives the pair key twice, once from each side: own private keys with the partner's public
  // key, and the reverse. Both key pairs are made by their member initializers, which run before
  // this body, so they are ready here.
  PartnerSeals(const base::UUID& account, const base::UUID& partner) : partner_(partner) {
    key_ = SharingPairKey::make(ownKeys_, account, partnerKeys_.publicKey(), partner).value();
    partnerKey_ = SharingPairKey::make(partnerKeys_, partner, ownKeys_.publicKey(), account).value();
  }
  ServiceResult<std::optional<PartnersFile>> partnersForSealing() override {
    // Counted so that a test can tell whether a proof asks for the file again.
    ++partnersReads;
    PartnersFile::Partner entry;
    entry.accountID = partner_;
    return PartnersFile({entry});
  }
  ServiceResult<std::optional<SharingPairKey>> pairKey(const base::UUID& partner, const PartnersFile&) override {
    // Any account but the one partner has no key here, which is an answer of none and not an
    // error.
    if (partner != partner_) return std::nullopt;
    return key_;
  }
  ServiceResult<std::vector<ShareDeletionSeal>> shareSeals(const base::UUID&) override { return {}; }
  ServiceResult<std::optional<std::int64_t>> passOn(const base::UUID&) override { return std::nullopt; }

  // A seal as the partner makes it.
  base::Bytes sealOf(const SharingPairKey::Deletion& deletion) const {
    // Made with the partner's derivation of the key, not with key_, so a proof succeeds only if
    // the two sides' keys agree.
    auto code = partnerKey_->deletionSeal(deletion);
    return base::Bytes(code.begin(), code.end());
  }

  int partnersReads = 0;

 private:
  base::UUID partner_;
  ShareKeyPair ownKeys_ = ShareKeyPair::make();
  ShareKeyPair partnerKeys_ = ShareKeyPair::make();
  std::optional<SharingPairKey> key_;
  std::optional<SharingPairKey> partnerKey_;
};

class DeletionProofTest : public SyncEngineFixture {
 protected:
  static inline const base::UUID partner = syncID(700);
  static inline const base::UUID share = syncID(701);

  // Each call makes a new proof, so nothing one judgement has read carries over to the next unless
  // a test keeps the object.
  DeletionProof proof() {
    return DeletionProof(store_, account, accountKey_, seals_, [this] { return clock_->now(); });
  }
  // A deletion by another device with no seal of either sort; the callers add the seal fields.
  // Here n picks the record and object picks the object within it.
  SyncObjectRow tombstone(SyncObjectKind kind, int n, int object) {
    SyncObjectRow row;
    row.kind = kind;
    row.recordID = syncID(n);
    row.objectID = syncID(object);
    row.deletedAt = "2026-01-01T00:00:00.000Z";
    row.deviceID = otherDevice;
    row.revision = 9;
    return row;
  }
  // The binding takes in the account, record, kind, object and the sealing time as text, so
  // changing any of these in the row afterwards leaves a seal that no longer fits.
  base::Bytes accountSeal(const SyncObjectRow& row, const std::string& sealedAt) {
    DeletionBinding binding{account, row.recordID, std::string(base::toText(row.kind)), row.objectID, sealedAt};
    return DeletionSeal::seal(binding, accountKey_, AESGCM::Nonce{7}).value();
  }
  // Record n shared from here with the partner, through `share`, made at `createdAt`.
  void shareWithPartner(int n, marlowgate::Timestamp createdAt, ShareKind kind = ShareKind::link) {
    putRecord(n);
    ShareRow row;
    row.id = share;
    row.recordID = syncID(n);
    row.kind = kind;
    row.state = ShareState::sent;
    row.createdAt = createdAt;
    ASSERT_EQ(store_->shares().putShare(row, createdAt), RecordStore::Outcome::done);
    ASSERT_EQ(store_->shares().setProvedAccount(partner, share, createdAt), RecordStore::Outcome::done);
  }
  // Record 1's deletion as the partner seals it.
  SyncObjectRow partnerRecordSeal() {
    // The row repeats the share, sender's record and account that the seal covers. An edit to one
    // of them therefore makes the row disagree with its seal.
    auto row = tombstone(SyncObjectKind::details, 1, 1);
    row.deletionKind = "record";
    row.deletionShareID = share;
    row.deletionBy = partner;
    row.deletionSenderRecordID = syncID(1);
    row.deletionSeal = seals_->sealOf(SharingPairKey::RecordDeletion{share, syncID(1), partner});
    return row;
  }
  static DeletionVerdict provedBy(DeletionVerdict::Proof proof) { return {DeletionVerdict::Proved{proof}}; }
  // The first value says whether the record counts as shared, the second names the other account
  // if there is one.
  static DeletionVerdict unprovedWith(bool shared, std::optional<base::UUID> other = std::nullopt) {
    return {DeletionVerdict::Unproved{shared, other}};
  }

  std::shared_ptr<PartnerSeals> seals_ = std::make_shared<PartnerSeals>(account, partner);
};

TEST_F(DeletionProofTest, OnlyThisAccountsSealOverTheVeryDeletionProvesIt) {
  // Written with an offset of +00:00 on purpose. The case that rewrites it as 01:00 at +01:00
  // names the same instant in other characters and must fail, so the text is what is bound, not
  // the instant.
  const auto sealedAt = std::string("2026-01-01T00:00:00.000+00:00");
  struct Case {
    const char* name;
    std::function<void(SyncObjectRow&)> edit;
    DeletionVerdict verdict;
  };
  const Case cases[] = {
      {"its own seal", [](SyncObjectRow&) {}, provedBy(DeletionVerdict::Proof::account)},
      {"of an image", [](SyncObjectRow& row) { row.kind = SyncObjectKind::image; },
       provedBy(DeletionVerdict::Proof::account)},
      {"the moment written otherwise",
       [](SyncObjectRow& row) { row.deletionSealedAt = "2026-01-01T01:00:00.000+01:00"; }, unprovedWith(false)},
      {"another object", [](SyncObjectRow& row) { row.objectID = syncID(3); }, unprovedWith(false)},
      {"no sealing time", [](SyncObjectRow& row) { row.deletionSealedAt.reset(); }, unprovedWith(false)},
      {"a seal of another length", [](SyncObjectRow& row) { row.deletionSeal->push_back(0); }, unprovedWith(false)},
      {"written by the service, unsealed",
       [](SyncObjectRow& row) {
         // This test shares nothing, yet the expected verdict says shared: an unsealed deletion
         // under the service's device ID is told apart from one whose seal fails.
         row.deletionSeal.reset();
         row.deviceID = SyncObjectRow::serviceDeviceID();
       },
       unprovedWith(true)},
      {"no deletion at all", [](SyncObjectRow& row) { row.deletedAt.reset(); },
       DeletionVerdict{DeletionVerdict::NotADeletion{}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto row = tombstone(SyncObjectKind::details, 1, 1);
    row.deletionSeal = accountSeal(row, sealedAt);
    row.deletionSealedAt = sealedAt;
    // The edit comes after sealing: it is what the service may have changed.
    auto sealed = row;
    c.edit(sealed);
    // The kind is part of the binding, so the image case needs a seal of its own. With the one
    // made for details it would fail for the wrong reason.
    if (sealed.kind != row.kind) sealed.deletionSeal = accountSeal(sealed, sealedAt);
    auto verdict = proof().judge(sealed);
    ASSERT_TRUE(verdict);
    EXPECT_EQ(*verdict, c.verdict);
  }
}

TEST_F(DeletionProofTest, APartnersSealProvesARecordOnlyWhenThisSideMadeThemTheOneToDeleteIt) {
  shareWithPartner(1, marlowgate::Timestamp{1'000'000, 0});
  auto row = partnerRecordSeal();
  EXPECT_EQ(*proof().judge(row), provedBy(DeletionVerdict::Proof::pair));

  struct Case {
    const char* name;
    std::function<void(SyncObjectRow&)> edit;
  };
  // Each case changes one field of the row that has just been proved, so that field alone turns
  // the verdict.
  const Case refused[] = {
      {"by this very account", [](SyncObjectRow& r) { r.deletionBy = account; }},
      {"for another record of the sender", [](SyncObjectRow& r) { r.deletionSenderRecordID = syncID(2); }},
      {"sealed by someone else", [](SyncObjectRow& r) { r.deletionSeal = base::Bytes(32, 1); }},
      {"of a transcript", [](SyncObjectRow& r) { r.kind = SyncObjectKind::transcript; }},
      {"of another kind of deletion", [](SyncObjectRow& r) { r.deletionKind = "everything"; }},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    // A copy, so that one case's edit does not reach the next. In the case by this very account
    // the edited row no longer names the partner in deletionBy, yet the verdict still does, so the
    // name does not come from that field.
    auto edited = row;
    c.edit(edited);
    // Still shared, so never refused outright: held for the person, naming the partner.
    EXPECT_EQ(*proof().judge(edited), unprovedWith(true, partner));
  }
}

TEST_F(DeletionProofTest, ASealOverTimeMayLieADayAheadAndCoversOnlySharesMadeBeforeIt) {
  const auto now = clock_->now();
  const auto made = marlowgate::Timestamp::inLocalZone(now - std::chrono::hours(1));
  shareWithPartner(1, made);
  // Takes the sealing time as a distance from now, negative for the past. The seal is made over
  // that same text and so fits; only the moment can decide the verdict.
  auto sealedRow = [&](std::chrono::milliseconds ahead) {
    auto row = tombstone(SyncObjectKind::details, 1, 1);
    row.deletionKind = "account";
    row.deletionBy = partner;
    row.deletionSealedAt = SharingPairKey::momentText(now + ahead);
    row.deletionSeal = seals_->sealOf(SharingPairKey::AccountDeletion{partner, *row.deletionSealedAt});
    return row;
  };
  // The limit ahead is inclusive: 24 hours exactly is proved, one millisecond more is not.
  EXPECT_EQ(*proof().judge(sealedRow(std::chrono::hours(24))), provedBy(DeletionVerdict::Proof::pair));
  EXPECT_EQ(*proof().judge(sealedRow(std::chrono::hours(24) + std::chrono::milliseconds(1))),
            unprovedWith(true, partner));
  EXPECT_EQ(*proof().judge(sealedRow(-std::chrono::hours(24 * 365))), unprovedWith(true, partner));
  // The share was made 60 minutes ago, so a seal from 59 minutes ago is one minute younger and
  // covers it, while the year-old one above does not.
  EXPECT_EQ(*proof().judge(sealedRow(-std::chrono::minutes(59))), provedBy(DeletionVerdict::Proof::pair));
  // Exactly at the share's making is not after it.
  EXPECT_EQ(*proof().judge(sealedRow(-std::chrono::hours(1))), unprovedWith(true, partner));
  auto offset = sealedRow(std::chrono::minutes(1));
  // Only the row's text changes here; the seal still covers the text written for one minute ahead.
  offset.deletionSealedAt = "2026-01-01T00:00:00.000+00:00";
  EXPECT_EQ(*proof().judge(offset), unprovedWith(true, partner));
  // A sealing time the clock cannot hold, or one at its far end, proves nothing, however well the
  // partner sealed it.
  for (const char* beyond : {"9999-12-31T23:59:59.999Z", "1600-01-01T00:00:00.000Z", "2262-04-11T23:47:17.000Z",
                             "1677-09-22T00:00:00.000Z"}) {
    // The seal is made again over the far moment, so a refusal comes from the time and not from a
    // seal that does not fit. A signed 64-bit count of nanoseconds from 1970 ends at about
    // 23:47:16.85 on 2262-04-11, so 23:47:17 lies just past it, while 1677-09-22 is still inside,
    // less than a day from the near end.
    auto row = sealedRow(std::chrono::minutes(1));
    row.deletionSealedAt = beyond;
    row.deletionSeal = seals_->sealOf(SharingPairKey::AccountDeletion{partner, beyond});
    EXPECT_EQ(*proof().judge(row), unprovedWith(true, partner)) << beyond;
  }
}

TEST_F(DeletionProofTest, OneProofReadsThePartnersFileOnce) {
  shareWithPartner(1, marlowgate::Timestamp{1'000'000, 0});
  auto row = partnerRecordSeal();
  // Kept for all three judgements; calling proof() inside the loop would start a new one each time
  // and the count below would say nothing about reuse.
  auto one = proof();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(one.judge(row)->isProved());
  EXPECT_EQ(seals_->partnersReads, 1);
}

}  // namespace
}  // namespace tallowmere::synctest
