// The account's checkpoint of its newest partners file: sealed so that it opens for its own account
// alone, as the document it was, with a revision.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Account/AccountKey.hpp"
#include "core/Sharing/PartnersCheckpoint.hpp"
#include "core/Sharing/tests/SharingTestKeys.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::sharingtest;

const base::UUID account = *base::UUID::fromText("00000000-0000-4000-8000-0000000000A1");
const base::UUID otherAccount = *base::UUID::fromText("00000000-0000-4000-8000-0000000000A2");

AccountKey keyFrom(int from) { return *AccountKey::fromBytes(countingBytes(from, 32)); }

// The digest is filler of 64 characters, so these tests need no partners file to exist.
PartnersCheckpoint checkpointAt(std::int64_t revision) {
  PartnersCheckpoint checkpoint;
  checkpoint.partnersRevision = revision;
  checkpoint.partnersDigest = std::string(64, 'a');
  return checkpoint;
}

// An ASSERT can't be used in a function that returns a value, so a failed seal is recorded by
// EXPECT and empty bytes go back. Without that check, the rows expecting a refusal would pass on
// bytes that were never sealed.
base::Bytes sealedFor(const PartnersCheckpoint& checkpoint, const base::UUID& owner = account, int key = 1) {
  auto sealed = checkpoint.seal(keyFrom(key), owner);
  EXPECT_TRUE(sealed);
  return sealed ? *sealed : base::Bytes{};
}

TEST(PartnersCheckpoint, OpensAsWrittenForItsOwnAccountOnly) {
  const auto written = checkpointAt(7);
  struct Case {
    std::string name;
    std::function<base::Bytes()> bytes;
    bool opens;
  };
  const std::vector<Case> cases{
      {"as sealed", [&] { return sealedFor(written); }, true},
      {"sealed for another account", [&] { return sealedFor(written, otherAccount); }, false},
      {"sealed under another key", [&] { return sealedFor(written, account, 2); }, false},
      {"one byte changed",
       [&] {
         auto bytes = sealedFor(written);
         // Flips one bit and keeps the length, so a check of size alone would not notice.
         bytes[bytes.size() / 2] ^= 0x01;
         return bytes;
       },
       false},
      {"cut short",
       [&] {
         auto bytes = sealedFor(written);
         bytes.resize(bytes.size() - 1);
         return bytes;
       },
       false},
      {"nonce alone", [&] { return base::Bytes(12, 0); }, false},
      {"a newer version",
       [&] {
         auto newer = written;
         // Sealing such a document succeeds, as sealedFor checks, so it is open that must turn
         // down a newer version; the same goes for revision 0.
         newer.version = PartnersCheckpoint::currentVersion + 1;
         return sealedFor(newer);
       },
       false},
      {"no revision", [&] { return sealedFor(checkpointAt(0)); }, false},
  };
  for (const auto& each : cases) {
    // Key and account stay fixed here, so each row varies only what was sealed.
    const auto opened = PartnersCheckpoint::open(each.bytes(), keyFrom(1), account);
    EXPECT_EQ(opened.has_value(), each.opens) << each.name;
    if (opened) {
      EXPECT_EQ(*opened, written) << each.name;
    }
  }
}

// The id depends on the account alone, which lets two computers find the same object without
// exchanging anything. It also differs from the account's own id.
TEST(PartnersCheckpoint, EveryComputerOfAnAccountNamesTheSameObjectAndNoOtherAccountDoes) {
  EXPECT_EQ(PartnersCheckpoint::objectID(account), PartnersCheckpoint::objectID(account));
  EXPECT_NE(PartnersCheckpoint::objectID(account), PartnersCheckpoint::objectID(otherAccount));
  EXPECT_NE(PartnersCheckpoint::objectID(account), account);
}

}  // namespace
