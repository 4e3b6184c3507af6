/*
 * Checks the state, detail, line, counts and buttons that SharingFactsWords derives from one
 * SharingAgreement. The table tests build agreements field by field, often by copying an earlier
 * one and changing a single field, then run them through the fixture's words() and compare with
 * the expected text. The fixture fixes the other person's name, the language, the date order and
 * the time zone, so the expected strings can be written out in full. An absent text is expected as
 * std::nullopt, which keeps it distinct from an empty one.
 */
#include "app/Sharing/ShareDates.hpp"
#include "app/Sharing/SharingFactsWords.hpp"
#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app::testing {
namespace {

using Actor = SharingAgreement::Actor;
using Act = SharingFactsWords::Act;

// The argument is the date in December, counted from 1: sharingFactsDay(3) adds 24 * 2 = 48 hours
// to December 1 and gives December 3 at noon.
SharingMoment sharingFactsDay(int day) {
  // 2026-12-01T12:00Z plus whole days.
  return SharingMoment(std::chrono::seconds(1'796'126'400) + std::chrono::hours(24 * (day - 1)));
}

// Sets only the id and the state. Other fields keep their defaults, and some cases rely on that:
// onUndated, for instance, never gets an agreedAt.
SharingAgreement agreementIn(SharingState state) {
  SharingAgreement agreement;
  agreement.id = base::UUID::random();
  agreement.state = state;
  return agreement;
}

class SharingFactsWordsTest : public WidgetTest {
 protected:
  SharingFactsWords words(const SharingAgreement& agreement) const {
    return SharingFactsWords::of(english(), dates, "Ines", agreement);
  }
  // The zone matches the UTC moments made by sharingFactsDay, so an expected date is simply the
  // day passed in.
  const ShareDates dates{QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone("UTC")};
};

TEST_F(SharingFactsWordsTest, TheStateWordAndTheDetailUnderIt) {
  struct Case {
    const char* name;
    SharingAgreement agreement;
    std::string state;
    std::optional<std::string> detail;
  };
  auto asked = agreementIn(SharingState::asked);
  asked.askedAt = sharingFactsDay(3);
  // The copy keeps askedAt, so this case shows that agreedWaiting alone removes the "Asked on"
  // detail.
  auto agreedWaiting = asked;
  agreedWaiting.agreedWaiting = true;
  auto on = agreementIn(SharingState::on);
  on.agreedAt = sharingFactsDay(4);
  auto onUndated = agreementIn(SharingState::on);
  auto pausedByMe = agreementIn(SharingState::paused);
  pausedByMe.pausedBy = Actor::me;
  pausedByMe.pausedAt = sharingFactsDay(5);
  // Only the actor changes here, since pausedAt is copied too. A pause caused by an account's
  // deletion is worded as the other person's.
  auto pausedByDeletion = pausedByMe;
  pausedByDeletion.pausedBy = Actor::accountDeletion;
  // With no actor recorded the pause is still put down to the other person, not to "you".
  auto pausedByNobody = pausedByMe;
  pausedByNobody.pausedBy = std::nullopt;
  auto stoppedByThem = agreementIn(SharingState::stopped);
  stoppedByThem.stoppedBy = Actor::them;
  stoppedByThem.stoppedAt = sharingFactsDay(6);
  // stoppedBy stays set, so a missing day drops the whole detail and not just its date.
  auto stoppedUndated = stoppedByThem;
  stoppedUndated.stoppedAt = std::nullopt;
  const Case cases[] = {
      {"asked", asked, "Waiting", "Asked on December 3, 2026"},
      {"asked, agreed here and waiting", agreedWaiting, "Waiting", std::nullopt},
      {"on", on, "On", "Since December 4, 2026"},
      {"on without the day it began", onUndated, "On", std::nullopt},
      {"paused by me", pausedByMe, "Paused", "Started by you on December 5, 2026"},
      {"paused by an account's deletion", pausedByDeletion, "Paused", "Started by Ines on December 5, 2026"},
      {"paused by nobody recorded", pausedByNobody, "Paused", "Started by Ines on December 5, 2026"},
      {"stopped by them", stoppedByThem, "Stopped", "Started by Ines on December 6, 2026"},
      {"stopped without a day", stoppedUndated, "Stopped", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto shown = words(c.agreement);
    EXPECT_EQ(shown.state, c.state) << c.name;
    EXPECT_EQ(shown.detail, c.detail) << c.name;
    EXPECT_FALSE(shown.answers()) << c.name;
  }
}

TEST_F(SharingFactsWordsTest, TheLineUnderTheCounts) {
  struct Case {
    const char* name;
    SharingAgreement agreement;
    std::optional<std::string> line;
  };
  auto pausedByMe = agreementIn(SharingState::paused);
  pausedByMe.pausedBy = Actor::me;
  auto pausedByThem = pausedByMe;
  pausedByThem.pausedBy = Actor::them;
  auto deletedByMe = agreementIn(SharingState::stopped);
  // This flag picks the wording of a stopped agreement: with it the line says who stopped and
  // deleted, without it the line goes by the counts.
  deletedByMe.sharedDeleted = true;
  deletedByMe.stoppedBy = Actor::me;
  auto deletedByThem = deletedByMe;
  deletedByThem.stoppedBy = Actor::accountDeletion;
  auto kept = agreementIn(SharingState::stopped);
  // The line adds both directions: 3 sent + 2 received gives "5 records kept".
  kept.sent = 3;
  kept.received = 2;
  auto agreedWaiting = agreementIn(SharingState::asked);
  agreedWaiting.agreedWaiting = true;
  const Case cases[] = {
      {"on says nothing more", agreementIn(SharingState::on), std::nullopt},
      {"paused by me", pausedByMe, "You paused sharing."},
      {"paused by them", pausedByThem, "They paused sharing."},
      {"stopped and deleted by me", deletedByMe, "You stopped sharing and deleted the records."},
      {"stopped and deleted by an account's deletion", deletedByThem, "They stopped sharing and deleted the records."},
      {"stopped with 3 sent and 2 received kept", kept, "Stopped; 5 records kept."},
      {"stopped with nothing either way", agreementIn(SharingState::stopped), "Nothing is shared."},
      {"asked, agreed here and waiting", agreedWaiting, "Ines agreed; sharing starts with the next meeting."},
      {"asked", agreementIn(SharingState::asked), "Waiting for an answer."},
  };
  for (const auto& c : cases) EXPECT_EQ(words(c.agreement).line, c.line) << c.name;
}

TEST_F(SharingFactsWordsTest, TheActsOffered) {
  struct Case {
    const char* name;
    SharingAgreement agreement;
    std::vector<Act> acts;
  };
  auto pausedByMe = agreementIn(SharingState::paused);
  pausedByMe.pausedBy = Actor::me;
  // The pair differs only in who paused: resume is expected for a pause of one's own, while a
  // pause by the other side leaves only stop.
  auto pausedByThem = pausedByMe;
  pausedByThem.pausedBy = Actor::them;
  auto agreedWaiting = agreementIn(SharingState::asked);
  agreedWaiting.agreedWaiting = true;
  auto askedByMe = agreementIn(SharingState::asked);
  askedByMe.askedBy = Actor::me;
  auto askedByThemUnverified = agreementIn(SharingState::asked);
  askedByThemUnverified.askedBy = Actor::them;
  const Case cases[] = {
      {"on", agreementIn(SharingState::on), {Act::pause, Act::stop}},
      {"paused by me", pausedByMe, {Act::resume, Act::stop}},
      {"paused by them", pausedByThem, {Act::stop}},
      {"stopped", agreementIn(SharingState::stopped), {Act::askAgain}},
      {"asked, agreed here and waiting", agreedWaiting, {Act::askAnotherWay}},
      {"asked by me", askedByMe, {Act::cancelAsk}},
      {"asked by them, not verified", askedByThemUnverified, {}},
  };
  for (const auto& c : cases) {
    std::vector<Act> acts;
    // buttons is a data member of the temporary that words() returns, so the range-for keeps that
    // temporary alive for the whole loop. Comparing the collected vector checks the order of the
    // buttons as well as which ones are there.
    for (const auto& button : words(c.agreement).buttons) acts.push_back(button.act);
    EXPECT_EQ(acts, c.acts) << c.name;
  }
  const auto another = words(agreedWaiting).buttons.front();
  EXPECT_EQ(another.title, "Ask Ines");
  EXPECT_EQ(another.identifier, "library.people.facts.sharing.askOtherWay");
}

// A verified ask moves its sentence to theyAsked and leaves both the buttons and the line empty.
// The one record sent is worded in the singular, and the received count is absent rather than
// zero.
TEST_F(SharingFactsWordsTest, TheirVerifiedAskIsAnsweredInPlaceOfTheStateAndCountsOnlyWhatWasSent) {
  auto theirs = agreementIn(SharingState::asked);
  theirs.askedBy = Actor::them;
  theirs.askVerified = true;
  theirs.askedAt = sharingFactsDay(2);
  theirs.sent = 1;
  const auto shown = words(theirs);
  EXPECT_EQ(shown.theyAsked, "Ines asked on December 2, 2026");
  EXPECT_TRUE(shown.buttons.empty());
  EXPECT_EQ(shown.line, std::nullopt);
  EXPECT_EQ(shown.sent, "1 record");
  EXPECT_EQ(shown.received, std::nullopt);

  auto on = agreementIn(SharingState::on);
  on.sent = 2;
  // Once sharing is on, a count of zero is still shown, unlike the received count of the ask
  // above.
  on.received = 0;
  EXPECT_EQ(words(on).received, "0 records");
}

}  // namespace
}  // namespace tallowmere::app::testing
