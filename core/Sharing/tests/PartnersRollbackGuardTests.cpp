// What of the service's answer for the partners file this computer takes, against the newest
// revision it saw, and how it keeps that revision.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/Sharing/PartnersRollbackGuard.hpp"
#include "core/Sharing/tests/SharingTestKeys.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace {

using namespace tallowmere;

SealedBytes guardSealed(std::uint8_t fill) { return SealedBytes{base::Bytes(40, fill), base::Bytes(12, 7)}; }

TEST(PartnersRollbackGuard, TakesNoOlderFileNoOtherBytesAtTheSameRevisionAndNoneOnceOneWasSeen) {
  const PartnersSeen five{5, PartnersRollbackGuard::digest(guardSealed(1))};
  struct Case {
    const char* name;
    std::optional<PartnersSeen> seen;
    PartnersRow row;
    bool admitted;
  };
  const Case cases[] = {
      {"nothing seen yet, no file", std::nullopt, PartnersRow{}, true},
      {"nothing seen yet, a file", std::nullopt, PartnersRow{guardSealed(1), 2}, true},
      {"the file seen", five, PartnersRow{guardSealed(1), 5}, true},
      {"a newer file", five, PartnersRow{guardSealed(2), 6}, true},
      {"an older file", five, PartnersRow{guardSealed(0), 4}, false},
      {"the first file of all", five, PartnersRow{guardSealed(0), 1}, false},
      {"other bytes at the revision seen", five, PartnersRow{guardSealed(2), 5}, false},
      {"no file once one was seen", five, PartnersRow{std::nullopt, 0}, false},
      {"no file at a newer revision", five, PartnersRow{std::nullopt, 9}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(PartnersRollbackGuard::admits(c.seen, c.row), c.admitted) << c.name;
}

TEST(PartnersRollbackGuard, TheDigestCoversNonceAndCiphertextApart) {
  const SealedBytes one{base::Bytes{1, 2, 3}, base::Bytes{9}};
  const SealedBytes moved{base::Bytes{2, 3}, base::Bytes{9, 1}};  // the same bytes, split elsewhere
  EXPECT_NE(PartnersRollbackGuard::digest(one), PartnersRollbackGuard::digest(moved));
  EXPECT_EQ(PartnersRollbackGuard::digest(one).size(), 64u);
}

class PartnersRollbackStore : public tallowmere::testing::StoreFixture {};

// What was seen survives a new start (it is in the store), never goes back, and is kept per account.
TEST_F(PartnersRollbackStore, KeepsTheNewestRevisionPerAccountAndNeverLowersIt) {
  const PartnersRollbackGuard guard(store_, sharingtest::accountA);
  const PartnersRollbackGuard other(store_, sharingtest::accountB);
  guard.noteOpened(PartnersRow{guardSealed(1), 3});
  guard.noteWritten(4, guardSealed(2));
  guard.noteOpened(PartnersRow{guardSealed(1), 3});  // a pass that read before the write notes late
  guard.noteOpened(PartnersRow{std::nullopt, 8});    // no file: nothing to keep
  EXPECT_EQ(store_->shares().partnersSeen(sharingtest::accountA),
            (PartnersSeen{4, PartnersRollbackGuard::digest(guardSealed(2))}));
  EXPECT_EQ(store_->shares().partnersSeen(sharingtest::accountB), std::nullopt);
  EXPECT_FALSE(guard.admits(PartnersRow{guardSealed(1), 3}));
  EXPECT_TRUE(other.admits(PartnersRow{guardSealed(1), 3}));
}

}  // namespace
