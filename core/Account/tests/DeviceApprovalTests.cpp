// The code exchange between a new computer and a signed-in one: the code's forms, and both sides
// run against each other through right, wrong and tampered values.
#include <gtest/gtest.h>

#include <set>

#include "core/Account/ApprovalApprover.hpp"
#include "core/Account/ApprovalRequester.hpp"
#include "core/Account/DeviceApproval.hpp"

namespace {

using namespace tallowmere;
using ApprovalError = DeviceApprovalError;

TEST(DeviceApprovalCode, IsSixDigitsFromTenUpAndReadsAsItsGroupsAndWords) {
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    auto code = DeviceApproval::makeCode();
    ASSERT_TRUE(DeviceApproval::isWellFormed(code)) << code;
    // Leading zeros count, so the smallest code made is "000010". The floor holds for made codes
    // only: a later test types "000000" and gets a wrong code, not a malformed one.
    EXPECT_GE(std::stoi(code), 10) << code;
    seen.insert(code);
  }
  // With about a million codes, 2000 draws give about two repeats on average (2000 × 1999 / 2 /
  // 999,990). The bound leaves room for nine, so chance hardly ever fails it, while a generator
  // with a small range would.
  EXPECT_GT(seen.size(), 1990u) << "codes are drawn, not repeated";

  struct Row {
    std::string text;
    bool wellFormed;
  };
  // Length and digits are both checked. The last row is six Arabic-Indic digits, which are digits
  // in Unicode but twelve bytes in UTF-8: only 0 to 9 count.
  const Row rows[] = {
      {"123456", true},  {"000010", true},   {"12345", false},  {"1234567", false},
      {"12345a", false}, {" 123456", false}, {"12 456", false}, {"\u0661\u0662\u0663\u0664\u0665\u0666", false}};
  for (const auto& row : rows) EXPECT_EQ(DeviceApproval::isWellFormed(row.text), row.wellFormed) << row.text;
  EXPECT_EQ(DeviceApproval::grouped("123456"), "123\u2009\u2009456");
  EXPECT_EQ(DeviceApproval::spoken("123456"), "1 2 3 4 5 6");
}

TEST(DeviceApprovalCode, TheSealsAdditionalDataNamesAccountAndRequestInLowerCase) {
  auto account = *base::UUID::fromText("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE");
  auto request = *base::UUID::fromText("11111111-2222-4333-8444-55555555555F");
  EXPECT_EQ(base::textOf(DeviceApproval::aad(account, request)),
            "tallowmere/device-approval/v1|aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee|11111111-2222-4333-8444-55555555555f");
}

// One request: the requester, the approver with its code, the account they share.
struct ApprovalExchange {
  base::UUID requestID = base::UUID::random();
  base::UUID accountID = base::UUID::random();
  AccountKey key = AccountKey::make();
  ApprovalRequester requester;
  // Members are initialised in the order they are declared, so requestID has to stay above
  // approver, which is built from it.
  ApprovalApprover approver{requestID, "042137"};

  // Runs one full attempt: the approver's offer, the requester's proof from the typed code, the
  // approver's verdict. The first step to fail gives the error, so "ended" can come from approve
  // or, on a later round, from offer. After a failure the caller calls retry on the requester,
  // which gives it a new srpA for the next round.
  std::expected<ApprovalGrant, ApprovalError> round(const std::string& typed) {
    auto offer = approver.offer();
    if (!offer) return std::unexpected(offer.error());
    auto m1 = requester.prove(typed, requestID, *offer);
    if (!m1) return std::unexpected(m1.error());
    return approver.approve(*m1, requester.srpA(), requester.publicKey(), key, accountID);
  }
};

TEST(DeviceApprovalExchange, TheRightCodeHandsOverTheAccountKeyAfterAtMostTwoWrongOnes) {
  struct Row {
    const char* name;
    std::vector<std::string> typed;
    std::vector<std::string> outcomes;  // "granted", "wrong", "ended" per round
    bool opened;
  };
  // The third wrong code itself is answered with "ended" instead of "wrong". The fourth round then
  // types the right code, but offer already refuses, so no proof is made.
  const Row rows[] = {
      {"right at once", {"042137"}, {"granted"}, true},
      {"wrong, then right", {"042138", "042137"}, {"wrong", "granted"}, true},
      {"wrong twice, then right", {"000000", "999999", "042137"}, {"wrong", "wrong", "granted"}, true},
      {"three wrong end it", {"111111", "222222", "333333", "042137"}, {"wrong", "wrong", "ended", "ended"}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ApprovalExchange exchange;
    std::vector<std::string> outcomes;
    std::optional<ApprovalGrant> grant;
    for (const auto& typed : row.typed) {
      auto round = exchange.round(typed);
      if (round) {
        grant = *round;
        outcomes.push_back("granted");
      } else {
        outcomes.push_back(round.error() == ApprovalError::wrongCode ? "wrong"
                           : round.error() == ApprovalError::ended   ? "ended"
                                                                     : "other");
        exchange.requester.retry();
      }
    }
    EXPECT_EQ(outcomes, row.outcomes);
    ASSERT_EQ(grant.has_value(), row.opened);
    if (grant) {
      EXPECT_EQ(grant->srpM2.size(), 32u);
      // The sealed key is 32 bytes of key followed by a 16-byte tag.
      EXPECT_EQ(grant->sealedAccountKey.size(), 48u);
      EXPECT_EQ(grant->nonce.size(), 12u);
      auto opened = exchange.requester.open(*grant, exchange.accountID, exchange.requestID);
      ASSERT_TRUE(opened);
      EXPECT_EQ(*opened, exchange.key);
    } else {
      EXPECT_TRUE(exchange.approver.isEnded());
      EXPECT_EQ(exchange.approver.offer(), std::unexpected(ApprovalError::ended));
    }
  }
}

TEST(DeviceApprovalExchange, EveryApprovalUsesUpItsOfferAndOnlyRefusedProofsCount) {
  ApprovalExchange exchange;
  EXPECT_EQ(exchange.approver.approve(base::Bytes(32), exchange.requester.srpA(), exchange.requester.publicKey(),
                                      exchange.key, exchange.accountID),
            std::unexpected(ApprovalError::malformed))
      << "no offer yet";
  auto offer = *exchange.approver.offer();
  EXPECT_EQ(offer.salt.size(), 16u);
  EXPECT_EQ(offer.srpB.size(), 384u);
  EXPECT_EQ(offer.publicKey.size(), 32u);
  // The requester can't tell that the code is wrong: prove succeeds for six digits, and only the
  // approver finds the mismatch.
  auto m1 = *exchange.requester.prove("042138", exchange.requestID, offer);
  EXPECT_EQ(exchange.approver.approve(m1, exchange.requester.srpA(), exchange.requester.publicKey(), exchange.key,
                                      exchange.accountID),
            std::unexpected(ApprovalError::wrongCode));
  EXPECT_EQ(exchange.approver.wrongCodes(), 1);
  // The same proof again is malformed, not a second wrong code, because approve used up the offer
  // the first time. A new guess therefore needs a new offer.
  EXPECT_EQ(exchange.approver.approve(m1, exchange.requester.srpA(), exchange.requester.publicKey(), exchange.key,
                                      exchange.accountID),
            std::unexpected(ApprovalError::malformed))
      << "the offer went with the wrong code";

  // A right proof with a public key that cannot be read: malformed, not a wrong code.
  const auto before = exchange.requester.publicKey();
  exchange.requester.retry();
  EXPECT_EQ(exchange.requester.publicKey(), before) << "a retry keeps the agreement key";
  offer = *exchange.approver.offer();
  m1 = *exchange.requester.prove("042137", exchange.requestID, offer);
  // 31 bytes are one short of a public key. The proof is right, so the fault lies in the key alone
  // and must not cost the user an attempt.
  EXPECT_EQ(
      exchange.approver.approve(m1, exchange.requester.srpA(), base::Bytes(31, 1), exchange.key, exchange.accountID),
      std::unexpected(ApprovalError::malformed));
  // Three approvals came back malformed: without an offer, with a used one and with a bad key.
  // None of them was counted.
  EXPECT_EQ(exchange.approver.wrongCodes(), 1);
}

TEST(DeviceApprovalExchange, AProofNeedsSixDigitsAndAnOfferAndAFailureKeepsTheEarlierProof) {
  ApprovalExchange exchange;
  const auto firstA = exchange.requester.srpA();
  auto offer = *exchange.approver.offer();
  auto m1 = exchange.requester.prove("042137", exchange.requestID, offer);
  ASSERT_TRUE(m1);
  const ApprovalOffer noSalt{{}, offer.srpB, offer.publicKey};
  const ApprovalOffer noB{offer.salt, {}, offer.publicKey};
  // SRP has the client refuse a B that is zero modulo the group prime. These 384 zero bytes have
  // the right length, so it is the value that is refused.
  const ApprovalOffer zeroB{offer.salt, base::Bytes(384, 0), offer.publicKey};
  for (const auto& [typed, given] : std::vector<std::pair<std::string, ApprovalOffer>>{
           {"042 37", offer}, {"04213", offer}, {"042137", noSalt}, {"042137", noB}, {"042137", zeroB}}) {
    EXPECT_EQ(exchange.requester.prove(typed, exchange.requestID, given), std::unexpected(ApprovalError::malformed))
        << typed;
  }
  // srpA is read after the five refusals: had one of them replaced the requester's values, m1
  // would no longer match and this approval would fail.
  auto grant = exchange.approver.approve(*m1, exchange.requester.srpA(), exchange.requester.publicKey(), exchange.key,
                                         exchange.accountID);
  ASSERT_TRUE(grant);
  EXPECT_TRUE(exchange.requester.open(*grant, exchange.accountID, exchange.requestID)) << "the first proof stands";
  exchange.requester.retry();
  EXPECT_NE(exchange.requester.srpA(), firstA);
  EXPECT_EQ(exchange.requester.srpA().size(), 384u);
}

TEST(DeviceApprovalExchange, AGrantOpensOnlyUntouchedForItsAccountAndRequest) {
  ApprovalExchange exchange;
  // Nothing proved yet: nothing opens.
  ApprovalGrant nothing{base::Bytes(32), base::Bytes(48), base::Bytes(12)};
  // All three parts have their proper lengths, so the refusal comes from the missing proof, not
  // from a size check.
  EXPECT_EQ(exchange.requester.open(nothing, exchange.accountID, exchange.requestID),
            std::unexpected(ApprovalError::keyMismatch));
  auto grant = *exchange.round("042137");

  // Takes the bytes by value, so the grant shared by all rows stays as it was.
  auto flipped = [](base::Bytes bytes, std::size_t at) {
    bytes[at] ^= 0x01;
    return bytes;
  };
  struct Row {
    const char* name;
    ApprovalGrant grant;
    base::UUID accountID;
    base::UUID requestID;
  };
  // Each row changes one thing. Byte 5 lies in the encrypted key and byte 47 is the last of the
  // tag; the last two rows pass the grant untouched with a foreign account or request.
  const Row rows[] = {
      {"a changed byte of the sealed key",
       {grant.srpM2, flipped(grant.sealedAccountKey, 5), grant.nonce},
       exchange.accountID,
       exchange.requestID},
      {"a changed tag byte",
       {grant.srpM2, flipped(grant.sealedAccountKey, 47), grant.nonce},
       exchange.accountID,
       exchange.requestID},
      {"a 47-byte sealed key",
       {grant.srpM2, base::Bytes(grant.sealedAccountKey.begin(), grant.sealedAccountKey.end() - 1), grant.nonce},
       exchange.accountID,
       exchange.requestID},
      {"a changed nonce",
       {grant.srpM2, grant.sealedAccountKey, flipped(grant.nonce, 0)},
       exchange.accountID,
       exchange.requestID},
      {"a short nonce", {grant.srpM2, grant.sealedAccountKey, base::Bytes(11)}, exchange.accountID, exchange.requestID},
      {"a wrong server proof",
       {flipped(grant.srpM2, 0), grant.sealedAccountKey, grant.nonce},
       exchange.accountID,
       exchange.requestID},
      {"another account", grant, base::UUID::random(), exchange.requestID},
      {"another request", grant, exchange.accountID, base::UUID::random()},
  };
  for (const auto& row : rows) {
    // Every cause gives the same error, so a caller can't learn from it which part was wrong.
    EXPECT_EQ(exchange.requester.open(row.grant, row.accountID, row.requestID),
              std::unexpected(ApprovalError::keyMismatch))
        << row.name;
  }
  auto opened = exchange.requester.open(grant, exchange.accountID, exchange.requestID);
  ASSERT_TRUE(opened) << "opening changes nothing: the untouched grant still opens";
  EXPECT_EQ(*opened, exchange.key);
}

}  // namespace
