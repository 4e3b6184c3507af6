/*
 * Pins down the closed lists of error codes, log events and log categories: their size, order and
 * exact texts. The two code lists are walked from end to end, checking that each text is well
 * formed, unique and leads back to the value it came from. Literal samples are compared as well,
 * since a round trip alone would still pass if a text were changed consistently. Adding or
 * removing a value means updating the expected counts here, and for errors shown to the person
 * also the set of their texts.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"

namespace {

using tallowmere::ErrorCode;
using tallowmere::LogCategories;
using tallowmere::LogEvent;

// An area, a point and what happened, words joined by "_".
bool isDottedCode(std::string_view text) {
  // Requires exactly one dot, lower-case letters only, and letters on both sides of every
  // underscore. "capture.device_changed" passes; "capture", "capture.Started" and
  // "capture.device_" do not. Being static, the pattern is compiled only once.
  static const std::regex form("[a-z]+\\.[a-z]+(_[a-z]+)*");
  return std::regex_match(text.begin(), text.end(), form);
}

TEST(ErrorCode, ListsEvery152CodesOnceAsDottedTextsThatReadBack) {
  const auto& all = tallowmere::allErrorCodes();
  // Fatal on a mismatch, so the loop runs only over a list of the expected size.
  ASSERT_EQ(all.size(), 152u);
  std::set<std::string> texts;
  for (std::size_t i = 0; i < all.size(); ++i) {
    ErrorCode code = all[i];
    std::string text(tallowmere::toText(code));
    SCOPED_TRACE(text);
    // The position in the list must equal the enumerator's number.
    EXPECT_EQ(static_cast<std::size_t>(code), i) << "declaration order";
    EXPECT_TRUE(isDottedCode(text));
    // The second member of insert's result is false when the text is already in the set, which is
    // how a duplicate shows.
    EXPECT_TRUE(texts.insert(text).second) << "text used twice";
    EXPECT_EQ(tallowmere::errorCodeFromText(text), code);
    EXPECT_EQ(tallowmere::logCode(code).text(), text);
    EXPECT_EQ(tallowmere::literal(code).text(), text);
  }
}

TEST(ErrorCode, CaseNamesFollowTheirTexts) {
  // Samples where the text is not a plain split at capitals: openAIKeyRejected gives
  // "openai.key_rejected", and the ID in storageUserIDMismatch becomes one word, "id".
  const std::pair<ErrorCode, const char*> cases[] = {
      {ErrorCode::capturePermissionDenied, "capture.permission_denied"},
      {ErrorCode::openAIKeyRejected, "openai.key_rejected"},
      {ErrorCode::storageUserIDMismatch, "storage.user_id_mismatch"},
      {ErrorCode::storageKeptLogReset, "storage.kept_log_reset"},
      {ErrorCode::reportDiagnosticsTooLarge, "report.diagnostics_too_large"},
      {ErrorCode::notificationsShowFailed, "notifications.show_failed"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(tallowmere::toText(code), text);
}

TEST(ErrorCode, UnknownTextsFindNoCode) {
  // Near misses that must not match: an area alone, a trailing space, a capital letter, the text
  // of a log event, and "storage.kept_log", which is only the beginning of a real code.
  for (const char* text : {"", "capture", "capture.permission_denied ", "Capture.permission_denied", "capture.started",
                           "storage.kept_log"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(tallowmere::errorCodeFromText(text), std::nullopt);
  }
}

TEST(ErrorCode, ExactlyTheFailuresWithAMessageAreShownToThePerson) {
  // Kept as texts written out by hand, so that a change to what the person sees has to be made
  // here as well.
  const std::set<std::string> shown = {
      "capture.permission_denied",
      "capture.system_audio_silent",
      "capture.device_lost",
      "capture.microphone_fell_back",
      "capture.disk_full",
      "capture.write_failed",
      "storage.recordings_folder_unreachable",
      "format.newer_version",
      "openai.key_rejected",
      "openai.unreachable",
      "diagnostics.save_failed",
      "engine.unreachable",
      "engine.key_rejected",
      "engine.failed",
      "transcript.write_failed",
      "transcript.folder_unreachable",
      "attendees.screenshot_unreadable",
      "storage.clip_unavailable",
      "storage.store_newer_version",
      "storage.store_unreadable",
      "storage.store_write_failed",
      "playback.unavailable",
      "export.write_failed",
      "export.not_enough_space",
      "export.folder_not_empty",
      "capture.screen_disk_full",
      "capture.screen_permission_revoked",
      "capture.screen_failed",
      "transcript.reset_failed",
      "import.kind_refused",
      "import.too_long",
      "import.decode_failed",
      "capture.screenshot_failed",
      "images.write_failed",
      "details.screenshot_write_failed",
      "screen.remove_failed",
      "camera.remove_failed",
      "capture.camera_disk_full",
      "capture.camera_permission_revoked",
      "capture.camera_in_use",
      "capture.camera_failed",
      "engine.timed_out",
      "account.code_wrong",
      "account.email_taken",
      "account.password_wrong",
      "account.unreachable",
      "account.rate_limited",
      "account.disabled",
      "update.download_failed",
      "update.signature_invalid",
      "update.check_failed",
      "engine.allowance_used",
      "engine.service_unreachable",
      "engine.service_refused",
      "engine.service_not_offered",
      "report.send_failed",
      "report.microphone_refused",
      "report.microphone_failed",
      "report.image_not_image",
      "report.image_too_large",
      "report.nothing_to_screenshot",
      "report.screenshot_failed",
      "report.recording_unprepared",
      "report.recording_silent",
      "engine.certificate_refused",
      "openai.certificate_refused",
  };
  // A set drops repeated entries, so this also fails when a line above is listed twice.
  ASSERT_EQ(shown.size(), 66u);
  int shownCount = 0;
  for (ErrorCode code : tallowmere::allErrorCodes()) {
    std::string text(tallowmere::toText(code));
    SCOPED_TRACE(text);
    // Works in both directions: a listed code that is not shown fails, and so does a shown code
    // that is not listed.
    EXPECT_EQ(tallowmere::isShownToUser(code), shown.contains(text));
    shownCount += tallowmere::isShownToUser(code);
  }
  // Catches a listed text that belongs to no code. The loop only visits existing codes and would
  // pass over a misspelled entry, but the count would then come to 65.
  EXPECT_EQ(shownCount, 66);
  // Close neighbours of shown codes that only reach the log.
  for (ErrorCode code : {ErrorCode::formatUnreadable, ErrorCode::storageKeptLogReset, ErrorCode::reportUploadFailed,
                         ErrorCode::notificationsShowFailed, ErrorCode::updateInstallFailed})
    EXPECT_FALSE(tallowmere::isShownToUser(code)) << tallowmere::toText(code);
}

TEST(LogEvent, ListsEvery83EventsOnceAsDottedTextsThatReadBack) {
  const auto& all = tallowmere::allLogEvents();
  ASSERT_EQ(all.size(), 83u);
  std::set<std::string> texts;
  for (std::size_t i = 0; i < all.size(); ++i) {
    LogEvent event = all[i];
    std::string text(tallowmere::toText(event));
    SCOPED_TRACE(text);
    // Guards the rule that an event's number is its row index, this time through the public list.
    EXPECT_EQ(static_cast<std::size_t>(event), i);
    EXPECT_TRUE(isDottedCode(text));
    EXPECT_TRUE(texts.insert(text).second) << "text used twice";
    // The lookup returns the first match, so an event sharing an earlier event's text would read
    // back as that earlier one and fail here.
    EXPECT_EQ(tallowmere::logEventFromText(text), event);
    EXPECT_EQ(tallowmere::logCode(event).text(), text);
  }
  EXPECT_EQ(tallowmere::toText(LogEvent::captureDeviceChanged), "capture.device_changed");
  EXPECT_EQ(tallowmere::toText(LogEvent::notificationsPermissionAnswered), "notifications.permission_answered");
  // A well-formed text from the error codes is still unknown here; the two lists are looked up
  // separately.
  EXPECT_EQ(tallowmere::logEventFromText("capture.permission_denied"), std::nullopt);
}

TEST(LogCategories, FifteenAreasTwoOfThemWrittenUnderShortTexts) {
  // The order matters as well as the texts, because the loop below compares by position with
  // LogCategories::all.
  const std::pair<marlowgate::LogCategory, const char*> cases[] = {
      {LogCategories::capture, "capture"},
      {LogCategories::engine, "engine"},
      {LogCategories::naming, "naming"},
      {LogCategories::transcript, "transcript"},
      {LogCategories::interface, "interface"},
      {LogCategories::events, "events"},
      {LogCategories::storage, "storage"},
      {LogCategories::account, "account"},
      {LogCategories::cloudSync, "sync"},
      {LogCategories::sharing, "sharing"},
      {LogCategories::reports, "reports"},
      {LogCategories::configuration, "config"},
      {LogCategories::updates, "updates"},
      {LogCategories::crash, "crash"},
      {LogCategories::notifications, "notifications"},
  };
  // Stops the test before the loop when the sizes differ, since one index is used for both arrays.
  ASSERT_EQ(LogCategories::all.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].first.text(), cases[i].second);
    EXPECT_EQ(LogCategories::all[i], cases[i].first);
  }
}

}  // namespace
