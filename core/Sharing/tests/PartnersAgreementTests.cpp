// The rules computed on this side's record of an every-meeting agreement.

#include <gtest/gtest.h>

#include "core/Sharing/PartnersAgreement.hpp"

namespace {

using namespace tallowmere;
using Agreement = PartnersAgreement;
using Ask = PartnersAgreement::Ask;
using Made = PartnersAgreement::Made;
using marlowgate::Timestamp;

// Moments by milliseconds, with an offset that must never take part in a comparison.
Timestamp at(std::int64_t ms, std::int32_t offset = 0) { return Timestamp{ms, offset}; }
// Only the last byte is set, from the number cut to eight bits, so ids stay distinct for 0 to 255
// alone: 257 would give the id of 1.
base::UUID idOf(int n) {
  base::UUID id;
  id.bytes[15] = static_cast<std::uint8_t>(n);
  return id;
}
// An absent proof and an empty one are different values here, and hasAgreed is tested to tell them
// apart.
Ask recordAsk(int id, std::optional<std::string> proof, std::int64_t ms) {
  return {idOf(id), Ask::Kind::record, std::move(proof), at(ms)};
}
Ask linkAsk(int id, std::int64_t ms) { return {idOf(id), Ask::Kind::link, std::nullopt, at(ms)}; }
// The kind is record even where the entry answers a link ask below, so a match can't depend on the
// kind kept in the agreement, only on that of the ask being looked up.
Made madeFor(int askID, std::optional<std::string> askProof, std::string agreeProof, std::int64_t ms) {
  return {idOf(askID), Ask::Kind::record, std::move(askProof), std::move(agreeProof), at(ms)};
}

// The two words must belong to one exchange: this side's ask pairs with the other's agreement, and
// this side's agreement with the other's acknowledgement. The crossed pairs hold words without
// completing anything.
TEST(PartnersAgreement, BothWordsAndHeldWords) {
  Agreement asksAndAgreed;
  asksAndAgreed.asks = {recordAsk(1, "p", 10)};
  asksAndAgreed.otherAgreedAt = at(20);
  Agreement asksAndAcked;
  asksAndAcked.asks = {recordAsk(1, "p", 10)};
  asksAndAcked.otherAckedAt = at(20);
  Agreement agreedAndAcked;
  agreedAndAcked.agreements = {madeFor(1, "p", "g", 10)};
  agreedAndAcked.otherAckedAt = at(20);
  Agreement agreedAndAgreed;
  agreedAndAgreed.agreements = {madeFor(1, "p", "g", 10)};
  agreedAndAgreed.otherAgreedAt = at(20);
  // Stop moments are no words, so a record made by stopped() holds none, however many stops it
  // carries.
  Agreement stopOnly = Agreement::stopped(at(5), at(6));
  Agreement idOnly;
  idOnly.otherAgreedAskID = idOf(1);
  idOnly.putAwayAsks = {linkAsk(1, 1)};
  // A pause alone makes holdsWords true although it plays no part in hasBothWords.
  Agreement pausedOnly;
  pausedOnly.pausedByMeAt = at(1);
  const struct {
    const char* name;
    Agreement record;
    bool bothWords;
    bool holdsWords;
  } cases[] = {
      {"asked and the other agreed", asksAndAgreed, true, true},
      {"asked and only acknowledged", asksAndAcked, false, true},
      {"agreed and acknowledged", agreedAndAcked, true, true},
      {"agreed and only the other's agreement", agreedAndAgreed, false, true},
      {"empty", Agreement{}, false, false},
      {"only a stop", stopOnly, false, false},
      {"only an agreed ask id and put-away asks", idOnly, false, false},
      {"only a pause", pausedOnly, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.record.hasBothWords(), c.bothWords);
    EXPECT_EQ(c.record.holdsWords(), c.holdsWords);
  }
}

TEST(PartnersAgreement, StopRules) {
  Agreement words;
  words.asks = {recordAsk(1, "p", 100)};
  // Both stops lie at 50 ms and only the offsets differ. A repeated stop at 50 is refused and one
  // at 51 taken, so the comparison is strict and runs on milliseconds.
  words.serviceStoppedAt = at(50, 3600);
  words.stoppedAt = at(50);
  EXPECT_FALSE(words.takesStop(at(50)));
  EXPECT_TRUE(words.takesStop(at(51)));
  // With no words there is nothing to stop, so even 1000, far later than 5 and 6, is refused.
  EXPECT_FALSE(Agreement::stopped(at(5), at(6)).takesStop(at(1000)));
  EXPECT_FALSE(words.isAfterStop(at(50, -7200)));
  EXPECT_TRUE(words.isAfterStop(at(51)));
  // Without a stop every moment counts as after it, a negative one included.
  EXPECT_TRUE(Agreement{}.isAfterStop(at(-1)));

  EXPECT_EQ(Agreement{}.stopMoment(at(7, 60)), at(7, 60));
  // The ask at 100 is later than the given 7, so the stop moves up to 100. Since isAfterStop is
  // strict, a stop at 100 also covers that ask; one left at 7 would let it live on.
  EXPECT_EQ(words.stopMoment(at(7)), at(100));
  // On a tie the given moment, with its own offset, wins.
  EXPECT_EQ(words.stopMoment(at(100, 120)), at(100, 120));
  // The candidates are the ask at 100, the agreement at 300, the acknowledgement at 200 and the
  // given 7, which makes 300. The pause at 900 is later than all of them and must not count.
  Agreement later = words;
  later.agreements = {madeFor(2, std::nullopt, "g", 300)};
  later.otherAckedAt = at(200);
  later.pausedByMeAt = at(900);
  EXPECT_EQ(later.stopMoment(at(7)), at(300));

  // The first argument becomes stoppedAt and the second serviceStoppedAt; the lists stay absent.
  auto stopped = Agreement::stopped(at(10), std::nullopt);
  EXPECT_EQ(stopped.stoppedAt, at(10));
  EXPECT_FALSE(stopped.serviceStoppedAt);
  EXPECT_FALSE(stopped.asks);
}

TEST(PartnersAgreement, AnsweredUnansweredLatestAndPutAwayAsks) {
  Agreement record;
  record.stoppedAt = at(100);
  record.otherAsks = {linkAsk(1, 200), recordAsk(2, "p2", 300), recordAsk(3, "p3", 100), recordAsk(4, "p4", 300),
                      recordAsk(5, std::nullopt, 250)};
  // A link ask is answered by its id whatever the proofs; a record ask only with its proof.
  record.agreements = {madeFor(1, "other", "g1", 210), madeFor(2, "not p2", "g2", 310),
                       madeFor(5, std::nullopt, "g5", 260)};
  record.putAwayAsks = {recordAsk(4, "p4", 300), linkAsk(6, 1)};

  EXPECT_TRUE(record.hasAgreed(linkAsk(1, 200)));
  EXPECT_FALSE(record.hasAgreed(recordAsk(2, "p2", 300)));
  EXPECT_TRUE(record.hasAgreed(recordAsk(5, std::nullopt, 250)));
  // An empty proof does not match the absent one in the agreement, so the two must not be folded
  // into one value.
  EXPECT_FALSE(record.hasAgreed(recordAsk(5, "", 250)));
  // The ask made exactly at the stop is neither unanswered nor latest.
  auto unanswered = record.unansweredOtherAsks();
  // Asks 1 and 5 are answered and ask 3 was made at the stop, which leaves 2 and 4. Ask 4 stays in
  // the result although it is put away: a caller that wants it hidden has to check hasPutAway as
  // well.
  ASSERT_EQ(unanswered.size(), 2u);
  EXPECT_EQ(unanswered[0].id, idOf(2));
  EXPECT_EQ(unanswered[1].id, idOf(4));
  // Two asks at the same latest moment: the earlier in the list.
  EXPECT_EQ(record.latestOtherAsk()->id, idOf(2));

  // The moment takes no part in the match: 1 is found against the stored 300. A record ask needs
  // id and proof, a link ask its id alone.
  EXPECT_TRUE(record.hasPutAway(recordAsk(4, "p4", 1)));
  EXPECT_FALSE(record.hasPutAway(recordAsk(4, "other", 1)));
  EXPECT_TRUE(record.hasPutAway(Ask{idOf(6), Ask::Kind::link, "any", at(9)}));

  Agreement beforeStop;
  beforeStop.stoppedAt = at(100);
  beforeStop.otherAsks = {recordAsk(1, "p", 100)};
  EXPECT_FALSE(beforeStop.latestOtherAsk());
  EXPECT_TRUE(beforeStop.unansweredOtherAsks().empty());
}

TEST(PartnersAgreement, MergingTwoCopies) {
  Agreement mine;
  mine.stoppedAt = at(100);
  mine.asks = {recordAsk(1, "p1", 150)};
  mine.agreements = {madeFor(7, "q", "g7", 160)};
  Agreement theirs;
  // Against the stop at 100, the first ask is already held, the second shares its id but has
  // another proof and so counts as a new ask, the third falls on the stop and is dropped, and the
  // fourth at 101 passes. One held plus two added makes three.
  theirs.asks = {recordAsk(1, "p1", 150), recordAsk(1, "other proof", 151), recordAsk(2, "p2", 100),
                 recordAsk(3, "p3", 101)};
  // The first repeats the proofs of the agreement already held, so it is a duplicate despite its
  // other id and moment; the second, at 99, is before the stop; only the third is added.
  theirs.agreements = {madeFor(8, "q", "g7", 900), madeFor(9, "r", "g9", 99), madeFor(10, "s", "g10", 101)};
  theirs.otherAgreedAt = at(200);
  theirs.otherAckedAt = at(50);
  theirs.pausedByMeAt = at(10);
  theirs.stoppedAt = at(1);
  theirs.serviceStoppedAt = at(2);

  auto merged = mine.merging(theirs);
  ASSERT_TRUE(merged.asks);
  ASSERT_EQ(merged.asks->size(), 3u);
  EXPECT_EQ((*merged.asks)[1].proof, "other proof");
  EXPECT_EQ((*merged.asks)[2].id, idOf(3));
  ASSERT_EQ(merged.agreements->size(), 2u);
  // For a duplicate this copy's entry stays, with id 7 and moment 160, not the other's 8 and 900.
  EXPECT_EQ((*merged.agreements)[0], madeFor(7, "q", "g7", 160));
  EXPECT_EQ((*merged.agreements)[1].agreeProof, "g10");
  // Taken only after this copy's stop; a pause is taken whatever its moment.
  EXPECT_EQ(merged.otherAgreedAt, at(200));
  EXPECT_FALSE(merged.otherAgreedAskID);
  EXPECT_FALSE(merged.otherAckedAt);
  EXPECT_EQ(merged.pausedByMeAt, at(10));
  EXPECT_EQ(merged.stoppedAt, at(100));
  EXPECT_FALSE(merged.serviceStoppedAt);
  // A list absent from both copies stays absent instead of becoming an empty one.
  EXPECT_FALSE(merged.otherAsks);
  EXPECT_FALSE(merged.putAwayAsks);

  // A copy without a stop does not take the other's, and keeps its own single moments.
  Agreement plain;
  plain.otherAgreedAt = at(5);
  plain.otherAgreedAskID = idOf(1);
  auto kept = plain.merging(theirs);
  EXPECT_FALSE(kept.stoppedAt);
  // The other copy's later 200 does not replace the 5 held here, so the moment and the ask id
  // beside it stay a pair.
  EXPECT_EQ(kept.otherAgreedAt, at(5));
  EXPECT_EQ(kept.otherAgreedAskID, idOf(1));
  EXPECT_EQ(Agreement{}.merging(Agreement{}), Agreement{});
}

}  // namespace
