/*
 * Turns each operation of the store's log into one call of `record_`, with a level, a category, a
 * code and a list of named values. The two `token` overloads map enumerators to fixed words for
 * those values. A start time that is not known is left out of the list instead of being written as
 * an empty value. Nothing is kept between calls apart from the record function itself, which must
 * not be empty: calling an empty `std::function` throws `std::bad_function_call`.
 */
#include "core/Recordings/RecordingStoreLogLines.hpp"

#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"

namespace tallowmere {

using marlowgate::LogLevel;
using marlowgate::LogToken;
using marlowgate::LogValue;

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a failure is added.
LogToken token(marlowgate::FormatFailure failure) {
  using F = marlowgate::FormatFailure;
  switch (failure) {
    case F::notFound:
      return "not_found";
    case F::notJSON:
      return "not_json";
    case F::noEnvelope:
      return "no_envelope";
    case F::newerVersion:
      return "newer_version";
    case F::fieldMissing:
      return "field_missing";
    case F::wrongType:
      return "wrong_type";
    case F::upgradeFailed:
      return "upgrade_failed";
    case F::couldNotWrite:
      return "could_not_write";
  }
  // Reached by a value that matches no case, so that the function still returns a token.
  return "wrong_type";
}

// These words equal the texts in `base::EnumTexts<ScanTrigger>`; a change to one table needs the
// same change in the other if they are to stay equal.
LogToken token(ScanTrigger trigger) {
  switch (trigger) {
    case ScanTrigger::launch:
      return "launch";
    case ScanTrigger::watch:
      return "watch";
    case ScanTrigger::captureFinished:
      return "capture_finished";
    case ScanTrigger::transcription:
      return "transcription";
    case ScanTrigger::request:
      return "request";
  }
  return "request";
}

}  // namespace

void RecordingStoreLogLines::foldersUnreachable(std::int64_t folders) {
  record_(LogLevel::error, LogCategories::storage, logCode(ErrorCode::storageFoldersUnreachable),
          {{"folders", LogValue::count(folders)}});
}

// Every record synced from another computer of the account has an owner of its own, so a
// mismatch is what a synced library looks like: told at the normal level, not as an error.
void RecordingStoreLogLines::userIDMismatch(std::int64_t files) {
  record_(LogLevel::notice, LogCategories::storage, logCode(ErrorCode::storageUserIDMismatch),
          {{"files", LogValue::count(files)}});
}

void RecordingStoreLogLines::scanned(const Scanned& facts) {
  // The inner `token` is the overload above for `ScanTrigger`; the outer one wraps its word as a
  // log value.
  record_(LogLevel::info, LogCategories::storage, logCode(LogEvent::storageScanned),
          {{"recordings", LogValue::count(facts.recordings)},
           {"folders", LogValue::count(facts.folders)},
           {"unreachable", LogValue::count(facts.unreachable)},
           {"recovered", LogValue::count(facts.recovered)},
           {"trigger", LogValue::token(token(facts.trigger))},
           {"ms", LogValue::count(facts.milliseconds)},
           {"read", LogValue::count(facts.documentsRead)},
           {"unread", LogValue::count(facts.documentsUnread)}});
}

void RecordingStoreLogLines::unreadable(marlowgate::FormatFailure reason,
                                        const std::optional<marlowgate::LocalDateTime>& started) {
  // Built as a named list because its length varies: "kind" and "reason" are there in every line,
  // "started" follows as a third value when it is known.
  marlowgate::LogValues values{{"kind", LogValue::token("recording_details")},
                               {"reason", LogValue::token(token(reason))}};
  if (started) values.push_back({"started", LogValue::localTime(*started)});
  record_(LogLevel::error, LogCategories::storage, logCode(ErrorCode::formatUnreadable), values);
}

void RecordingStoreLogLines::recovered(double lengthSeconds) {
  record_(LogLevel::info, LogCategories::capture, logCode(LogEvent::captureRecovered),
          {{"length", LogValue::seconds(lengthSeconds)}});
}

void RecordingStoreLogLines::unstartedRemoved(const std::optional<marlowgate::LocalDateTime>& started, bool removed) {
  marlowgate::LogValues values;
  // "started" goes in before "removed", so the list is either both in that order or "removed"
  // alone.
  if (started) values.push_back({"started", LogValue::localTime(*started)});
  values.push_back({"removed", LogValue::flag(removed)});
  record_(LogLevel::info, LogCategories::capture, marlowgate::LogCode("capture.unstarted_removed"), values);
}

}  // namespace tallowmere
