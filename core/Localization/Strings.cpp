/*
 * Looks up words by key in an ordered list of catalogues and fills them through ICU, which also
 * writes the numbers, lists and dates. Filling checks the arguments against the key's signature,
 * resolves the key to words and their locale, and formats with a parsed message kept by key. Words
 * are parsed in the locale of the language that supplied them, while numbers, lists and dates
 * follow the first language. Where ICU reports a failure, the methods fall back to the key, plain
 * digits, simple text or an empty string.
 */
#include "core/Localization/Strings.hpp"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/fmtable.h>
#include <unicode/listformatter.h>
#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/msgfmt.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/udisplaycontext.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>

#include "core/Formatting/UnicodeText.hpp"
#include "core/Localization/Placeholders.hpp"

namespace tallowmere::L10n {
namespace {

// ICU marks a name it cannot parse as bogus instead of failing, so English stands in and the
// formatters get a usable locale.
icu::Locale makeLocale(const std::string& name) {
  icu::Locale locale(name.c_str());
  return locale.isBogus() ? icu::Locale::getEnglish() : locale;
}

// ICU counts milliseconds from the Unix epoch, which system_clock shares, in a double. Anything
// finer is cut off.
UDate udate(Strings::Moment moment) {
  return static_cast<UDate>(std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count());
}

// The language part of a locale name: "pl" of "pl_PL.UTF-8", "pt" of "pt-BR".
std::string languageOf(std::string_view name) {
  // Without a separator the result is npos, and substr then takes the whole name: "pl" stays "pl".
  auto end = name.find_first_of("_-.@");
  return std::string(name.substr(0, end));
}

// Equal sizes and a partner for each placeholder together rule out missing, extra and mistyped
// arguments, as long as the signature's names differ. Given a text called count where a count is
// wanted, the name fits but the kind does not, and the match fails.
bool matches(std::span<const Argument> arguments, const std::vector<Placeholder>& wanted) {
  if (arguments.size() != wanted.size()) return false;
  return std::all_of(wanted.begin(), wanted.end(), [&](const Placeholder& placeholder) {
    return std::any_of(arguments.begin(), arguments.end(), [&](const Argument& argument) {
      const bool isCount = std::holds_alternative<std::int64_t>(argument.value);
      return argument.name == placeholder.name && isCount == (placeholder.kind == PlaceholderKind::count);
    });
  });
}

}  // namespace

// What a lookup found. The locale travels with the words because a message has to follow the
// plural rules of its own language, which may be the English fallback and not the preferred one.
struct Strings::Resolved {
  std::optional<std::string_view> words;  // nothing: no language has the key
  // Points into State::languages, which stays unchanged after construction.
  const std::string* locale = nullptr;
};

struct Strings::State {
  std::vector<Language> languages;
  std::string formattingLocale;
  // The locale's integer formatter, made once: ICU compiles a formatter on its first few uses, so
  // one made at each call (a clock shown ten times a second, a speaker's number) never gets there.
  // Its format calls are const and safe from any thread.
  std::optional<icu::number::LocalizedNumberFormatter> integers;
  std::string timeZone;
  // Parsed entries by key, made on first use and kept; nullptr for words that do not parse.
  std::mutex mutex;
  // One entry per key is enough, because the languages are fixed and a key resolves to the same
  // words each time. std::less<> allows a search by string_view without building a string.
  std::map<std::string, std::unique_ptr<icu::MessageFormat>, std::less<>> formats;

  // Makes a new zone that the caller must take over; the date methods pass it to adoptTimeZone,
  // which then owns it. For an unknown ID ICU gives a zone that behaves like GMT, not null.
  icu::TimeZone* zone(Zone which) const {
    if (which == Zone::utc) return icu::TimeZone::createTimeZone("UTC");
    return timeZone.empty() ? icu::TimeZone::createDefault() : icu::TimeZone::createTimeZone(unicode(timeZone));
  }
};

Strings::Strings(std::vector<Language> languages, std::string timeZone) : state_(std::make_unique<State>()) {
  state_->formattingLocale = languages.empty() ? std::string(englishLanguage) : languages.front().locale;
  state_->integers.emplace(icu::number::NumberFormatter::withLocale(makeLocale(state_->formattingLocale)));
  // Moved only after formattingLocale has been read from the first language; moved sooner, the
  // list would look empty there and English would be chosen.
  state_->languages = std::move(languages);
  state_->timeZone = std::move(timeZone);
}

// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
Strings::~Strings() = default;

// Yields at most two languages. With pl.json and en.json present, "de_DE", "pl_PL.UTF-8" gives
// pl_PL and then en, while "en_GB", "pl_PL" stops at English and gives en_GB alone.
std::unique_ptr<Strings> Strings::load(const std::filesystem::path& folder,
                                       const std::vector<std::string>& preferredLanguages) {
  std::vector<Language> languages;
  for (const auto& preferred : preferredLanguages) {
    const auto language = languageOf(preferred);
    // English ends the search, so that a language ranked below it does not come before it. A name
    // without a language part is passed over.
    if (language.empty() || language == englishLanguage) {
      if (language == englishLanguage) break;
      continue;
    }
    if (auto catalogue = Catalogue::read(folder / (language + ".json"))) {
      // Encoding and modifier are cut off but the region stays: "pl_PL.UTF-8" becomes "pl_PL".
      languages.push_back({preferred.substr(0, preferred.find_first_of(".@")), *std::move(catalogue)});
      break;
    }
  }
  if (auto english = Catalogue::read(folder / (std::string(englishLanguage) + ".json"))) {
    // English words keep an English locale: their plural forms are English ones.
    std::string locale(englishLanguage);
    // Only when English comes first does its region matter, since the first locale also shapes
    // numbers and dates. The first English name in the list supplies it.
    if (languages.empty()) {
      for (const auto& preferred : preferredLanguages)
        if (languageOf(preferred) == englishLanguage) {
          locale = preferred.substr(0, preferred.find_first_of(".@"));
          break;
        }
    }
    languages.push_back({locale, *std::move(english)});
  }
  return std::make_unique<Strings>(std::move(languages));
}

Strings::Resolved Strings::resolve(std::string_view key) const {
  // Taken by reference, since the returned pointer must refer to the stored language and not to a
  // copy in the loop.
  for (const auto& language : state_->languages)
    if (auto words = language.catalogue.find(key)) return {words, &language.locale};
  return {};
}

std::string Strings::words(std::string_view key) const {
  auto resolved = resolve(key);
  return std::string(resolved.words.value_or(key));
}

std::string Strings::fill(FormatKey key, std::initializer_list<Argument> arguments) const {
  return fill(key, std::span<const Argument>(arguments.begin(), arguments.size()));
}

std::string Strings::fill(FormatKey key, std::span<const Argument> arguments) const {
  // A signature that cannot be read is answered like arguments that do not match.
  auto signature = placeholdersOfSignature(key.signature);
  if (!signature || !matches(arguments, *signature)) return std::string(key.literal);
  return format(key.literal, arguments);
}

std::string Strings::fill(std::string_view key, std::span<const Argument> arguments) const {
  return format(key, arguments);
}

std::string Strings::format(std::string_view key, std::span<const Argument> arguments) const {
  auto resolved = resolve(key);
  if (!resolved.words) return std::string(key);
  // Words without arguments are shown as they stand, never passed through the formatter.
  if (arguments.empty()) return std::string(*resolved.words);

  // The two lists run in parallel and the formatter pairs them by index, so each argument adds one
  // entry to both.
  std::vector<icu::UnicodeString> names;
  std::vector<icu::Formattable> values;
  for (const auto& argument : arguments) {
    names.push_back(unicode(argument.name));
    if (const auto* count = std::get_if<std::int64_t>(&argument.value)) {
      values.emplace_back(static_cast<int64_t>(*count));
    } else {
      values.emplace_back(unicode(std::get<std::string>(argument.value)));
    }
  }

  // Held over the formatting as well as the search, because callers of the same key share one
  // MessageFormat, which is not meant for use by several threads at once. The arguments are
  // converted before it, outside the lock.
  std::lock_guard lock(state_->mutex);
  auto found = state_->formats.find(key);
  if (found == state_->formats.end()) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    auto made =
        std::make_unique<icu::MessageFormat>(unicode(*resolved.words), makeLocale(*resolved.locale), where, status);
    // The empty pointer is stored too, so words that do not parse are tried once and later calls
    // go straight to the key.
    if (U_FAILURE(status)) made.reset();
    found = state_->formats.emplace(std::string(key), std::move(made)).first;
  }
  if (!found->second) return std::string(key);
  icu::UnicodeString out;
  UErrorCode status = U_ZERO_ERROR;
  found->second->format(names.data(), values.data(), static_cast<int32_t>(values.size()), out, status);
  if (U_FAILURE(status)) return std::string(key);
  return utf8(out);
}

std::string Strings::number(std::int64_t value) const {
  UErrorCode status = U_ZERO_ERROR;
  auto formatted = state_->integers->formatInt(value, status).toString(status);
  // ICU calls do nothing when handed a status that has already failed, so one check covers both
  // formatting and conversion.
  return U_SUCCESS(status) ? utf8(formatted) : std::to_string(value);
}

std::string Strings::list(const std::vector<std::string>& items) const {
  if (items.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::ListFormatter> formatter(
      icu::ListFormatter::createInstance(makeLocale(state_->formattingLocale), status));
  std::vector<icu::UnicodeString> texts;
  for (const auto& item : items) texts.push_back(unicode(item));
  icu::UnicodeString out;
  // The formatter may be used only after this check, as a failed creation leaves it null. A
  // failure while formatting also reaches the plain comma join below.
  if (U_SUCCESS(status)) formatter->format(texts.data(), static_cast<int32_t>(texts.size()), out, status);
  if (U_FAILURE(status)) {
    std::string joined;
    for (const auto& item : items) joined += (joined.empty() ? "" : ", ") + item;
    return joined;
  }
  return utf8(out);
}

std::string Strings::hoursAndMinutes(std::int64_t seconds, UnitWidth width) const {
  // Rounding the total before hours are split off keeps the rest below 60: 3,570 seconds make
  // (3570 + 30) / 60 = 60 minutes, shown as one hour, while 3,569 make 59 minutes.
  const std::int64_t minutes = seconds <= 0 ? 0 : (seconds + 30) / 60;
  const std::int64_t hours = minutes / 60;
  const std::int64_t rest = minutes % 60;
  UErrorCode status = U_ZERO_ERROR;
  icu::MeasureFormat formatter(makeLocale(state_->formattingLocale),
                               width == UnitWidth::wide ? UMEASFMT_WIDTH_WIDE : UMEASFMT_WIDTH_SHORT, status);
  std::vector<icu::Measure> measures;
  if (hours > 0)
    measures.emplace_back(icu::Formattable(static_cast<int64_t>(hours)), icu::MeasureUnit::createHour(status), status);
  // Minutes are dropped only beside hours: 7,200 seconds list two hours alone, but 0 seconds still
  // need a unit to show.
  if (rest > 0 || hours == 0)
    measures.emplace_back(icu::Formattable(static_cast<int64_t>(rest)), icu::MeasureUnit::createMinute(status), status);
  icu::UnicodeString out;
  icu::FieldPosition position;
  if (U_SUCCESS(status))
    formatter.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), out, position, status);
  // The fallback does not split off hours: 5,400 seconds become "90 min".
  return U_SUCCESS(status) ? utf8(out) : std::to_string(minutes) + " min";
}

std::string Strings::longDate(Moment moment, Zone zone) const {
  std::unique_ptr<icu::DateFormat> formatter(
      icu::DateFormat::createDateInstance(icu::DateFormat::kLong, makeLocale(state_->formattingLocale)));
  if (!formatter) return {};
  formatter->adoptTimeZone(state_->zone(zone));
  icu::UnicodeString out;
  formatter->format(udate(moment), out);
  return utf8(out);
}

std::string Strings::dayAndMonthUTC(Moment moment) const {
  const auto locale = makeLocale(state_->formattingLocale);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return {};
  // The skeleton names only the wanted fields, and the locale decides their order: "17 December"
  // in British English, "December 17" in American.
  auto pattern = generator->getBestPattern(icu::UnicodeString(u"dMMMM"), status);
  icu::SimpleDateFormat formatter(pattern, locale, status);
  if (U_FAILURE(status)) return {};
  formatter.adoptTimeZone(state_->zone(Zone::utc));
  icu::UnicodeString out;
  formatter.format(udate(moment), out);
  return utf8(out);
}

std::string Strings::relativeDateAndTime(Moment moment) const {
  // kRelative is a flag joined to the date style, hence the cast back to the enum. It applies to
  // the date only, so the time keeps a plain style.
  auto style = static_cast<icu::DateFormat::EStyle>(icu::DateFormat::kMedium | icu::DateFormat::kRelative);
  std::unique_ptr<icu::DateFormat> formatter(
      icu::DateFormat::createDateTimeInstance(style, icu::DateFormat::kShort, makeLocale(state_->formattingLocale)));
  if (!formatter) return {};
  formatter->adoptTimeZone(state_->zone(Zone::local));
  UErrorCode status = U_ZERO_ERROR;
  // Failing to set the context would affect only capitalisation, so the status is not read.
  formatter->setContext(UDISPCTX_CAPITALIZATION_FOR_MIDDLE_OF_SENTENCE, status);
  icu::UnicodeString out;
  formatter->format(udate(moment), out);
  return utf8(out);
}

// The reference holds for as long as this object lives.
const std::string& Strings::locale() const { return state_->formattingLocale; }

}  // namespace tallowmere::L10n
