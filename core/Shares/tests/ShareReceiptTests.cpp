// The receipt a claimer leaves on a share: its form, and what a sender accepts of one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Account/ShareKeyPair.hpp"
#include "core/Service/Wire.hpp"
#include "core/Shares/ShareReceipt.hpp"
#include "core/Sharing/ShareCipher.hpp"

namespace {

using namespace tallowmere;

const base::UUID receiptShare = *base::UUID::fromText("7D444840-9DC0-11D1-B245-5FFDCE74FAD2");
// Holds letters as well as digits, so its upper and lower case texts differ and the test of
// reading either case means something.
const base::UUID receiptAccount = *base::UUID::fromText("0F8FAD5B-D9CB-469F-A165-70867728950E");

// Seals any text at all, which lets a test make receipts that ShareReceipt itself would not write.
// With the defaults the share and part are right, so only the text can be the cause of a refusal.
base::Bytes receiptSealedText(const std::string& text, const ShareKey& key, const base::UUID& share = receiptShare,
                              std::string_view part = ShareReceipt::partName) {
  return *ShareCipher::seal(base::bytesOf(text), share, part, key, AESGCM::randomNonce());
}

TEST(ShareReceiptForm, TheClaimersKeyIsUnpaddedBase64urlAndTheReceiptOpensOnlyForItsShareAndPart) {
  // Enough pairs that "+", "/" and "=" would turn up in plain base64 of one of them.
  for (int i = 0; i < 16; ++i) {
    const auto pair = ShareKeyPair::make();
    const auto receipt = ShareReceipt::of(receiptAccount, pair, "Bob");
    // The key is 65 bytes: 21 groups of three give 84 characters and the two bytes left over give
    // 3 more, 87 in all without padding.
    EXPECT_EQ(receipt.publicKey.size(), 87u);
    EXPECT_EQ(receipt.publicKey.find_first_of("+/="), std::string::npos) << receipt.publicKey;
    ASSERT_EQ(receipt.key(), base::Bytes(pair.publicKey().begin(), pair.publicKey().end()));

    const auto key = ShareKey::make();
    auto sealed = receipt.sealed(receiptShare, key, AESGCM::randomNonce());
    ASSERT_TRUE(sealed);
    EXPECT_EQ(std::string(sealed->begin(), sealed->begin() + 4), "TMS1");
    EXPECT_EQ(ShareReceipt::opened(*sealed, receiptShare, key), receipt);
    // The share's id and the key each bind the sealed bytes, so changing either one alone must
    // make opening fail.
    EXPECT_FALSE(ShareReceipt::opened(*sealed, base::UUID::random(), key));
    EXPECT_FALSE(ShareReceipt::opened(*sealed, receiptShare, ShareKey::make()));
    // Sealed as another part of the same share, the same text is no receipt.
    auto plain = ShareCipher::open(*sealed, receiptShare, ShareReceipt::partName, key);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(
        ShareReceipt::opened(receiptSealedText(base::textOf(*plain), key, receiptShare, "details"), receiptShare, key));
  }
}

TEST(ShareReceiptForm, ReadsTheThreeMembersInAnyOrderAndCaseAndNothingLess) {
  const auto key = ShareKey::make();
  // The first case uses this lower case id and the second the upper case one with the members
  // reordered; both must give the same receipt.
  const std::string id = Wire::idText(receiptAccount);  // lower case
  struct Case {
    std::string text;
    bool reads;
  };
  for (const auto& c : std::vector<Case>{
           {R"({"accountID":")" + id + R"(","publicKey":"k","name":"Bob"})", true},
           {R"({"name":"Bob","publicKey":"k","accountID":")" + receiptAccount.text() + R"("})", true},
           {R"({"accountID":")" + id + R"(","publicKey":"k"})", false},
           {R"({"accountID":")" + id + R"(","name":"Bob"})", false},
           {R"({"publicKey":"k","name":"Bob"})", false},
           {R"({"accountID":")" + id + R"(","publicKey":7,"name":"Bob"})", false},
           {R"({"accountID":"not an id","publicKey":"k","name":"Bob"})", false},
           {R"(["not","an","object"])", false},
           {"not json", false},
       }) {
    auto opened = ShareReceipt::opened(receiptSealedText(c.text, key), receiptShare, key);
    EXPECT_EQ(opened.has_value(), c.reads) << c.text;
    if (opened) {
      // The text "k" is no real key and is still read: opening checks only that the member is a
      // string, and key() judges its content later.
      EXPECT_EQ(*opened, (ShareReceipt{receiptAccount, "k", "Bob"})) << c.text;
    }
  }
}

TEST(ShareReceiptForm, TakesAKeyInBase64urlPaddedOrNotAndOnlyAPointOnTheCurve) {
  // A key whose text has a letter of its own in base64url, so the standard alphabet differs.
  std::optional<ShareKeyPair> pair;
  // Without "-" or "_" in the text, the standard alphabet would spell the key the same way, and
  // the case that expects a refusal would hold a valid key.
  while (!pair || Wire::base64url(pair->publicKey()).find_first_of("-_") == std::string::npos)
    pair = ShareKeyPair::make();
  const base::Bytes point(pair->publicKey().begin(), pair->publicKey().end());
  const std::string unpadded = Wire::base64url(point);
  std::string standard = unpadded;
  for (auto& c : standard) c = c == '-' ? '+' : c == '_' ? '/' : c;
  base::Bytes offCurve = point;
  // Flips the lowest bit of the y coordinate, which ends the point. The length stays 65, so only a
  // check against the curve can refuse it.
  offCurve.back() ^= 1;
  struct Case {
    std::string text;
    bool taken;
  };
  // One "=" brings 87 characters to 88, a multiple of four, while two make 89. The 64-byte case is
  // well-formed base64url and fails on length alone.
  for (const auto& c : std::vector<Case>{
           {unpadded, true},
           {unpadded + "=", true},
           {unpadded + "==", false},  // no base64 text of 65 bytes ends so
           {standard + "=", false},
           {Wire::base64url(offCurve), false},
           {Wire::base64url(base::Bytes(point.begin(), point.end() - 1)), false},
           {"", false},
       }) {
    const ShareReceipt receipt{receiptAccount, c.text, "Bob"};
    EXPECT_EQ(receipt.key().has_value(), c.taken) << c.text;
  }
}

}  // namespace
