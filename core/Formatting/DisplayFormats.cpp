/*
 * Turns moments, lengths of time, sizes, rates and folder paths into display text, mostly through
 * ICU. The public functions reduce their input to a plain value (whole seconds, a scaled size, a
 * clamped fraction) and hand it to a FormatterCache, which finds or builds the locale's formatter
 * and runs a callback on it under its lock. The callbacks give an empty string when there is no
 * formatter, so empty text is the usual sign of failure. The caches are function-local statics,
 * set up on first use and shared between threads. Finding the home folder and shortening paths
 * need no ICU.
 */
#include "core/Formatting/DisplayFormats.hpp"

#include <pwd.h>
#include <unicode/dtptngen.h>
#include <unicode/fmtable.h>
#include <unicode/formattedvalue.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/numberformatter.h>
#include <unicode/rbnf.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/Formatting/UnicodeText.hpp"
#include "core/Formatting/WholeSeconds.hpp"

namespace tallowmere::DisplayFormats {
namespace {

using icu::MeasureUnit;
namespace num = icu::number;

// Accepts both "de_DE" and the BCP 47 spelling "de-DE".
icu::Locale makeLocale(std::string_view identifier) {
  const std::string name(identifier);
  // Only a name with a hyphen is tried as a language tag. One that ICU rejects is not an error
  // here: it falls through to the plain constructor below.
  if (name.find('-') != std::string::npos) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale tagged = icu::Locale::forLanguageTag(name, status);
    if (U_SUCCESS(status) && !tagged.isBogus()) return tagged;
  }
  icu::Locale locale(name.c_str());
  // The root locale stands in for a bogus one, so callers still get a locale to build a formatter
  // from.
  return locale.isBogus() ? icu::Locale::getRoot() : locale;
}

// ICU formatters are costly to make and not all of them may be shared between threads while
// formatting, so each kind is made once per locale and used under its cache's lock. The cache
// forgets everything when it grows past a bound, so odd locale names cannot make it grow forever.
template <typename Formatter>
class FormatterCache {
 public:
  using Make = std::function<std::unique_ptr<Formatter>(const icu::Locale&)>;
  explicit FormatterCache(Make make) : make_(std::move(make)) {}

  // Calls `use` with the formatter of the locale, or with nullptr when ICU could not make one.
  template <typename Use>
  auto with(std::string_view localeName, Use&& use) {
    // The key is ICU's own name for the locale, not the caller's spelling, so "de-DE" and "de_DE"
    // share one entry.
    const icu::Locale locale = makeLocale(localeName);
    // The lock is held until `use` returns. That keeps the formatter from being cleared away
    // meanwhile and lets a callback change it, as formatInstant does with the time zone. The mutex
    // is not recursive, so `use` must not call into the same cache again.
    std::lock_guard lock(mutex_);
    auto found = formatters_.find(locale.getName());
    if (found == formatters_.end()) {
      // The clearing comes before the insertion, so `found` is set again below and never points
      // into the emptied map. With 32 locales kept, a 33rd drops them all and becomes the only
      // entry.
      if (formatters_.size() >= kMostLocales) formatters_.clear();
      // A nullptr from `make_` is stored too, so a locale that failed is not tried again until the
      // cache is cleared.
      found = formatters_.emplace(locale.getName(), make_(locale)).first;
    }
    return use(found->second.get(), locale);
  }

 private:
  static constexpr std::size_t kMostLocales = 32;
  Make make_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Formatter>> formatters_;
};

// ---- Moments ---------------------------------------------------------------------------------

// The fields each kind of moment shows, as date-time skeletons: the locale picks their order,
// punctuation and connecting words, and "j" its own 12- or 24-hour clock with an abbreviated
// day-period marker where it uses one.
enum class Fields { start, spokenStart, day, shortDay, heading, time };
// Must equal the number of enumerators in Fields, which count up from zero without gaps:
// dateFormats turns the indexes 0 to 5 into kinds and the kinds back into indexes.
constexpr std::size_t fieldKinds = 6;

const char16_t* skeleton(Fields fields) {
  switch (fields) {
    case Fields::start:
      return u"EEEdMMMyjm";
    case Fields::spokenStart:
      return u"EEEEdMMMMjm";
    case Fields::day:
      return u"EEEdMMM";
    case Fields::shortDay:
      return u"dMMM";
    case Fields::heading:
      return u"EEEEdMMMM";
    case Fields::time:
      return u"jm";
  }
  return u"";
}

// The generator turns the skeleton into the locale's pattern, and the formatter is built from that
// pattern. ICU calls do nothing once `status` holds a failure, so the check after the constructor
// covers getBestPattern as well.
std::unique_ptr<icu::SimpleDateFormat> makeDateFormat(Fields fields, const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status) || !generator) return nullptr;
  const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton(fields)), status);
  auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  if (U_FAILURE(status)) return nullptr;
  // Our dates are proleptic Gregorian throughout; ICU's Gregorian calendar would switch to the
  // Julian one before 1582.
  if (const auto* gregorian = dynamic_cast<const icu::GregorianCalendar*>(formatter->getCalendar())) {
    auto proleptic = std::unique_ptr<icu::GregorianCalendar>(gregorian->clone());
    // The changeover is put at the most negative finite double, so that no date falls on the
    // Julian side of it.
    proleptic->setGregorianChange(-std::numeric_limits<double>::max(), status);
    // The formatter takes ownership of the calendar, hence release().
    if (U_SUCCESS(status)) formatter->adoptCalendar(proleptic.release());
  }
  return U_SUCCESS(status) ? std::move(formatter) : nullptr;
}

FormatterCache<icu::SimpleDateFormat>& dateFormats(Fields fields) {
  // The caches sit behind pointers because each holds a mutex and so cannot be moved or copied
  // into the array. The language runs the initializer once, even when several threads arrive
  // together.
  static std::array<std::unique_ptr<FormatterCache<icu::SimpleDateFormat>>, fieldKinds> caches = [] {
    std::array<std::unique_ptr<FormatterCache<icu::SimpleDateFormat>>, fieldKinds> made;
    for (std::size_t index = 0; index < made.size(); ++index) {
      const auto kind = static_cast<Fields>(index);
      // `kind` is captured by value because the maker is called long after this loop has ended.
      made[index] = std::make_unique<FormatterCache<icu::SimpleDateFormat>>(
          [kind](const icu::Locale& locale) { return makeDateFormat(kind, locale); });
    }
    return made;
  }();
  return *caches[static_cast<std::size_t>(fields)];
}

// The platform's zones reach 18 hours either way; a larger offset is shown in UTC.
constexpr std::int32_t kLargestOffset = 18 * 3600;

std::string formatInstant(Fields fields, double millisecondsSince1970, std::int32_t offsetSeconds,
                          std::string_view locale) {
  // An offset of exactly 64800 seconds is kept, while 64801 becomes 0. The bound also keeps the
  // multiplication by 1000 below within 32 bits: 64800 gives 64,800,000 milliseconds.
  if (offsetSeconds > kLargestOffset || offsetSeconds < -kLargestOffset) offsetSeconds = 0;
  return dateFormats(fields).with(locale, [&](icu::SimpleDateFormat* formatter, const icu::Locale&) {
    if (formatter == nullptr) return std::string();
    // The zone is set on every call, since the cached formatter still carries the one from the
    // previous moment. The formatter owns the new zone and frees the old one. A SimpleTimeZone
    // made this way has a fixed offset and no daylight saving.
    formatter->adoptTimeZone(new icu::SimpleTimeZone(offsetSeconds * 1000, icu::UnicodeString(u"offset")));
    icu::UnicodeString text;
    formatter->format(millisecondsSince1970, text);
    return utf8(text);
  });
}

std::string formatMoment(Fields fields, const marlowgate::Timestamp& moment, std::string_view locale) {
  return formatInstant(fields, static_cast<double>(moment.millisecondsSince1970), moment.offsetSeconds, locale);
}

// ---- Lengths of time -------------------------------------------------------------------------

template <UMeasureFormatWidth width>
FormatterCache<icu::MeasureFormat>& measureFormats() {
  // The width is a template argument, so each width has its own copy of this static and formatters
  // of different widths are never mixed.
  static FormatterCache<icu::MeasureFormat> cache([](const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::MeasureFormat>(locale, width, status);
    return U_SUCCESS(status) ? std::move(formatter) : nullptr;
  });
  return cache;
}

// One number with its unit. Callers build lists of these from the largest unit to the smallest,
// and formatAmounts passes them on in that order.
struct Amount {
  std::int64_t value;
  MeasureUnit unit;
};

// Formats the amounts, largest unit first. Zero-valued units are left out unless every unit is
// zero, when the last (smallest) one is shown as zero.
template <UMeasureFormatWidth width>
std::string formatAmounts(std::vector<Amount> amounts, std::string_view locale, bool hideZeros) {
  // With `hideZeros` false the amounts go through untouched, zeros included. With it true the list
  // must not be empty, because the fallback reads its last element.
  if (hideZeros) {
    std::vector<Amount> shown;
    for (const Amount& amount : amounts)
      if (amount.value != 0) shown.push_back(amount);
    // For 0 hours, 0 minutes and 0 seconds nothing is left, so the seconds come back as the one
    // amount to show.
    if (shown.empty()) shown.push_back(amounts.back());
    amounts = std::move(shown);
  }
  return measureFormats<width>().with(locale, [&](icu::MeasureFormat* formatter, const icu::Locale&) {
    if (formatter == nullptr) return std::string();
    UErrorCode status = U_ZERO_ERROR;
    std::vector<icu::Measure> measures;
    measures.reserve(amounts.size());
    // A Measure takes ownership of the unit pointer it is given, so each gets its own clone.
    for (const Amount& amount : amounts)
      measures.emplace_back(icu::Formattable(static_cast<int64_t>(amount.value)), amount.unit.clone(), status);
    icu::UnicodeString text;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    formatter->formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text, position, status);
    return U_SUCCESS(status) ? utf8(text) : std::string();
  });
}

// Seconds up to 59, then whole minutes; hours are never used.
template <UMeasureFormatWidth width>
std::string length(double seconds, std::string_view locale) {
  // The remainder is dropped, not rounded: 59 shows as seconds, 60 and 119 both show as 1 minute,
  // and 3600 shows as 60 minutes.
  const std::int64_t whole = wholeSeconds(seconds);
  if (whole < 60) return formatAmounts<width>({{whole, MeasureUnit::getSecond()}}, locale, false);
  return formatAmounts<width>({{whole / 60, MeasureUnit::getMinute()}}, locale, false);
}

// ---- Numbers with units ----------------------------------------------------------------------

using NumberFormatterCache = FormatterCache<num::LocalizedNumberFormatter>;

// The shared path for numbers: `format` makes the one ICU call that differs between callers, and
// it runs under the cache's lock.
std::string formatNumber(
    NumberFormatterCache& cache, std::string_view locale,
    const std::function<num::FormattedNumber(const num::LocalizedNumberFormatter&, UErrorCode&)>& format) {
  return cache.with(locale, [&](num::LocalizedNumberFormatter* formatter, const icu::Locale&) {
    if (formatter == nullptr) return std::string();
    UErrorCode status = U_ZERO_ERROR;
    // One status runs through both the formatting and the conversion to text, so a failure in
    // either ends in an empty string.
    const icu::UnicodeString text = format(*formatter, status).toString(status);
    return U_SUCCESS(status) ? utf8(text) : std::string();
  });
}

// Wraps locale-free settings into a maker for the cache. `settings` runs only when a locale has to
// be built, not on each formatting call.
NumberFormatterCache::Make numberFormatter(std::function<num::UnlocalizedNumberFormatter()> settings) {
  return [settings = std::move(settings)](const icu::Locale& locale) {
    return std::make_unique<num::LocalizedNumberFormatter>(settings().locale(locale));
  };
}

// `fractionDigits` has two readers that must agree: the ICU precision in byteFormats and the test
// in byteCount for rounding up to 1000.
struct ByteUnit {
  MeasureUnit unit;
  int fractionDigits;
};

// File sizes in multiples of 1000; the larger the unit, the more digits it keeps.
const std::array<ByteUnit, 6>& byteUnits() {
  // The position is the power of 1000, because byteCount moves one index further for each
  // division. A unit added here must keep that order, and the array size in byteFormats must
  // follow.
  static const std::array<ByteUnit, 6> units = {{{MeasureUnit::getByte(), 0},
                                                 {MeasureUnit::getKilobyte(), 0},
                                                 {MeasureUnit::getMegabyte(), 1},
                                                 {MeasureUnit::getGigabyte(), 2},
                                                 {MeasureUnit::getTerabyte(), 2},
                                                 {MeasureUnit::getPetabyte(), 2}}};
  return units;
}

// `unitIndex` must be 0 to 5, as it indexes the array unchecked; byteCount stops at the last unit.
NumberFormatterCache& byteFormats(std::size_t unitIndex) {
  static std::array<std::unique_ptr<NumberFormatterCache>, 6> caches = [] {
    std::array<std::unique_ptr<NumberFormatterCache>, 6> made;
    for (std::size_t index = 0; index < made.size(); ++index) {
      const ByteUnit unit = byteUnits()[index];
      made[index] = std::make_unique<NumberFormatterCache>(numberFormatter([unit, index] {
        // Plain bytes are counted ("999 bytes"); the larger units use their symbols ("12 kB").
        return num::NumberFormatter::with()
            .unit(unit.unit)
            .unitWidth(index == 0 ? UNUM_UNIT_WIDTH_FULL_NAME : UNUM_UNIT_WIDTH_SHORT)
            .precision(num::Precision::maxFraction(unit.fractionDigits));
      }));
    }
    return made;
  }();
  return *caches[unitIndex];
}

std::unique_ptr<icu::RuleBasedNumberFormat> makeRuleFormat(icu::URBNFRuleSetTag kind, const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  auto formatter = std::make_unique<icu::RuleBasedNumberFormat>(kind, locale, status);
  return U_SUCCESS(status) ? std::move(formatter) : nullptr;
}

// One cache per kind of rule set, each made with its own kind.
FormatterCache<icu::RuleBasedNumberFormat>& ruleFormats(icu::URBNFRuleSetTag kind) {
  // The makers name their kind outright instead of capturing `kind`: a static is initialized once,
  // so a capture would fix whatever the first caller asked for.
  static FormatterCache<icu::RuleBasedNumberFormat> spellout(
      [](const icu::Locale& locale) { return makeRuleFormat(icu::URBNF_SPELLOUT, locale); });
  static FormatterCache<icu::RuleBasedNumberFormat> ordinals(
      [](const icu::Locale& locale) { return makeRuleFormat(icu::URBNF_ORDINAL, locale); });
  // Every kind other than spellout gets the ordinals, so a further kind would need a cache of its
  // own.
  return kind == icu::URBNF_SPELLOUT ? spellout : ordinals;
}

std::string ruleText(icu::URBNFRuleSetTag kind, std::int64_t number, std::string_view locale) {
  return ruleFormats(kind).with(locale, [&](icu::RuleBasedNumberFormat* formatter, const icu::Locale&) {
    if (formatter == nullptr) return std::string();
    icu::UnicodeString text;
    formatter->format(static_cast<int64_t>(number), text);
    return utf8(text);
  });
}

// "0 bytes" in the locale's words, with the digit replaced by the locale's word for zero.
std::string zeroBytes(std::string_view locale) {
  // The word is fetched before byteFormats is locked, so the two caches' locks are never held
  // together. If it comes back empty, the digit stays in the text.
  const std::string word = ruleText(icu::URBNF_SPELLOUT, 0, locale);
  return byteFormats(0).with(locale, [&](num::LocalizedNumberFormatter* formatter, const icu::Locale&) {
    if (formatter == nullptr) return std::string();
    UErrorCode status = U_ZERO_ERROR;
    const num::FormattedNumber formatted = formatter->formatInt(0, status);
    icu::UnicodeString text = formatted.toString(status);
    icu::ConstrainedFieldPosition position;
    // Limits the search to the integer digits, so nextPosition reports just their span. In English
    // "0 bytes" that is 0 to 1, and replacing it gives "zero bytes".
    position.constrainField(UFIELD_CATEGORY_NUMBER, UNUM_INTEGER_FIELD);
    if (!word.empty() && formatted.nextPosition(position, status) && U_SUCCESS(status))
      text.replace(position.getStart(), position.getLimit() - position.getStart(), icu::UnicodeString::fromUTF8(word));
    return U_SUCCESS(status) ? utf8(text) : std::string();
  });
}

}  // namespace

std::string recordingStart(const marlowgate::Timestamp& start, std::string_view locale) {
  return formatMoment(Fields::start, start, locale);
}

std::string recordingStart(const marlowgate::LocalDateTime& start, std::string_view locale) {
  // The rebuilt value is not used; only whether the fields form a real date and time matters.
  if (!marlowgate::LocalDateTime::fromFields(start.year, start.month, start.day, start.hour, start.minute,
                                             start.second))
    return "";
  // The fields are read as if they were UTC and formatted with offset 0, so they come out
  // unchanged. The factor 1000 turns seconds into the milliseconds ICU expects.
  return formatInstant(Fields::start, static_cast<double>(start.secondsSinceEpoch()) * 1000, 0, locale);
}

std::string recordingStartSpoken(const marlowgate::Timestamp& start, std::string_view locale) {
  return formatMoment(Fields::spokenStart, start, locale);
}

std::string rowDay(const marlowgate::Timestamp& moment, std::string_view locale) {
  return formatMoment(Fields::day, moment, locale);
}

std::string shortDay(const marlowgate::Timestamp& moment, std::string_view locale) {
  return formatMoment(Fields::shortDay, moment, locale);
}

std::string dayHeading(const marlowgate::Timestamp& moment, std::string_view locale) {
  return formatMoment(Fields::heading, moment, locale);
}

std::string rowTime(const marlowgate::Timestamp& moment, std::string_view locale) {
  return formatMoment(Fields::time, moment, locale);
}

std::string timeOfDay(const marlowgate::Timestamp& moment, std::string_view locale) { return rowTime(moment, locale); }

std::string audioLength(double seconds, std::string_view locale) {
  return length<UMEASFMT_WIDTH_WIDE>(seconds, locale);
}

std::string shortLength(double seconds, std::string_view locale) {
  return length<UMEASFMT_WIDTH_SHORT>(seconds, locale);
}

std::string maximumLength(double seconds, std::string_view locale) {
  const std::int64_t whole = wholeSeconds(seconds);
  // Below a minute zeros are kept, so 0 still gives a text in seconds.
  if (whole < 60) return formatAmounts<UMEASFMT_WIDTH_WIDE>({{whole, MeasureUnit::getSecond()}}, locale, false);
  // Leftover seconds are dropped before the split. 5400 gives 90 minutes, then 1 hour and 30
  // minutes; 7200 gives 2 hours and 0 minutes, and the zero is hidden.
  const std::int64_t minutes = whole / 60;
  return formatAmounts<UMEASFMT_WIDTH_WIDE>(
      {{minutes / 60, MeasureUnit::getHour()}, {minutes % 60, MeasureUnit::getMinute()}}, locale, true);
}

std::string timeInWords(double seconds, std::string_view locale) {
  const std::int64_t whole = wholeSeconds(seconds);
  // `%` and `/` bind equally and run left to right: 3725 % 3600 is 125, and 125 / 60 is 2 minutes.
  // 3605 splits into 1, 0 and 5, so only the hour and the seconds are shown.
  return formatAmounts<UMEASFMT_WIDTH_WIDE>({{whole / 3600, MeasureUnit::getHour()},
                                             {whole % 3600 / 60, MeasureUnit::getMinute()},
                                             {whole % 60, MeasureUnit::getSecond()}},
                                            locale, true);
}

std::string clipTime(double seconds, std::string_view locale) {
  const std::int64_t whole = wholeSeconds(seconds);
  // Zeros must stay, since the numeric width needs both units to write a clock: 5 gives 0 and 5.
  // Minutes are not carried into hours, so 3600 gives 60 and 0.
  return formatAmounts<UMEASFMT_WIDTH_NUMERIC>(
      {{whole / 60, MeasureUnit::getMinute()}, {whole % 60, MeasureUnit::getSecond()}}, locale, false);
}

std::string byteCount(std::int64_t count, std::string_view locale) {
  if (count == 0) return zeroBytes(locale);
  // Below 1000 in size the exact integer is formatted as bytes, with no scaling or rounding.
  if (count > -1000 && count < 1000)
    return formatNumber(byteFormats(0), locale,
                        [&](const num::LocalizedNumberFormatter& formatter, UErrorCode& status) {
                          return formatter.formatInt(count, status);
                        });
  // Pick the largest unit that leaves at least 1, then move up once more when rounding to that
  // unit's digits would show 1000 of it ("1 MB", not "1000 kB").
  double magnitude = std::fabs(static_cast<double>(count));
  std::size_t index = 0;
  // 1,500,000 is divided twice, to 1500 and then 1.5, and ends at index 2, megabytes. The index
  // test stops at petabytes, which may then show 1000 or more.
  while (index + 1 < byteUnits().size() && magnitude >= 1000) {
    magnitude /= 1000;
    ++index;
  }
  // Repeats the rounding the formatter will do. 999,960 is 999.96 kB, which rounds to 1000 with no
  // fraction digits, so it moves up to 0.99996 MB and shows as 1. 999,400 rounds to 999 and stays
  // in kB.
  const double scale = std::pow(10.0, byteUnits()[index].fractionDigits);
  if (index + 1 < byteUnits().size() && std::round(magnitude * scale) / scale >= 1000) {
    magnitude /= 1000;
    ++index;
  }
  // The unit was chosen on the magnitude alone, so the sign is put back here.
  const double value = count < 0 ? -magnitude : magnitude;
  return formatNumber(byteFormats(index), locale,
                      [&](const num::LocalizedNumberFormatter& formatter, UErrorCode& status) {
                        return formatter.formatDouble(value, status);
                      });
}

std::string bytes(std::int64_t count, std::string_view locale) { return byteCount(count, locale); }

std::string roundedBytes(std::int64_t count, std::string_view locale) {
  // In 128 bits, so counts near the ends of the 64-bit range cannot overflow; a result beyond
  // the range is held at the largest multiple of ten million that fits.
  constexpr __int128 kStep = 10'000'000;
  // Adding half a step before the truncating division rounds to the nearest: 14,999,999 becomes
  // 10,000,000 and 15,000,000 becomes 20,000,000. Counts from 0 to 4,999,999 become 0 and so take
  // byteCount's path in words.
  __int128 rounded = (static_cast<__int128>(count) + kStep / 2) / kStep * kStep;
  constexpr __int128 kMost = std::numeric_limits<std::int64_t>::max() / kStep * kStep;
  if (rounded > kMost) rounded = kMost;
  if (rounded < -kMost) rounded = -kMost;
  return byteCount(static_cast<std::int64_t>(rounded), locale);
}

std::string sampleRate(std::int64_t hertz, std::string_view locale) {
  // No fraction digit is required and one is allowed: 48000 gives 48 and 44100 gives 44.1.
  static NumberFormatterCache cache(numberFormatter([] {
    return num::NumberFormatter::with()
        .unit(MeasureUnit::getKilohertz())
        .unitWidth(UNUM_UNIT_WIDTH_SHORT)
        .precision(num::Precision::minMaxFraction(0, 1));
  }));
  const double kilohertz = static_cast<double>(hertz) / 1000;
  return formatNumber(cache, locale, [&](const num::LocalizedNumberFormatter& formatter, UErrorCode& status) {
    return formatter.formatDouble(kilohertz, status);
  });
}

std::string percent(double fraction, std::string_view locale) {
  // The percent unit only adds the sign, so the scale does the multiplying by 100: 0.256 becomes
  // 25.6 and shows as 26.
  static NumberFormatterCache cache(numberFormatter([] {
    return num::NumberFormatter::with()
        .unit(icu::NoUnit::percent())
        .scale(num::Scale::powerOfTen(2))
        .precision(num::Precision::integer());
  }));
  // NaN is tested first because std::clamp compares, and each comparison with NaN is false, so it
  // would pass through unchanged.
  const double clamped = std::isnan(fraction) ? 1.0 : std::clamp(fraction, 0.0, 1.0);
  return formatNumber(cache, locale, [&](const num::LocalizedNumberFormatter& formatter, UErrorCode& status) {
    return formatter.formatDouble(clamped, status);
  });
}

std::string ordinal(std::int64_t number, std::string_view locale) {
  std::string text = ruleText(icu::URBNF_ORDINAL, number, locale);
  // Empty text means that no rule formatter could be made for the locale.
  return text.empty() ? std::to_string(number) : text;
}

std::optional<std::string> realHome() {
  long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when there is no fixed limit; 16384 bytes is then just the first size to try.
  std::vector<char> buffer(bufferSize > 0 ? static_cast<std::size_t>(bufferSize) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // ERANGE means the buffer was too small for the entry. It doubles until it reaches 1 MiB, so
  // from 16384 there are at most six retries.
  while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  // `found` is null both on an error and when the user has no entry, and the two are not told
  // apart.
  if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') return std::nullopt;
  // `pw_dir` points into `buffer`, so the path is copied out before the buffer goes away.
  return std::string(found->pw_dir);
}

std::string folderPath(const std::filesystem::path& folder, const std::optional<std::string>& home) {
  const auto withoutTrailingSlash = [](std::string path) {
    // The length test keeps the root folder "/" from becoming an empty path.
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  };
  // Normalizing works on the text alone: "." and ".." are resolved without reading the disk, and
  // symbolic links are not followed.
  const std::string path = withoutTrailingSlash(folder.lexically_normal().string());
  // Without this test a home of "/" would turn the root folder itself into "~".
  if (!home || home->empty() || *home == "/") return path;
  // The home folder as the user database or the caller writes it, trailing slash or not.
  const std::string homePath = withoutTrailingSlash(*home);
  if (path == homePath) return "~";
  // The character after the prefix must be a slash, or "/home/user2" would count as inside
  // "/home/user". "/home/user/Music" becomes "~/Music", since the cut keeps that slash.
  if (path.size() > homePath.size() && path.starts_with(homePath) && path[homePath.size()] == '/')
    return "~" + path.substr(homePath.size());
  return path;
}

}  // namespace tallowmere::DisplayFormats
