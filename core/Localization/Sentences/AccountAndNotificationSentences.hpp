#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Localization/Strings.hpp"
#include "core/Transcription/TranscriptionFailureReason.hpp"

// Sentences of the transcription allowance, the spoken recovery key, sync progress, a sent problem
// report and the notification of a failed transcription.
namespace tallowmere::L10n {

// An amount of time in hours and minutes with full unit names; a negative amount is none.
std::string allowanceAmount(const Strings& strings, std::int64_t capSeconds);
// The day and month the allowance renews, as the day falls in UTC.
std::string allowanceDay(const Strings& strings, Strings::Moment date);
// Two lines: the allowance used up until its renewal day, then that recordings still play.
std::string libraryAllowanceUsedDetail(const Strings& strings, std::int64_t capSeconds, Strings::Moment until);
// The allowance and the part used, the used part cut down to whole minutes.
std::string transportAllowance(const Strings& strings, std::int64_t usedSeconds, std::int64_t capSeconds);
// The key character by character, so that a screen reader spells it.
std::string accountKeySpoken(const Strings& strings, std::string_view key);
std::string syncSendingRecordings(const Strings& strings, std::int64_t count, std::string_view left);
std::string myReportsSent(const Strings& strings, std::string_view title, std::string_view date,
                          std::string_view status);
std::string notificationFailedBody(const Strings& strings, TranscriptionFailureReason reason, std::string_view name);

}  // namespace tallowmere::L10n
