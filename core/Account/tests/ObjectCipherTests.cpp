/*
 * Seals small plaintexts under a binding and an account key, then opens them again, both unchanged
 * and after a single change. The cases start from the one baseline that objectBinding gives and
 * alter one member of a copy, so a refusal can be laid to that member. Keys are made anew in each
 * case, while nonces are fixed only where the sealed bytes themselves are compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Hex.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Account/ObjectCipher.hpp"
#include "core/Account/RecordingCipher.hpp"

namespace {

using namespace tallowmere;

// The first UUID is written in capitals so that the lower-case text expected from additionalData
// shows a conversion. The fromText results are dereferenced unchecked, so the literals must stay
// valid UUIDs.
ObjectBinding objectBinding() {
  return {*base::UUID::fromText("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"),
          *base::UUID::fromText("11111111-2222-4333-8444-555555555555"),
          "details",
          *base::UUID::fromText("99999999-8888-4777-8666-555555555555"),
          "recording-details",
          3,
          "2025-03-04T10:11:12.345+01:00"};
}

// Different fills let the sealed bytes show which nonce went where: 1 belongs to the wrapped key
// and 2 to the body.
AESGCM::Nonce objectNonce(std::uint8_t fill) {
  AESGCM::Nonce nonce;
  nonce.fill(fill);
  return nonce;
}

TEST(ObjectBinding, AssociatedDataIsTheEightItemsUnescaped) {
  EXPECT_EQ(base::textOf(objectBinding().additionalData()),
            "v1|aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee|11111111-2222-4333-8444-555555555555|details|"
            "99999999-8888-4777-8666-555555555555|recording-details|3|2025-03-04T10:11:12.345+01:00");
  auto odd = objectBinding();
  odd.kind = "a|b";
  odd.formatVersion = -2;
  EXPECT_EQ(base::textOf(odd.additionalData()),
            "v1|aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee|11111111-2222-4333-8444-555555555555|a|b|"
            "99999999-8888-4777-8666-555555555555|recording-details|-2|2025-03-04T10:11:12.345+01:00");
}

TEST(ObjectCipher, SealsToTheLayoutAndOpensBack) {
  auto accountKey = AccountKey::make();
  auto objectKey = SymmetricKey::make();
  for (std::size_t count : {0u, 1u, 1000u}) {
    SCOPED_TRACE(count);
    base::Bytes plaintext(count, 0x42);
    auto sealed = ObjectCipher::seal(plaintext, objectBinding(), accountKey, objectKey, objectNonce(1), objectNonce(2));
    ASSERT_TRUE(sealed);
    // The 92 extra bytes are magic 4, key nonce 12, wrapped key 32, key tag 16, body nonce 12 and
    // body tag 16, so an empty plaintext seals to exactly 92.
    ASSERT_EQ(sealed->size(), count + 92);
    EXPECT_EQ(base::textOf(base::ByteView(*sealed).first(4)), "TMO1");
    EXPECT_EQ(base::ByteView(*sealed).subspan(4, 12)[0], 1);
    EXPECT_EQ(base::ByteView(*sealed).subspan(64, 12)[11], 2);
    EXPECT_EQ(ObjectCipher::open(*sealed, objectBinding(), accountKey), plaintext);
    // Deterministic for fixed keys and nonces.
    EXPECT_EQ(ObjectCipher::seal(plaintext, objectBinding(), accountKey, objectKey, objectNonce(1), objectNonce(2)),
              sealed);
  }
}

// Every region of the sealed form, and every member of the binding, is covered.
TEST(ObjectCipher, AnyChangeIsRefused) {
  auto accountKey = AccountKey::make();
  base::Bytes plaintext = base::bytesOf("{\"title\":\"Weekly\"}");
  auto sealed = *ObjectCipher::seal(plaintext, objectBinding(), accountKey, SymmetricKey::make(), AESGCM::randomNonce(),
                                    AESGCM::randomNonce());
  // Each offset is the first byte of its region, except the last, which is the final tag byte. The
  // plaintext is 18 bytes, so the body runs from 76 to 93 and its tag from 94 to 109.
  struct Region {
    const char* name;
    std::size_t offset;
  } regions[] = {{"magic", 0},
                 {"key nonce", 4},
                 {"wrapped key", 16},
                 {"key tag", 48},
                 {"body nonce", 64},
                 {"body", 76},
                 {"body tag", sealed.size() - 1}};
  for (const auto& region : regions) {
    SCOPED_TRACE(region.name);
    auto altered = sealed;
    altered[region.offset] ^= 0x01;
    EXPECT_EQ(ObjectCipher::open(altered, objectBinding(), accountKey), std::unexpected(KeyCopyRefused{}));
  }

  auto appended = sealed;
  appended.push_back(0);
  auto shortened = sealed;
  shortened.pop_back();
  // One byte less than a sealed empty object, so no body length could make it fit.
  base::Bytes shortest(sealed.begin(), sealed.begin() + 91);
  for (const auto& [name, bytes] : {std::pair{"a byte appended", appended}, std::pair{"a byte removed", shortened},
                                    std::pair{"91 bytes", shortest}}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ObjectCipher::open(bytes, objectBinding(), accountKey));
  }

  auto withOwner = objectBinding();
  withOwner.owner = base::UUID::random();
  auto withRecord = objectBinding();
  withRecord.recordID = base::UUID::random();
  auto withKind = objectBinding();
  withKind.kind = "transcript";
  auto withObject = objectBinding();
  withObject.objectID = base::UUID::random();
  auto withFormat = objectBinding();
  withFormat.formatKind = "saved-transcript";
  auto withVersion = objectBinding();
  withVersion.formatVersion = 4;
  auto withMilliseconds = objectBinding();
  withMilliseconds.updatedAt = "2025-03-04T10:11:12.346+01:00";
  auto withOffset = objectBinding();
  // The same instant as the baseline, 09:11 UTC, written with another offset. It must be refused
  // because the text is bound, not the moment it names.
  withOffset.updatedAt = "2025-03-04T09:11:12.345+00:00";
  for (const auto& [name, binding] :
       {std::pair{"owner", withOwner}, std::pair{"record", withRecord}, std::pair{"kind", withKind},
        std::pair{"object", withObject}, std::pair{"format kind", withFormat}, std::pair{"format version", withVersion},
        std::pair{"milliseconds", withMilliseconds}, std::pair{"offset", withOffset}}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ObjectCipher::open(sealed, binding, accountKey));
  }
  EXPECT_FALSE(ObjectCipher::open(sealed, objectBinding(), AccountKey::make()));
}

TEST(ObjectCipher, RefusesARecordingFileForItsMagic) {
  auto accountKey = AccountKey::make();
  RecordingBinding binding{objectBinding().owner, objectBinding().recordID, base::UUID::random(), "audio"};
  auto file =
      RecordingCipher::seal(base::Bytes(100, 1), binding, accountKey, 64, SymmetricKey::make(), AESGCM::randomNonce());
  ASSERT_TRUE(file);
  // 100 bytes in parts of 64 seal to 76 + 100 + 2 * 28 = 232 bytes, so the file is long enough for
  // the object layout and being too short cannot explain the refusal.
  ASSERT_GE(file->size(), 92u);
  EXPECT_FALSE(ObjectCipher::open(*file, objectBinding(), accountKey));
}

}  // namespace
