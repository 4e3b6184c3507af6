/*
 * Checks the way from a notification to what a click on it does: `userInfo` reduces the
 * notification to a small map, and `click` turns such a map back into an action. One table sends
 * each notification through both steps, a second feeds `click` maps that are damaged or
 * contradictory. The remaining tests cover the reason words made from error codes, the permission
 * tokens and the notifier that records what it is asked.
 */
#include <gtest/gtest.h>

#include "core/Environment/AppNotification.hpp"
#include "core/Environment/Notifier.hpp"
#include "core/Environment/tests/RecordingNotifier.hpp"

namespace {

using namespace tallowmere;
using N = AppNotification;
using C = AppNotification::Click;
using Info = std::map<std::string, N::InfoValue>;

const base::UUID record = *base::UUID::fromText("11111111-2222-4333-8444-555555555555");
const base::UUID reportID = *base::UUID::fromText("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE");

struct InfoCase {
  // Becomes the end of the test's name, so it must be unique within its table and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  N::Case notification;
  std::map<std::string, std::string> userInfo;
  C::Action click;
};

class NotificationUserInfo : public ::testing::TestWithParam<InfoCase> {};

// The map is compared as a whole, so a title, file name, count or code that slipped into it would
// fail the row. The same map then goes to `click`: `saved` with its recording comes back as
// `RevealCopy` for that recording.
TEST_P(NotificationUserInfo, CarriesOnlyKindAndIdentifierAndClicksBack) {
  const auto& c = GetParam();
  auto info = N{c.notification}.userInfo();
  EXPECT_EQ(info, c.userInfo);
  EXPECT_EQ(N::click(info), c.click);
}

// The text forms of `record` and `reportID` above; change them together, since the rows expect the
// one from the other. The report's shows that identifiers are written in capital letters.
const std::string recordText = "11111111-2222-4333-8444-555555555555";
const std::string reportText = "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE";

// Not every identifier in a map is used by the click: `stopped` and `fellBack` carry their
// recording but open the panel. A reply and a status change share the kind `report`, as both lead
// to the same report.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotificationUserInfo,
    ::testing::Values(
        InfoCase{"failed",
                 N::TranscriptionFailed{TranscriptionFailureReason::timedOut, "Standup <b>", record},
                 {{"kind", "failed"}, {"recording", recordText}},
                 C::OpenLibrary{record}},
        InfoCase{"saved",
                 N::TranscriptSaved{"Standup.md", record},
                 {{"kind", "saved"}, {"recording", recordText}},
                 C::RevealCopy{record}},
        InfoCase{"needsNames",
                 N::TranscriptNeedsNames{3, "Standup", record},
                 {{"kind", "needsNames"}, {"recording", recordText}},
                 C::OpenLibraryForNaming{record}},
        InfoCase{"stopped",
                 N::RecordingStopped{4, record},
                 {{"kind", "stopped"}, {"recording", recordText}},
                 C::OpenPanel{}},
        InfoCase{"fellBack",
                 N::MicrophoneFellBack{12.5, record},
                 {{"kind", "fellBack"}, {"recording", recordText}},
                 C::OpenPanel{}},
        InfoCase{"reply",
                 N::ReportReply{reportID},
                 {{"kind", "report"}, {"report", reportText}},
                 C::OpenMyReports{reportID}},
        InfoCase{"status",
                 N::ReportStatus{reportID, "T-1234"},
                 {{"kind", "report"}, {"report", reportText}},
                 C::OpenMyReports{reportID}},
        InfoCase{"signedOut", N::SignedOutByService{}, {{"kind", "signedOut"}}, C::OpenAccountSettings{}},
        InfoCase{"serviceCode", N::ServiceDoubleCode{"123456"}, {{"kind", "serviceCode"}}, C::OpenAccountSettings{}},
        InfoCase{"opensAtLogin", N::OpensAtLogin{}, {{"kind", "opensAtLogin"}}, C::OpenGeneralSettings{}}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike the map in `InfoCase`, this one can also hold numbers, which the rows with a wrongly
// typed value need.
struct ClickCase {
  const char* name;
  Info info;
  C::Action click;
};

class DamagedClicks : public ::testing::TestWithParam<ClickCase> {};

// A click has to lead somewhere whatever the map holds, so `click` has no failure result; the
// panel is where it ends up when the map makes no sense.
TEST_P(DamagedClicks, AnyMapYieldsAClick) { EXPECT_EQ(N::click(GetParam().info), GetParam().click); }

// The kind is decided first, and the other keys count only as far as that kind uses them.
// `signedOut` ignores a recording beside it, and a `report` with an unreadable identifier opens
// the panel instead of falling back on the recording. A kind of 7, a recording of 1.5 and the
// cut-off text `1111` are treated like missing values.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedClicks,
    ::testing::Values(
        ClickCase{"emptyMap", {}, C::OpenPanel{}},
        ClickCase{"signedOutWinsOverARecording",
                  {{"kind", std::string("signedOut")}, {"recording", recordText}},
                  C::OpenAccountSettings{}},
        ClickCase{"reportThatIsNoIdentifierWithARecording",
                  {{"kind", std::string("report")}, {"report", std::string("nope")}, {"recording", recordText}},
                  C::OpenPanel{}},
        ClickCase{"lowerCaseRecording",
                  {{"kind", std::string("failed")}, {"recording", std::string("11111111-2222-4333-8444-555555555555")}},
                  C::OpenLibrary{record}},
        ClickCase{"kindStopped", {{"kind", std::string("stopped")}, {"recording", recordText}}, C::OpenPanel{}},
        ClickCase{"kindIsANumber", {{"kind", std::int64_t{7}}, {"recording", recordText}}, C::OpenPanel{}},
        ClickCase{"noKind", {{"recording", recordText}}, C::OpenPanel{}},
        ClickCase{"recordingIsNotText", {{"kind", std::string("failed")}, {"recording", 1.5}}, C::OpenPanel{}},
        ClickCase{"kindSavedWithBadRecording",
                  {{"kind", std::string("saved")}, {"recording", std::string("1111")}},
                  C::OpenPanel{}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TranscriptionFailureReason, FromErrorCodes) {
  using R = TranscriptionFailureReason;
  // The last two rows show the catch-all: a general engine failure and a code from capturing,
  // which is no engine matter, both become `other`. The code's text in the message tells which row
  // of the loop failed.
  for (auto [code, reason] : std::vector<std::pair<ErrorCode, R>>{
           {ErrorCode::engineUnreachable, R::unreachable},
           {ErrorCode::engineCertificateRefused, R::certificateRefused},
           {ErrorCode::engineTimedOut, R::timedOut},
           {ErrorCode::engineKeyRejected, R::keyRejected},
           {ErrorCode::transcriptWriteFailed, R::saveFailed},
           {ErrorCode::engineServiceUnreachable, R::serviceUnreachable},
           {ErrorCode::engineServiceRefused, R::serviceRefused},
           {ErrorCode::engineServiceNotOffered, R::serviceNotOffered},
           {ErrorCode::engineFailed, R::other},
           {ErrorCode::capturePermissionDenied, R::other},
       })
    EXPECT_EQ(transcriptionFailureReason(code), reason) << toText(code);
}

TEST(NotificationPermission, TokensOfStatusAndStyle) {
  using S = NotificationPermission::Status;
  using A = NotificationPermission::AlertStyle;
  // Two values the program does not recognise equal the unknown permission, so a caller needs to
  // handle only one such state.
  EXPECT_EQ(NotificationPermission(S::other, A::other), NotificationPermission::unknown());
  NotificationPermission allowed(S::authorized, A::banner);
  EXPECT_EQ(allowed.permission.text(), "allowed");
  EXPECT_EQ(allowed.alerts.text(), "banner");
  // The tokens differ from the enumerators' names: `notDetermined` is told as `not_asked`,
  // `denied` as `refused` and `authorized` as `allowed`. The alert style is told on its own, even
  // when permission was refused.
  EXPECT_EQ(NotificationPermission(S::notDetermined, A::none).permission.text(), "not_asked");
  EXPECT_EQ(NotificationPermission(S::denied, A::alert).permission.text(), "refused");
  EXPECT_EQ(NotificationPermission(S::denied, A::alert).alerts.text(), "alert");
}

TEST(RecordingNotifier, KeepsWhatItIsAsked) {
  RecordingNotifier notifier;
  EXPECT_TRUE(notifier.shown().empty());
  EXPECT_EQ(notifier.permissionAsked(), 0);
  EXPECT_EQ(notifier.permission(), NotificationPermission::unknown());

  notifier.askPermissionIfNeeded();
  // Asked twice on purpose: the double counts each request and does not judge whether it was
  // needed, so the count below is 2.
  notifier.askPermissionIfNeeded();
  notifier.show(N{N::SignedOutByService{}});
  notifier.show(N{N::ReportReply{reportID}});
  NotificationPermission granted(NotificationPermission::Status::authorized, NotificationPermission::AlertStyle::alert);
  // The answer is whatever was last set here; until then the permission is unknown.
  notifier.setPermissionAnswer(granted);

  EXPECT_EQ(notifier.permissionAsked(), 2);
  EXPECT_EQ(notifier.shown(), (std::vector<N>{N{N::SignedOutByService{}}, N{N::ReportReply{reportID}}}));
  EXPECT_EQ(notifier.permission(), granted);
}

}  // namespace
