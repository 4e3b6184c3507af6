#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/Localization/StringsDeclaration.hpp"
#include "core/Reports/ReportDraftModel.hpp"
#include "core/Service/ReportRecords.hpp"

namespace tallowmere::app::reports {

// The words of a sent report's status: a few words for its row, its status box and each line of
// its history, and the sentence that says what the status means. Only a fixed report without a
// fix has no sentence. A fix given with any other status changes nothing.
namespace ReportStatusWords {
std::string words(const L10n::Strings& strings, ReportStatus status, const std::optional<ReportFix>& fix);
std::optional<std::string> sentence(const L10n::Strings& strings, ReportStatus status,
                                    const std::optional<ReportFix>& fix);
}  // namespace ReportStatusWords

// Texts of the report windows worked out from numbers, dates and the draft's notices.
namespace ReportTexts {
// Whole minutes, a separator and two digits of seconds ("0:07", "10:00"); the fraction dropped.
std::string clock(const L10n::Strings& strings, double seconds);
// The size of the diagnostics text in whole kilobytes of its UTF-8 bytes; under 1000 bytes is 1.
std::int64_t kilobytes(std::int64_t utf8Bytes);
// The diagnostics line's size words, the kilobytes with the locale's grouping.
std::string diagnosticsSize(const L10n::Strings& strings, const std::string& diagnosticsText);
// Bytes as megabytes with exactly one fraction digit in the locale ("12.3").
std::string megabytes(const L10n::Strings& strings, std::int64_t bytes);
// The notice under the pictures.
std::string pictureLine(const L10n::Strings& strings, const ReportDraftModel::PictureLine& line);
// Dates in the person's locale and zone, with the named parts only: the day and the short month
// ("17 Dec"); the long form of a page's heading (weekday, day, month, year, hour and minutes);
// the short form of messages and history (day, short month, hour and minutes).
std::string dayAndShortMonth(const L10n::Strings& strings, ReportMoment moment);
std::string longForm(const L10n::Strings& strings, ReportMoment moment);
std::string shortForm(const L10n::Strings& strings, ReportMoment moment);
}  // namespace ReportTexts

}  // namespace tallowmere::app::reports
