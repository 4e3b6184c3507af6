/*
 * Pins the finished wording of allowance, account, sync, report and notification sentences by
 * comparing them with full expected texts. The words come from the shipped English and Polish
 * strings, so changing a shipped text means changing the expectation here as well. Expected values
 * are exact, down to typographic quotes and the single-character ellipsis.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/Localization/Sentences/AccountAndNotificationSentences.hpp"
#include "core/Localization/tests/ShippedStrings.hpp"

namespace tallowmere::L10n {
namespace {

using namespace std::chrono;

const Strings& en() { return shippedEnglish(); }

// 5400 s is one hour and 30 minutes, so both units show; 3600 s leaves no minutes and shows the
// hour alone. Zero and negative amounts still need a text and give "0 minutes".
TEST(AllowanceSentences, AmountsAreHoursAndMinutesWithZeroUnitsLeftOut) {
  struct Case {
    std::int64_t seconds;
    std::string expected;
  };
  const std::vector<Case> cases{
      {3600, "1 hour"}, {5400, "1 hour, 30 minutes"}, {600, "10 minutes"}, {-60, "0 minutes"}, {0, "0 minutes"},
  };
  for (const auto& c : cases) EXPECT_EQ(allowanceAmount(en(), c.seconds), c.expected) << c.seconds;
}

// 119 s used is 1 min 59 s and shows as 1 min, while the cap of 5430 s is 1 h 30 min 30 s and
// shows as 1 hour, 31 minutes. A negative used time shows as 0 min.
TEST(AllowanceSentences, UsedTimeIsCutDownToWholeMinutesWhileTheCapIsNot) {
  EXPECT_EQ(transportAllowance(en(), 119, 5430), "1 hour, 31 minutes a month, 1 min used");
  EXPECT_EQ(transportAllowance(en(), -5, 3600), "1 hour a month, 0 min used");
}

TEST(AllowanceSentences, TheRenewalDayIsTheDayInUTC) {
  // 23:30 UTC on the last day of January is already February east of UTC; the day shown stays.
  const auto renewal = sys_days{2026y / January / 31} + 23h + 30min;
  EXPECT_EQ(allowanceDay(en(), renewal), "January 31");
  EXPECT_EQ(libraryAllowanceUsedDetail(en(), 3600, renewal),
            "The 1 hour of this month are used up. They renew on January 31.\nYou can still play the recording.");
}

// Ä takes two bytes in UTF-8, so spacing the key out byte by byte would break it. The hyphen is
// spelt as a character of its own, and an empty key leaves just the label with its trailing space.
TEST(AccountSentences, TheKeyIsSpeltCharacterByCharacter) {
  EXPECT_EQ(accountKeySpoken(en(), "AB3-Ä"), "Recovery key: A B 3 - Ä");
  EXPECT_EQ(accountKeySpoken(en(), ""), "Recovery key: ");
}

// English needs two forms, Polish more: 3 takes "nagrania" and 5 takes "nagrań". The size arrives
// as ready text and has no say in the form.
TEST(SyncSentences, TheRecordingsLeftChooseTheirForm) {
  EXPECT_EQ(syncSendingRecordings(en(), 1, "20 MB"), "Sending 1 recording, 20 MB left…");
  EXPECT_EQ(syncSendingRecordings(en(), 3, "1 GB"), "Sending 3 recordings, 1 GB left…");
  EXPECT_EQ(syncSendingRecordings(shippedPolish(), 3, "1 GB"), "Wysyłanie: 3 nagrania, zostało 1 GB…");
  EXPECT_EQ(syncSendingRecordings(shippedPolish(), 5, "1 GB"), "Wysyłanie: 5 nagrań, zostało 1 GB…");
}

// The arguments are all texts, so swapping two would still compile; three different values make a
// swap show up here.
TEST(ReportSentences, TheSentLineTakesItsThreeTextsInOrder) {
  EXPECT_EQ(myReportsSent(en(), "Crash", "May 2", "Received"), "Crash, sent May 2, Received");
}

TEST(NotificationSentences, EachFailureReasonHasItsOwnWords) {
  struct Case {
    TranscriptionFailureReason reason;
    std::string expected;
  };
  // The service reasons and the ownService reasons differ only in whose service is named. A failed
  // save speaks of the transcript instead, and "other" gives no cause.
  const std::vector<Case> cases{
      {TranscriptionFailureReason::unreachable, "“Standup” could not be transcribed: the server did not answer."},
      {TranscriptionFailureReason::certificateRefused,
       "“Standup” could not be transcribed: the server’s certificate is not trusted."},
      {TranscriptionFailureReason::timedOut, "“Standup” could not be transcribed: the service took too long."},
      {TranscriptionFailureReason::keyRejected, "“Standup” could not be transcribed: the OpenAI key was refused."},
      {TranscriptionFailureReason::saveFailed, "The transcript of “Standup” could not be saved."},
      {TranscriptionFailureReason::serviceUnreachable,
       "“Standup” could not be transcribed: Tallowmere’s service could not be reached."},
      {TranscriptionFailureReason::serviceRefused,
       "“Standup” could not be transcribed: Tallowmere’s service refused it."},
      {TranscriptionFailureReason::serviceNotOffered,
       "“Standup” could not be transcribed: the service you are signed in to does not offer transcription."},
      {TranscriptionFailureReason::ownServiceUnreachable,
       "“Standup” could not be transcribed: your service could not be reached."},
      {TranscriptionFailureReason::ownServiceRefused, "“Standup” could not be transcribed: your service refused it."},
      {TranscriptionFailureReason::other, "“Standup” could not be transcribed."},
  };
  for (const auto& c : cases) EXPECT_EQ(notificationFailedBody(en(), c.reason, "Standup"), c.expected);
}

}  // namespace
}  // namespace tallowmere::L10n
