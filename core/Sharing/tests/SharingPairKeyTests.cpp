// The pair key two partners derive, and every proof and seal made with it.

#include <gtest/gtest.h>

#include <chrono>

#include "core/Sharing/SharingPairKey.hpp"
#include "core/Sharing/tests/SharingTestKeys.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::sharingtest;
using namespace std::chrono;
using Deletion = SharingPairKey::Deletion;

// The same moment as text and as a time point. The two must be changed together, since proofs are
// made from one and checked against the other.
const std::string askedAt = "2026-03-01T09:30:00.250Z";
const auto askedMoment = sys_days{2026y / March / 1} + 9h + 30min + 250ms;

// The key as account A derives it: its own key pair and id first, then the partner's public key
// and id.
SharingPairKey pairAB() { return *SharingPairKey::make(keysA(), accountA, keysB().publicKey(), accountB); }

TEST(SharingPairKey, BothPartnersDeriveTheIndependentlyComputedKey) {
  auto fromA = pairAB();
  // The same derivation with the roles swapped. It must give the same bytes, or neither partner
  // could check what the other made.
  auto fromB = *SharingPairKey::make(keysB(), accountB, keysA().publicKey(), accountA);
  EXPECT_EQ(hexOf(fromA.bytes()), "35539cf74897c81dc37b12116bcd060b830defec8e1be9e88ca884ffd1a6c128");
  EXPECT_EQ(hexOf(fromB.bytes()), hexOf(fromA.bytes()));
  // The own id sorts after the partner's here, and both are given in capitals.
  EXPECT_EQ(fromA.pair(), "0f8fad5b-d9cb-469f-a165-70867728950e|6b29fc40-ca47-1067-b31d-00dd010662da");
  EXPECT_EQ(fromB.pair(), fromA.pair());
  // Held in a variable because begin and end must come from one object; two keysB() calls would
  // give two separate temporaries.
  auto b = keysB();
  base::Bytes notAKey(b.publicKey().begin(), b.publicKey().end());
  // Byte 64 is the last of the 65-byte uncompressed point, so this changes y while x stays, and
  // the point leaves the curve.
  notAKey[64] ^= 1;
  EXPECT_FALSE(SharingPairKey::make(keysA(), accountA, notAKey, accountB));
}

// The proofs build on one another: the agreement proof takes in the ask proof's bytes, and the
// acknowledgement takes in the agreement proof. A change to the ask therefore changes the answers
// after it too.
TEST(SharingPairKey, ProofsMatchTheIndependentAnswers) {
  auto key = pairAB();
  auto ask = key.askProof(agreementID, accountA, askedMoment);
  base::Bytes askBytes(ask.begin(), ask.end());
  auto agree = key.agreeProof(agreementID, askBytes, accountB);
  const struct {
    const char* name;
    HMACSHA256::Code proof;
    const char* expected;
  } cases[] = {
      {"ask", ask, "0d76522a202a8572596b2ae08b3d420dfaa4a61ba3a9f3ada45c4120be7fb62b"},
      {"agree", agree, "16b2e42ca72b5b51c914204d49d9daba651f277bbc5dff145593c6b419bd9779"},
      {"agree to an ask without proof", key.agreeProof(agreementID, std::nullopt, accountB),
       "7bbcd4dcf4d5b817dd396460e59e88dd90c8e6a101582ffd80863b31015df21e"},
      {"ack", key.ackProof(agree, accountA), "4e05737fc4c4870f38cbeb4eaadd255c451c8c605fb012486b3213ffb6f4f3f4"},
      {"delete a record", key.deletionSeal(SharingPairKey::RecordDeletion{shareID, senderRecord, accountA}),
       "e53102b6ace11ca5bc044d7f589f3b98581d11ae1fed57d65e5d464325ace1ff"},
      {"delete all of an agreement",
       key.deletionSeal(SharingPairKey::AgreementDeletion{agreementID, accountA, askedAt}),
       "0bf8f90aeb3332f6f357c9d48106c97660cf265c71473a3bdd04c0ffcb10fbf8"},
      {"delete an account", key.deletionSeal(SharingPairKey::AccountDeletion{accountA, askedAt}),
       "a600f4fcc5deb6489f22b3b5d8d586c4b6b5fab0952f8006b6794dc166719229"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hexOf(c.proof), c.expected);
  }
  // Pins the message text itself: the ids in lower case and the fields split by a bar. A mismatch
  // here names the wrong field, which a differing code above cannot do.
  EXPECT_EQ(base::textOf(SharingPairKey::askMessage(agreementID, accountA, askedAt)),
            "ask|c0ffee00-0000-4000-8000-000000000001|6b29fc40-ca47-1067-b31d-00dd010662da|" + askedAt);
}

// The cut goes towards the past, not towards zero. The 1969 moment lies 0.5 ms before the epoch:
// dropping the fraction towards zero would give 1970-01-01T00:00:00.000Z, while the floor gives
// the .999 expected here. For the December 2026 moment, rounding would tip the text into the next
// year.
TEST(SharingPairKey, MomentsAreCutToTheMillisecondNeverRounded) {
  const struct {
    sys_time<nanoseconds> moment;
    const char* text;
  } cases[] = {
      {askedMoment + 999us, "2026-03-01T09:30:00.250Z"},
      {askedMoment + 999999ns, "2026-03-01T09:30:00.250Z"},
      {sys_days{2026y / December / 31} + 23h + 59min + 59s + 999ms + 999us, "2026-12-31T23:59:59.999Z"},
      {sys_days{1969y / December / 31} + 23h + 59min + 59s + 999ms + 500us, "1969-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The clock's own tick may be coarser than a nanosecond, so the moment is cast to it first.
    // That cast leaves the millisecond of these cases unchanged.
    EXPECT_EQ(SharingPairKey::momentText(time_point_cast<system_clock::duration>(c.moment)), c.text);
  }
  auto key = pairAB();
  // The proof is made 999 microseconds past the millisecond, yet it verifies against the cut text
  // and the cut moment. Otherwise a time that had been sent as text could not be checked again.
  auto proof = key.askProof(agreementID, accountA, askedMoment + 999us);
  EXPECT_TRUE(key.verifiesAsk(proof, agreementID, accountA, askedAt));
  EXPECT_TRUE(key.verifiesAsk(proof, agreementID, accountA, askedMoment));
  EXPECT_FALSE(key.verifiesAsk(proof, agreementID, accountA, "2026-03-01T09:30:00.251Z"));
}

TEST(SharingPairKey, VerifiersRefuseEveryOtherField) {
  auto key = pairAB();
  // A valid key of the same account with a different partner, to show that a proof is bound to the
  // pair.
  auto otherKey = *SharingPairKey::make(keysA(), accountA, keysC().publicKey(), accountC);
  auto ask = key.askProof(agreementID, accountA, askedMoment);
  base::Bytes askBytes(ask.begin(), ask.end());
  auto agree = key.agreeProof(agreementID, askBytes, accountB);
  auto noAsk = key.agreeProof(agreementID, std::nullopt, accountB);
  auto ack = key.ackProof(agree, accountA);

  EXPECT_TRUE(key.verifiesAsk(ask, agreementID, accountA, askedAt));
  EXPECT_FALSE(key.verifiesAsk(ask, agreementID, accountB, askedAt));
  // shareID serves here merely as some other well-formed id in the agreement's place.
  EXPECT_FALSE(key.verifiesAsk(ask, shareID, accountA, askedAt));
  EXPECT_FALSE(otherKey.verifiesAsk(ask, agreementID, accountA, askedAt));

  EXPECT_TRUE(key.verifiesAgreement(agree, agreementID, askBytes, accountB));
  // Leaving out the ask proof must not verify an agreement that was made over one.
  EXPECT_FALSE(key.verifiesAgreement(agree, agreementID, std::nullopt, accountB));
  EXPECT_FALSE(key.verifiesAgreement(agree, agreementID, askBytes, accountA));
  EXPECT_TRUE(key.verifiesAgreement(noAsk, agreementID, std::nullopt, accountB));
  // Even empty proof bytes name a proof, and so another message.
  EXPECT_FALSE(key.verifiesAgreement(noAsk, agreementID, base::Bytes{}, accountB));

  EXPECT_TRUE(key.verifiesAck(ack, agree, accountA));
  // The acknowledgement belongs to one agreement proof, so another proof for the same agreement id
  // is refused.
  EXPECT_FALSE(key.verifiesAck(ack, noAsk, accountA));
  EXPECT_FALSE(key.verifiesAck(ack, agree, accountB));
  EXPECT_FALSE(otherKey.verifiesAck(ack, agree, accountA));
}

TEST(SharingPairKey, DeletionSealsOnlyVerifyForTheirOwnDeletion) {
  auto key = pairAB();
  // Declared as the common Deletion type, so the same calls take each kind of deletion and the
  // kind itself has to count.
  Deletion record = SharingPairKey::RecordDeletion{shareID, senderRecord, accountA};
  Deletion all = SharingPairKey::AgreementDeletion{agreementID, accountA, askedAt};
  Deletion account = SharingPairKey::AccountDeletion{accountA, askedAt};
  auto seal = key.deletionSeal(record);
  base::Bytes sealBytes(seal.begin(), seal.end());
  EXPECT_TRUE(key.verifiesDeletion(sealBytes, record));
  EXPECT_FALSE(key.verifiesDeletion(sealBytes, all));
  // A seal cut to 31 bytes or stretched to 33 still begins with the right bytes, so the length has
  // to be compared as well.
  EXPECT_FALSE(key.verifiesDeletion(base::Bytes(sealBytes.begin(), sealBytes.end() - 1), record));
  auto longer = sealBytes;
  longer.push_back(0);
  EXPECT_FALSE(key.verifiesDeletion(longer, record));
  // Both name the same account and time, so the seals must differ through the kind of deletion and
  // the agreement id.
  EXPECT_NE(key.deletionSeal(all), key.deletionSeal(account));
  EXPECT_FALSE(key.verifiesDeletion(sealBytes, SharingPairKey::RecordDeletion{shareID, senderRecord, accountB}));
}

}  // namespace
