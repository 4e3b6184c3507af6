// The partners file: pinning, merging, and its seal under the account key.

#include <gtest/gtest.h>

#include <string>

#include "base/Base64.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Sharing/PartnersFile.hpp"
#include "core/Sharing/tests/SharingTestKeys.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::sharingtest;
using Partner = PartnersFile::Partner;

const base::UUID person1 = *base::UUID::fromText("00000000-0000-4000-8000-000000000001");
const base::UUID person2 = *base::UUID::fromText("00000000-0000-4000-8000-000000000002");
const base::UUID person3 = *base::UUID::fromText("00000000-0000-4000-8000-000000000003");

// Pinned keys are compared as text, so the tests need one fixed spelling: the URL-safe alphabet
// without padding.
std::string keyText(const ShareKeyPair& pair) {
  return base::base64::encode(pair.publicKey(), base::base64::Alphabet::urlSafe, base::base64::Padding::without);
}

// Partners built here share one pin moment and one share id and start without an agreement, so
// they differ only in what a test passes in.
Partner partnerOf(const base::UUID& account, std::string key, std::vector<base::UUID> people,
                  std::string name = "Ada") {
  return {account,
          std::move(key),
          std::move(name),
          std::move(people),
          *marlowgate::Timestamp::fromText("2026-03-01T10:30:00.250+01:00"),
          shareID,
          std::nullopt};
}

// The key must stay fixed, because the bytes sealed outside this program open under it alone.
AccountKey countingAccountKey() { return *AccountKey::fromBytes(countingBytes(200, 32)); }

TEST(PartnersFile, PinningAddsOnlyMissingPeopleAndRefusesAnotherKey) {
  PartnersFile file;
  auto first = partnerOf(accountA, keyText(keysA()), {person1, person2});
  first.agreement = PartnersFile::Agreement{};
  // Gives the agreement some content, so that a second pin, which carries none, would be caught if
  // it overwrote the first.
  first.agreement->pausedByMeAt = first.pinnedAt;
  ASSERT_TRUE(file.pin(first));
  ASSERT_TRUE(file.pin(partnerOf(accountA, keyText(keysA()), {person2, person3}, "Someone else")));
  ASSERT_EQ(file.partners.size(), 1u);
  // person2 is in both pins and appears once; person3 goes to the end. Nothing else of the second
  // pin is taken, so the name and agreement stay those of the first.
  EXPECT_EQ(file.partners[0].personIDs, (std::vector<base::UUID>{person1, person2, person3}));
  EXPECT_EQ(file.partners[0].name, "Ada");
  EXPECT_EQ(file.partners[0].agreement, first.agreement);

  // The same key in standard base64 with padding is another text, and so a mismatch.
  auto padded = base::base64::encode(keysA().publicKey());
  // A refused pin must change nothing: person3 may not slip in under a key that did not match.
  auto before = file;
  EXPECT_EQ(file.pin(partnerOf(accountA, padded, {person3})), std::unexpected(PartnersFile::PinMismatch{accountA}));
  EXPECT_EQ(file, before);
}

TEST(PartnersFile, MergingKeepsThisCopyAndListsMismatchedAccounts) {
  PartnersFile mine({partnerOf(accountA, keyText(keysA()), {person1})});
  PartnersFile other({partnerOf(accountB, keyText(keysB()), {}), partnerOf(accountA, keyText(keysC()), {person2}),
                      partnerOf(accountC, keyText(keysC()), {})});
  // The other copy's entry for accountA has a different key, so it is reported as mismatched and
  // its person2 is not added. The accounts unknown here, B and C, are appended in the other copy's
  // order.
  auto merged = mine.merged(other);
  ASSERT_EQ(merged.file.partners.size(), 3u);
  EXPECT_EQ(merged.file.partners[0], mine.partners[0]);
  EXPECT_EQ(merged.file.partners[1].accountID, accountB);
  EXPECT_EQ(merged.file.partners[2].accountID, accountC);
  EXPECT_EQ(merged.mismatched, std::vector<base::UUID>{accountA});
  EXPECT_EQ(mine.merged(PartnersFile{}), (PartnersFile::Merged{mine, {}}));
}

// Reading a key is more lenient than pinning, which compares the text. It still has two gates: the
// decoded length, which stops the 64 bytes, and the curve, which stops 65 bytes that name no point
// on it.
TEST(PartnersFile, APinnedKeyReadsInEitherAlphabetAndOnlyAsAPoint) {
  const struct {
    const char* name;
    std::string text;
    bool reads;
  } cases[] = {
      {"base64url without padding", keyText(keysA()), true},
      {"standard base64 with padding", base::base64::encode(keysA().publicKey()), true},
      {"empty", "", false},
      {"64 bytes", base::base64::encode(countingBytes(1, 64)), false},
      {"65 bytes off the curve", base::base64::encode(countingBytes(4, 65)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(partnerOf(accountA, c.text, {}).key().has_value(), c.reads);
  }
}

TEST(PartnersFile, EncodingLeavesAbsentPartsOutAndReadsBack) {
  auto without = partnerOf(accountA, keyText(keysA()), {person1});
  auto withEmpty = partnerOf(accountB, keyText(keysB()), {});
  withEmpty.agreement = PartnersFile::Agreement{};
  PartnersFile file({without, withEmpty});
  auto text = *file.encoded();
  EXPECT_EQ(text.back(), '\n');
  // First and last occurrence being equal means at most one, so the partner without an agreement
  // writes no key for it. The next check rules out that there is none at all.
  EXPECT_EQ(text.find(R"("agreement")"), text.rfind(R"("agreement")")) << text;
  EXPECT_NE(text.find(R"("agreement": {})"), std::string::npos) << text;
  EXPECT_EQ(text.find("formatVersion"), std::string::npos);
  // Absent and empty agreements must come back as different values, or this comparison fails.
  EXPECT_EQ(PartnersFile::decoded(text), file);
}

TEST(PartnersFile, SealIsBoundToItsAccountAndRevision) {
  auto key = countingAccountKey();
  PartnersFile file({partnerOf(accountB, keyText(keysB()), {person1})});
  auto sealed = file.seal(key, accountA, 5);
  ASSERT_TRUE(sealed);
  EXPECT_EQ(sealed->nonce.size(), 12u);
  EXPECT_EQ(PartnersFile::open(*sealed, key, accountA, 5), file);
  // The revision is not read from the sealed file but has to be given again: what was sealed at 5
  // does not open as 6. The account and the key are bound in the same way.
  EXPECT_FALSE(PartnersFile::open(*sealed, key, accountA, 6));
  EXPECT_FALSE(PartnersFile::open(*sealed, key, accountB, 5));
  EXPECT_FALSE(PartnersFile::open(*sealed, AccountKey::make(), accountA, 5));
  auto tagOnly = *sealed;
  // Keeps just the last 16 bytes, the GCM tag, so nothing is left to decrypt and the tag no longer
  // fits.
  tagOnly.ciphertext.erase(tagOnly.ciphertext.begin(), tagOnly.ciphertext.end() - 16);
  EXPECT_FALSE(PartnersFile::open(tagOnly, key, accountA, 5));
  // This text goes into every seal: a change to its prefix, the lower-case id or the signed
  // decimal revision would leave files sealed before it unopenable.
  EXPECT_EQ(base::textOf(PartnersFile::additionalData(accountA, -3)),
            "tallowmere/partners/v1|6b29fc40-ca47-1067-b31d-00dd010662da|-3");
}

TEST(PartnersFile, OpensAFileSealedIndependently) {
  // Sealed once outside this program from the same key, nonce, account and revision.
  SealedBytes sealed{
      unhex("23c481065e7395a3a8fc2bbd759cddb84cfc87dcc36e45a888fb0d43250fc994fdd4a6714122026c9c6511533fab"
            "e70ae5561ff3f236356c8bf8a4"),
      countingBytes(100, 12)};
  // A change made to seal and open alike would still pass the round trip above; these fixed bytes
  // catch it.
  EXPECT_EQ(PartnersFile::open(sealed, countingAccountKey(), accountA, 5), PartnersFile{});
}

TEST(PartnersFile, OnlyVersionsUpToTheCurrentOneOpen) {
  auto key = countingAccountKey();
  // Seals any text under the right key, account and revision, so a refusal below comes from the
  // content and not from the seal.
  auto sealText = [&](std::string text) {
    SealedBytes sealed;
    auto nonce = fixedNonce();
    EXPECT_TRUE(AESGCM::sealAppending(key.bytes(), nonce, PartnersFile::additionalData(accountA, 1),
                                      base::bytesOf(text), sealed.ciphertext));
    sealed.nonce.assign(nonce.begin(), nonce.end());
    return sealed;
  };
  // Version 2 is refused and version 0 still opens. A document without its partners list is
  // refused as well, rather than read as an empty file.
  EXPECT_FALSE(PartnersFile::open(sealText(R"({"version":2,"partners":[]})"), key, accountA, 1));
  EXPECT_TRUE(PartnersFile::open(sealText(R"({"version":0,"partners":[]})"), key, accountA, 1));
  EXPECT_FALSE(PartnersFile::open(sealText(R"({"version":1})"), key, accountA, 1));
  EXPECT_FALSE(PartnersFile::open(sealText("not json"), key, accountA, 1));
}

TEST(PartnersFile, DocumentsThirtyLeafFields) {
  auto paths = PartnersFile::fieldPaths();
  // The positions are part of the check: agreements take 15 to 19 and otherAgreedAt follows at 20,
  // so a field added in the middle shifts every later index and the count.
  ASSERT_EQ(paths.size(), 30u);
  EXPECT_EQ(paths[0], "version");
  EXPECT_EQ(paths[1], "partners[].accountID");
  EXPECT_EQ(paths[7], "partners[].agreement.asks[].id");
  EXPECT_EQ(paths[15], "partners[].agreement.agreements[].askID");
  EXPECT_EQ(paths[20], "partners[].agreement.otherAgreedAt");
  EXPECT_EQ(paths[29], "partners[].agreement.putAwayAsks[].madeAt");
}

}  // namespace
