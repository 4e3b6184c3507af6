// The seals an account's deletion carries: one per partner of its partners file, each under the
// pair key with that partner, so the partner can believe the deletion of what came from this
// account; none at all when they cannot be made, and the account then goes without them.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Shares/SealerAccountSeals.hpp"
#include "core/Shares/tests/SharesFixture.hpp"
#include "core/Sharing/SharingPairKey.hpp"

namespace tallowmere::sharestest {
namespace {

class SealerAccountSealsTest : public SharesTest {
 protected:
  static ServiceTokenSupplier tokenOf(const SharesAccount& account) {
    return [token = account.token](const SignedInStep& step) { return step(token); };
  }
  // Whether `seal` is the owner's account deletion of `sealedAt` under its pair key with `partner`.
  static bool opensFor(const SharesAccount& partner, const SharesAccount& owner, const AccountDeletionSeal& seal,
                       const std::string& sealedAt) {
    auto key = SharingPairKey::make(partner.pair, partner.accountID, owner.pair.publicKey(), owner.accountID);
    return key && key->verifiesDeletion(seal.seal, SharingPairKey::AccountDeletion{owner.accountID, sealedAt});
  }
};

TEST_F(SealerAccountSealsTest, EachPartnerGetsOneSealUnderItsOwnPairKey) {
  auto& ada = account("ada");
  auto& bea = account("bea");
  auto& cal = account("cal");
  (void)pin(ada, bea);
  (void)pin(ada, cal);
  const auto at = clock.now() + std::chrono::microseconds(1'234'567);
  SealerAccountSeals sealer(ada.store, service);

  const auto seals = sealer.accountSeals(ada.accountKey, ada.accountID, at, tokenOf(ada));
  ASSERT_TRUE(seals);
  EXPECT_EQ(seals->sealedAt, SharingPairKey::momentText(at));
  ASSERT_EQ(seals->seals.size(), 2u);
  EXPECT_EQ(seals->seals[0].accountID, bea.accountID);
  EXPECT_EQ(seals->seals[1].accountID, cal.accountID);
  EXPECT_TRUE(opensFor(bea, ada, seals->seals[0], seals->sealedAt));
  EXPECT_TRUE(opensFor(cal, ada, seals->seals[1], seals->sealedAt));
  EXPECT_FALSE(opensFor(cal, ada, seals->seals[0], seals->sealedAt)) << "Bea's seal is not Cal's";
  EXPECT_FALSE(opensFor(bea, ada, seals->seals[0], SharingPairKey::momentText(at + std::chrono::seconds(1))))
      << "a seal covers its own moment only";
}

TEST_F(SealerAccountSealsTest, NoSealsWhenTheyCannotBeMadeOrThereIsNobodyToSealFor) {
  enum class Missing { partnersFile, store, service, accountKey };
  struct Case {
    const char* shows;
    Missing missing;
  };
  const std::vector<Case> cases{
      {"no partners file", Missing::partnersFile},
      {"the record store is gone", Missing::store},
      {"the service cannot be reached", Missing::service},
      {"another account key: the share key pair does not open", Missing::accountKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    const auto row = std::to_string(&c - cases.data());
    auto& ada = account("ada" + row);
    auto& bea = account("bea" + row);
    if (c.missing != Missing::partnersFile) (void)pin(ada, bea);
    std::weak_ptr<RecordStore> store = ada.store;
    if (c.missing == Missing::store) store.reset();
    if (c.missing == Missing::service) service->changeKnobs([](DoubleKnobs& knobs) { knobs.unreachable = true; });
    const auto key = c.missing == Missing::accountKey ? AccountKey::make() : ada.accountKey;
    SealerAccountSeals sealer(store, service);
    EXPECT_EQ(sealer.accountSeals(key, ada.accountID, clock.now(), tokenOf(ada)), std::nullopt);
    service->changeKnobs([](DoubleKnobs& knobs) { knobs.unreachable = false; });
  }
}

}  // namespace
}  // namespace tallowmere::sharestest
