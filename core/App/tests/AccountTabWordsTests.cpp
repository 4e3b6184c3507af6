/*
 * Checks the lines the account tab shows about sync, the clock, the recovery key and sharing, by
 * comparing whole English sentences built from the shipped strings. Times are given relative to
 * one fixed moment that is passed in as the present, so the results do not depend on when the
 * tests run. The tables concentrate on the edges: units that change, singular against plural,
 * missing values and moments on the wrong side of now.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/App/AccountTabWords.hpp"
#include "core/Localization/tests/ShippedStrings.hpp"

namespace {

using namespace tallowmere;
using namespace std::chrono_literals;
using Moment = AccountTabWords::Moment;

// 24 × 365 × 56 hours is 20,440 days after the clock's epoch. Only the distance to it matters in
// the tests.
const Moment tabNow = Moment{} + std::chrono::hours(24 * 365 * 56);

TEST(AccountTabWordsTest, EachSyncStatusReadsAsItsLine) {
  const auto& strings = L10n::shippedEnglish();
  struct Case {
    SyncStatus status;
    std::string line;
  };
  // Sizes count in thousands: 2,500,000 bytes read as 2.5 MB and 1,000 as 1 kB. A sync 2 minutes
  // and 10 seconds back reads as 2 minutes, the rest being dropped.
  const Case cases[] = {
      {{SyncStatus::Off{}}, "Sync is off."},
      {{SyncStatus::Waiting{}}, "Waiting for the network…"},
      {{SyncStatus::WaitingForService{}}, "Waiting for the service…"},
      {{SyncStatus::StorageFull{}}, "No room left on the service: changes wait on this computer."},
      {{SyncStatus::Syncing{1200, 3400}}, "Syncing 1200 of 3400…"},
      // One recording takes the singular; the size follows the locale's byte style.
      {{SyncStatus::SendingRecordings{1, 2'500'000}}, "Sending 1 recording, 2.5 MB left…"},
      {{SyncStatus::SendingRecordings{3, 1'000}}, "Sending 3 recordings, 1 kB left…"},
      {{SyncStatus::UpToDate{tabNow - 2min - 10s}}, "Up to date, last synced 2 minutes ago"},
      // A moment ahead of the clock reads as the present, not as the future.
      {{SyncStatus::UpToDate{tabNow + 5s}}, "Up to date, last synced 0 seconds ago"},
  };
  for (const auto& each : cases) EXPECT_EQ(AccountTabWords::syncState(each.status, tabNow, strings), each.line);
}

// On a service of the person's own, what does not answer is that service, whatever the network
// does, with when sync last reached it; the maker's words stay for the build's own service.
TEST(AccountTabWordsTest, AServiceThatDoesNotAnswerIsNamedAsTheOneInUse) {
  const auto& strings = L10n::shippedEnglish();
  struct Case {
    SyncStatus::Waiting waiting;
    bool ownService;
    std::string line;
  };
  // An empty waiting status has no last sync to name. With the build's own service a known last
  // sync is left out as well, so the first two rows read alike.
  const Case cases[] = {
      {{}, false, "Waiting for the network…"},
      {{tabNow - 23s}, false, "Waiting for the network…"},
      {{}, true, "Your service cannot be reached."},
      {{tabNow - 23s}, true, "Your service cannot be reached. Last synced 23 seconds ago."},
  };
  for (const auto& each : cases)
    EXPECT_EQ(AccountTabWords::syncState(SyncStatus{each.waiting}, tabNow, strings, ServiceWords{each.ownService}),
              each.line);
}

TEST(AccountTabWordsTest, RelativeTimesTakeTheLargestWholeUnit) {
  struct Case {
    std::chrono::seconds back;
    std::string phrase;
  };
  // The rest is cut off, not rounded: 2 hours 59 minutes stays 2 hours, and 400 days is 1 year.
  // The unit changes exactly at its boundary, as 59 and 60 seconds show.
  const Case cases[] = {{1s, "1 second ago"},        {59s, "59 seconds ago"}, {60s, "1 minute ago"},
                        {2h + 59min, "2 hours ago"}, {24h * 3, "3 days ago"}, {24h * 400, "1 year ago"}};
  for (const auto& each : cases)
    EXPECT_EQ(AccountTabWords::relativeTime(tabNow - each.back, tabNow, "en_US"), each.phrase);
}

TEST(AccountTabWordsTest, TheLooksLineSaysWhenThisComputerLookedAndLooksNext) {
  const auto& strings = L10n::shippedEnglish();
  struct Case {
    SyncLooks looks;
    std::string line;
  };
  // The first moment is the last look, the second the next one. Neither gives no line at all, and
  // a last look without a next one means a look is under way. The wait of 4 minutes 20 seconds is
  // cut to 4 minutes, while 300 milliseconds are raised to 1 second.
  const Case cases[] = {
      {{}, ""},
      {{tabNow - 1s, std::nullopt}, "Looking for changes now…"},
      {{tabNow - 40s, tabNow + 4min + 20s}, "Looked for changes 40 seconds ago; looks again in 4 minutes."},
      // Part of a second ahead still reads as ahead; a look that is due reads as due now.
      {{tabNow - 5min, tabNow + 300ms}, "Looked for changes 5 minutes ago; looks again in 1 second."},
      {{tabNow - 5min, tabNow - 2s}, "Looked for changes 5 minutes ago; looks again in 0 seconds."},
  };
  for (const auto& each : cases) EXPECT_EQ(AccountTabWords::syncLooks(each.looks, tabNow, strings), each.line);
}

TEST(AccountTabWordsTest, TheClockLineSaysHowFarThisComputersClockIsOffAndWhichWay) {
  const auto& strings = L10n::shippedEnglish();
  // Shared by every row with a sentence, so that the table shows only the amount and the
  // direction.
  const std::string rest =
      " the service’s. When a record is changed here and on another computer at once, the later clock wins: set this "
      "computer’s date and time right.";
  struct Case {
    std::optional<std::int64_t> minutes;
    std::string line;
  };
  // A positive count means that this computer is ahead, a negative one behind; unknown and zero
  // both give no line. 119 still reads in minutes. -151 minutes are about 2.52 hours and round to
  // 3, and a year is 525,600 minutes, or 8,760 hours.
  const Case cases[] = {
      {std::nullopt, ""},
      {0, ""},
      {1, "This computer’s clock is 1 minute ahead of" + rest},
      {-10, "This computer’s clock is 10 minutes behind" + rest},
      {119, "This computer’s clock is 119 minutes ahead of" + rest},
      // From two hours on, whole hours, the nearest.
      {120, "This computer’s clock is 2 hours ahead of" + rest},
      {-151, "This computer’s clock is 3 hours behind" + rest},
      {60 * 24 * 365, "This computer’s clock is 8,760 hours ahead of" + rest},
  };
  for (const auto& each : cases) EXPECT_EQ(AccountTabWords::clockOff(each.minutes, strings), each.line);
}

TEST(AccountTabWordsTest, TheRecoveryKeyLineNamesItsDateAndWhetherACopyIsKept) {
  const auto& strings = L10n::shippedEnglish();
  const auto made = Moment{} + std::chrono::hours(24 * 20'000);  // October 2024, any zone
  // Lies 400 days before the other moment, so the two dates differ and the expected text shows
  // which of them was used: the date made wins, and this one stands in when that is missing.
  const auto given = made - std::chrono::hours(24 * 400);
  // Formatted through the same strings and the local zone, so the comparison holds whatever zone
  // the machine is set to.
  const auto madeDate = strings.longDate(made, L10n::Strings::Zone::local);
  EXPECT_EQ(AccountTabWords::recoveryKey(made, given, true, strings), "Made on " + madeDate);
  // Not knowing whether a copy was kept adds nothing to the line; the remark appears where the
  // answer is a plain false.
  EXPECT_EQ(AccountTabWords::recoveryKey(made, given, std::nullopt, strings), "Made on " + madeDate);
  EXPECT_EQ(AccountTabWords::recoveryKey(made, std::nullopt, false, strings),
            "Made on " + madeDate + "; no copy was kept.");
  EXPECT_EQ(AccountTabWords::recoveryKey(std::nullopt, given, true, strings),
            "Made on " + strings.longDate(given, L10n::Strings::Zone::local));
  EXPECT_EQ(AccountTabWords::recoveryKey(std::nullopt, std::nullopt, true, strings), "");
}

TEST(AccountTabWordsTest, SharingCountsTakeTheirPlural) {
  const auto& strings = L10n::shippedEnglish();
  EXPECT_EQ(AccountTabWords::sharingWith(1, strings), "Sharing every meeting with 1 person");
  EXPECT_EQ(AccountTabWords::sharingWith(3, strings), "Sharing every meeting with 3 people");
}

}  // namespace
