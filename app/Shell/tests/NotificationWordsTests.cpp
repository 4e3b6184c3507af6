#include <gtest/gtest.h>

#include "app/Shell/NotificationWords.hpp"
#include "core/Localization/tests/ShippedStrings.hpp"

namespace {

using namespace tallowmere;
using app::NotificationText;
using N = AppNotification;

const base::UUID record = *base::UUID::fromText("11111111-2222-4333-8444-555555555555");

TEST(NotificationWords, EachNotificationHasItsTitleAndBodyWithNamesTakenAsTheyAre) {
  struct Case {
    AppNotification notification;
    NotificationText text;
  };
  const Case cases[] = {
      {{N::TranscriptionFailed{TranscriptionFailureReason::timedOut, "Q3 {plan} ’n’ <budget>", record}},
       {"Transcription failed", "“Q3 {plan} ’n’ <budget>” could not be transcribed: the service took too long."}},
      {{N::TranscriptSaved{"Weekly sync.md", record}}, {"Recording saved", "Weekly sync.md"}},
      {{N::TranscriptNeedsNames{2, "Weekly", record}}, {"Voices to name", "“Weekly” has 2 voices to name."}},
      {{N::TranscriptNeedsNames{1, "Weekly", record}}, {"Voices to name", "“Weekly” has 1 voice to name."}},
      {{N::RecordingStopped{3, record}},
       {"Recording stopped", "The recording reached its maximum length of 3 hours and was finished."}},
      {{N::MicrophoneFellBack{3725.9, record}},
       {"Microphone lost", "At 01:02:05 the recording went on with the built-in microphone."}},
      {{N::ReportReply{record}}, {"A reply to your problem report", ""}},
      {{N::ReportStatus{record, "TM-{42}"}}, {"Report TM-{42} has a new status", ""}},
      {{N::SignedOutByService{}}, {"Signed out", "Your session ended. Sign in again in Settings to keep syncing."}},
      {{N::ServiceDoubleCode{"042917"}}, {"Your code is 042917", "Sent by the service double of this debug build."}},
      {{N::OpensAtLogin{}},
       {"Tallowmere opens when you log in",
        "So it is ready for your next meeting. You can turn this off in Settings, General."}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app::notificationWords(L10n::shippedEnglish(), c.notification), c.text) << c.text.title;
}

}  // namespace
