/*
 * Checks that a deletion seal is bound to every field of its binding, to the account key and to
 * its own bytes. One fixed binding is sealed with a fixed nonce; copies of that binding or of that
 * seal, each with one change, are then verified and must be refused. The seal carries its nonce,
 * so verification takes only the seal, the binding and the key.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Account/AccountKey.hpp"
#include "core/Account/DeletionSeal.hpp"

namespace {

using namespace tallowmere;

DeletionBinding deletionBinding() {
  // The first UUID is in capitals here but in lower case in the associated data expected below, so
  // its text form is normalised before it is sealed.
  return {*base::UUID::fromText("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"),
          *base::UUID::fromText("11111111-2222-4333-8444-555555555555"), "details",
          *base::UUID::fromText("99999999-8888-4777-8666-555555555555"), "2025-03-04T10:11:12.345+01:00"};
}

TEST(DeletionBinding, AssociatedDataIsTheSixItems) {
  EXPECT_EQ(base::textOf(deletionBinding().additionalData()),
            "tallowmere/deletion/v1|aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee|11111111-2222-4333-8444-555555555555|details|"
            "99999999-8888-4777-8666-555555555555|2025-03-04T10:11:12.345+01:00");
}

TEST(DeletionSeal, SealsAreTwentyEightBytesAndVerifyOnlyForTheirBinding) {
  auto accountKey = AccountKey::make();
  AESGCM::Nonce nonce;
  nonce.fill(7);
  auto seal = DeletionSeal::seal(deletionBinding(), accountKey, nonce);
  ASSERT_TRUE(seal);
  EXPECT_EQ(seal->size(), DeletionSeal::accountSealCount);
  // The first 12 of the 28 bytes are the nonce, here all 7, and the other 16 are the tag.
  EXPECT_EQ(base::ByteView(*seal).first(12)[11], 7);
  EXPECT_TRUE(DeletionSeal::verifies(*seal, deletionBinding(), accountKey));
  EXPECT_EQ(DeletionSeal::seal(deletionBinding(), accountKey, nonce), seal);  // deterministic for a fixed nonce
  auto another = DeletionSeal::seal(deletionBinding(), accountKey, AESGCM::randomNonce());
  EXPECT_NE(another, seal);
  EXPECT_TRUE(DeletionSeal::verifies(*another, deletionBinding(), accountKey));

  auto longTexts = deletionBinding();
  longTexts.kind = std::string(5000, 'k');
  // The kind is authenticated, not stored, so 5000 characters of it add nothing to the length.
  EXPECT_EQ(DeletionSeal::seal(longTexts, accountKey, nonce)->size(), 28u);

  auto withOffset = deletionBinding();
  // This is the same instant as 10:11:12.345+01:00, yet it must fail: the time is bound as text.
  withOffset.deletedAt = "2025-03-04T09:11:12.345+00:00";
  auto withoutMilliseconds = deletionBinding();
  withoutMilliseconds.deletedAt = "2025-03-04T10:11:12+01:00";
  auto withKind = deletionBinding();
  withKind.kind = "audio";
  auto withRecord = deletionBinding();
  withRecord.recordID = base::UUID::random();
  auto withOwner = deletionBinding();
  withOwner.owner = base::UUID::random();
  auto withObject = deletionBinding();
  withObject.objectID = base::UUID::random();
  for (const auto& [name, binding] :
       {std::pair{"another offset", withOffset}, std::pair{"no milliseconds", withoutMilliseconds},
        std::pair{"another kind", withKind}, std::pair{"another record", withRecord},
        std::pair{"another owner", withOwner}, std::pair{"another object", withObject}}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(DeletionSeal::verifies(*seal, binding, accountKey));
  }

  auto flippedNonce = *seal;
  flippedNonce[0] ^= 1;
  auto flippedTag = *seal;
  flippedTag[27] ^= 1;
  auto longer = *seal;
  // The first 28 bytes are still a valid seal, so only a check of the exact length refuses this
  // one.
  longer.push_back(0);
  for (const auto& [name, bytes] :
       {std::pair{"empty", base::Bytes{}}, std::pair{"27 bytes", base::Bytes(seal->begin(), seal->end() - 1)},
        std::pair{"29 bytes", longer}, std::pair{"nonce altered", flippedNonce},
        std::pair{"tag altered", flippedTag}}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(DeletionSeal::verifies(bytes, deletionBinding(), accountKey));
  }
  EXPECT_FALSE(DeletionSeal::verifies(*seal, deletionBinding(), AccountKey::make()));
}

}  // namespace
