/*
 * Composes the sentences about accounts, allowances, syncing and failed transcriptions from
 * catalogue entries. Amounts, days and counts are first made into text through Strings, then
 * placed in the outer sentence as named arguments. The functions keep no state, so the result
 * depends on the Strings and values passed in.
 */
#include "core/Localization/Sentences/AccountAndNotificationSentences.hpp"

#include <algorithm>

#include "core/Localization/Keys.hpp"

namespace tallowmere::L10n {
namespace {

using A = Argument;

// The length in bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead) {
  // Tested from the highest range down: 0xE2 gives 3 and 0xC3 gives 2. Continuation bytes (0x80 to
  // 0xBF) and bytes from 0xF8 up count as 1, so the result is never 0.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

// A negative cap is shown as zero.
std::string allowanceAmount(const Strings& strings, std::int64_t capSeconds) {
  return strings.hoursAndMinutes(std::max<std::int64_t>(capSeconds, 0), Strings::UnitWidth::wide);
}

std::string allowanceDay(const Strings& strings, Strings::Moment date) { return strings.dayAndMonthUTC(date); }

// Two catalogue entries joined by a line break. The day is taken in UTC, so it does not shift with
// the reader's time zone.
std::string libraryAllowanceUsedDetail(const Strings& strings, std::int64_t capSeconds, Strings::Moment until) {
  return strings.fill(libraryAllowanceUsedDetailFormat, {A::text("amount", allowanceAmount(strings, capSeconds)),
                                                         A::text("day", allowanceDay(strings, until))}) +
         "\n" + strings.words(libraryAllowanceUsedPlayable);
}

std::string transportAllowance(const Strings& strings, std::int64_t usedSeconds, std::int64_t capSeconds) {
  // Integer division drops the started minute: 3719 seconds become 61 minutes, or 3660, and 59
  // become 0. Negative use counts as zero.
  const std::int64_t wholeMinutes = std::max<std::int64_t>(usedSeconds, 0) / 60 * 60;
  return strings.fill(transportAllowanceFormat,
                      {A::text("cap", allowanceAmount(strings, capSeconds)),
                       A::text("used", strings.hoursAndMinutes(wholeMinutes, Strings::UnitWidth::abbreviated))});
}

// Puts a blank between characters, so "ab1" becomes "a b 1". It steps by whole UTF-8 sequences, as
// a blank inside one would break the text.
std::string accountKeySpoken(const Strings& strings, std::string_view key) {
  std::string spelt;
  for (std::size_t index = 0; index < key.size();) {
    // The limit matters when the key ends in the middle of a sequence: only the bytes that are
    // left are taken, and index stops at the end.
    const auto length = std::min(sequenceLength(static_cast<unsigned char>(key[index])), key.size() - index);
    if (!spelt.empty()) spelt += ' ';
    spelt.append(key.substr(index, length));
    index += length;
  }
  return strings.fill(accountKeySpokenFormat, {A::text("characters", spelt)});
}

// The count is worded by an entry of its own, which can choose the plural form; the outer sentence
// takes the finished phrase as text.
std::string syncSendingRecordings(const Strings& strings, std::int64_t count, std::string_view left) {
  return strings.fill(syncSendingRecordingsFormat,
                      {A::text("recordings", strings.fill(syncRecordingsCountFormat, {A::count("count", count)})),
                       A::text("left", left)});
}

std::string myReportsSent(const Strings& strings, std::string_view title, std::string_view date,
                          std::string_view status) {
  return strings.fill(myReportsSentFormat, {A::text("title", title), A::text("date", date), A::text("status", status)});
}

std::string notificationFailedBody(const Strings& strings, TranscriptionFailureReason reason, std::string_view name) {
  // Set before the switch, so a value that matches no case still gets the general sentence. As the
  // switch has no default, compilers that check enum switches can point out a reason added later.
  FormatKey key = notificationOtherFormat;
  switch (reason) {
    case TranscriptionFailureReason::unreachable:
      key = notificationUnreachableFormat;
      break;
    case TranscriptionFailureReason::certificateRefused:
      key = notificationCertificateRefusedFormat;
      break;
    case TranscriptionFailureReason::timedOut:
      key = notificationTimedOutFormat;
      break;
    case TranscriptionFailureReason::keyRejected:
      key = notificationKeyRejectedFormat;
      break;
    case TranscriptionFailureReason::saveFailed:
      key = notificationSaveFailedFormat;
      break;
    case TranscriptionFailureReason::serviceUnreachable:
      key = notificationServiceUnreachableFormat;
      break;
    case TranscriptionFailureReason::serviceRefused:
      key = notificationServiceRefusedFormat;
      break;
    case TranscriptionFailureReason::serviceNotOffered:
      key = notificationServiceNotOfferedFormat;
      break;
    case TranscriptionFailureReason::ownServiceUnreachable:
      key = notificationOwnServiceUnreachableFormat;
      break;
    case TranscriptionFailureReason::ownServiceRefused:
      key = notificationOwnServiceRefusedFormat;
      break;
    case TranscriptionFailureReason::other:
      key = notificationOtherFormat;
      break;
  }
  // Whatever the reason, the one argument is "name", so an entry chosen above has to be worded
  // around that placeholder alone.
  return strings.fill(key, {A::text("name", name)});
}

}  // namespace tallowmere::L10n
