/*
 * Runs a fake keychain cloud through its devices: stores made with `device(true)` work on one
 * common set of items, those made with `device(false)` keep theirs apart. Keys are written on one
 * device and looked for on others, and the repeated bytes 1, 2 and 3 show whose write is being
 * seen.
 */
#include <gtest/gtest.h>

#include "core/Account/AccountKeyStore.hpp"

namespace {

using namespace tallowmere;

// A failed read is reported here and then returned as nullopt, the same as no key, so a comparison
// with nullopt relies on this expectation to tell them apart.
std::optional<base::Bytes> cloudStoredKey(AccountKeyStore& store, const base::UUID& account) {
  auto read = store.read(account);
  EXPECT_TRUE(read);
  return read ? *read : std::nullopt;
}

TEST(FakeKeychainCloud, SharingDevicesSeeOneAnothersKeysAndLocalOnesDoNot) {
  FakeKeychainCloud cloud;
  auto first = cloud.device(true);
  auto second = cloud.device(true);
  auto alone = cloud.device(false);
  auto account = base::UUID::random();
  auto other = base::UUID::random();

  EXPECT_EQ(cloudStoredKey(*first, account), std::nullopt);
  EXPECT_TRUE(first->remove(account));  // removing nothing succeeds
  ASSERT_TRUE(first->write(account, base::Bytes(32, 1)));
  ASSERT_TRUE(second->write(account, base::Bytes(32, 2)));
  ASSERT_TRUE(alone->write(other, base::Bytes(32, 3)));

  EXPECT_EQ(cloudStoredKey(*first, account), base::Bytes(32, 2));
  EXPECT_EQ(cloudStoredKey(*alone, account), std::nullopt);
  EXPECT_EQ(cloudStoredKey(*first, other), std::nullopt);
  EXPECT_EQ(cloudStoredKey(*alone, other), base::Bytes(32, 3));
  // One item, not two: `second` replaced the key under the same account, and `alone`'s key is not
  // counted.
  EXPECT_EQ(cloud.itemCount(), 1u);
  EXPECT_EQ(cloudStoredKey(*cloud.device(false), other), std::nullopt);  // every local device is its own

  EXPECT_EQ(first->attributes(account), (AccountKeyStore::Attributes{false, "app.tallowmere.account-key"}));
  EXPECT_EQ(alone->attributes(other), (AccountKeyStore::Attributes{false, "app.tallowmere.account-key"}));
  EXPECT_EQ(first->attributes(other), std::nullopt);

  ASSERT_TRUE(second->remove(account));
  EXPECT_EQ(cloudStoredKey(*first, account), std::nullopt);
  EXPECT_EQ(cloud.itemCount(), 0u);
}

}  // namespace
