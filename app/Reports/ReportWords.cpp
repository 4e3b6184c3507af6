/*
 * Turns report statuses, sizes, times and picture notices into text for display, with the wording
 * taken from the `L10n::Strings` passed to each call. A status picks its words in a switch, and a
 * fixed report whose fix is known goes on through `fixWords`, which fills in the version and
 * build. Dates go through `dateFromSkeleton`; when ICU reports an error there or while formatting
 * in `megabytes`, the result is an empty string. No state is kept between calls.
 */
#include "app/Reports/ReportWords.hpp"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <cmath>
#include <memory>
#include <variant>

#include "core/Formatting/UnicodeText.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::reports {

namespace {

// The build is written as plain digits without the locale's grouping, so 1512 stays "1512". A fix
// without a version fills that place with empty text.
std::string fixWords(const L10n::Strings& strings, L10n::FormatKey key, const ReportFix& fix) {
  return strings.fill(key, {L10n::Argument::text("version", fix.version.value_or("")),
                            L10n::Argument::text("build", std::to_string(fix.build))});
}

// A date written from an ICU skeleton: the parts the skeleton names, in the locale's order.
std::string dateFromSkeleton(const L10n::Strings& strings, ReportMoment moment, const char* skeleton) {
  const icu::Locale locale(strings.locale().c_str());
  UErrorCode status = U_ZERO_ERROR;
  // No time zone is set on the format, so it works in ICU's default zone. The caller owns the new
  // object, hence the `unique_ptr`.
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createInstanceForSkeleton(icu::UnicodeString::fromUTF8(skeleton), locale, status));
  if (U_FAILURE(status) || !format) return {};
  // ICU counts a date in milliseconds since 1970, held as a floating-point number, so the moment
  // is brought to that unit first.
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
  icu::UnicodeString text;
  format->format(static_cast<UDate>(millis), text);
  return utf8(text);
}

}  // namespace

namespace ReportStatusWords {

std::string words(const L10n::Strings& strings, ReportStatus status, const std::optional<ReportFix>& fix) {
  switch (status) {
    case ReportStatus::received:
      return strings.words(L10n::myReportsStatusReceived);
    case ReportStatus::acknowledged:
      return strings.words(L10n::myReportsStatusAcknowledged);
    case ReportStatus::waiting:
      return strings.words(L10n::myReportsStatusWaiting);
    case ReportStatus::inSprint:
      return strings.words(L10n::myReportsStatusInSprint);
    case ReportStatus::fixed:
      return fix ? fixWords(strings, L10n::myReportsStatusFixedFormat, *fix)
                 : strings.words(L10n::myReportsStatusFixedNoBuild);
    case ReportStatus::notABug:
      return strings.words(L10n::myReportsStatusNotABug);
    // `closed` leaves the switch for the return below it, which also gives a value outside the
    // enum some words.
    case ReportStatus::closed:
      break;
  }
  return strings.words(L10n::myReportsStatusClosed);
}

std::optional<std::string> sentence(const L10n::Strings& strings, ReportStatus status,
                                    const std::optional<ReportFix>& fix) {
  switch (status) {
    case ReportStatus::received:
      return strings.words(L10n::myReportsSentenceReceived);
    case ReportStatus::acknowledged:
      return strings.words(L10n::myReportsSentenceAcknowledged);
    case ReportStatus::waiting:
      return strings.words(L10n::myReportsSentenceWaiting);
    case ReportStatus::inSprint:
      return strings.words(L10n::myReportsSentenceInSprint);
    case ReportStatus::fixed:
      if (!fix) return std::nullopt;
      return fixWords(strings, L10n::myReportsSentenceFixedFormat, *fix);
    case ReportStatus::notABug:
      return strings.words(L10n::myReportsSentenceNotABug);
    case ReportStatus::closed:
      break;
  }
  return strings.words(L10n::myReportsSentenceClosed);
}

}  // namespace ReportStatusWords

namespace ReportTexts {

std::string clock(const L10n::Strings& strings, double seconds) {
  // Finiteness is tested before the cast because converting NaN or infinity to an integer is
  // undefined; those and negative times count as 0. For example 67.9 becomes 67, then 1 minute and
  // 7 seconds, "1:07". There is no hours part: 3600 gives "60:00".
  const auto whole = std::isfinite(seconds) && seconds > 0 ? static_cast<std::int64_t>(seconds) : 0;
  const auto rest = whole % 60;
  return strings.number(whole / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

// Division drops the remainder, so 1999 bytes is 1 and 2000 is 2. Empty text also counts as 1,
// never 0.
std::int64_t kilobytes(std::int64_t utf8Bytes) { return utf8Bytes < 1000 ? 1 : utf8Bytes / 1000; }

std::string diagnosticsSize(const L10n::Strings& strings, const std::string& diagnosticsText) {
  return strings.fill(L10n::reportDiagnosticsLineFormat,
                      {L10n::Argument::text("size", strings.number(kilobytes(std::int64_t(diagnosticsText.size()))))});
}

// A megabyte is a million bytes here: 12,345,678 becomes 12.345678 and then 12.3. A file of 40,000
// bytes rounds to 0.0.
std::string megabytes(const L10n::Strings& strings, std::int64_t bytes) {
  UErrorCode status = U_ZERO_ERROR;
  const auto formatted = icu::number::NumberFormatter::withLocale(icu::Locale(strings.locale().c_str()))
                             .precision(icu::number::Precision::fixedFraction(1))
                             .formatDouble(double(bytes) / 1'000'000.0, status);
  if (U_FAILURE(status)) return {};
  return utf8(formatted.toString(status));
}

std::string pictureLine(const L10n::Strings& strings, const ReportDraftModel::PictureLine& line) {
  using M = ReportDraftModel;
  if (const auto* notImage = std::get_if<M::NotImage>(&line))
    return strings.fill(L10n::reportNotImageFormat, {L10n::Argument::text("name", notImage->name)});
  if (const auto* tooLarge = std::get_if<M::TooLarge>(&line))
    return strings.fill(L10n::reportTooLargeFormat,
                        {L10n::Argument::text("name", tooLarge->name),
                         L10n::Argument::text("megabytes", megabytes(strings, tooLarge->bytes))});
  if (std::holds_alternative<M::Limit>(line)) return strings.words(L10n::reportPicturesLimit);
  if (std::holds_alternative<M::NothingToTake>(line)) return strings.words(L10n::reportNothingToTake);
  if (const auto* notSaved = std::get_if<M::NotSaved>(&line))
    return strings.fill(L10n::reportNotSavedFormat, {L10n::Argument::text("name", notSaved->name)});
  // Whatever alternative was not matched above ends here, so a new kind of notice needs its own
  // test or it will read as a failed screenshot.
  return strings.words(L10n::reportScreenshotFailed);
}

std::string dayAndShortMonth(const L10n::Strings& strings, ReportMoment moment) {
  return dateFromSkeleton(strings, moment, "dMMM");
}
std::string longForm(const L10n::Strings& strings, ReportMoment moment) {
  // The `j` asks for the locale's own hour cycle, so the same skeleton gives a 12-hour or a
  // 24-hour time.
  return dateFromSkeleton(strings, moment, "EEEEdMMMMyjmm");
}
std::string shortForm(const L10n::Strings& strings, ReportMoment moment) {
  return dateFromSkeleton(strings, moment, "dMMMjmm");
}

}  // namespace ReportTexts

}  // namespace tallowmere::app::reports
