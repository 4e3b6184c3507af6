#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Localization/Argument.hpp"
#include "core/Localization/Catalogue.hpp"
#include "core/Localization/Key.hpp"

namespace tallowmere::L10n {

// Every user-visible word, looked up by key: first in the person's language, then in English, and
// when neither has the key, the key itself is shown. Entries with placeholders are filled from
// named, typed arguments by ICU's message formatter, which also picks plural forms by the rules of
// the entry's language; argument values are never read as pattern text. The locale's numbers,
// lists, lengths and dates are made here too, so that one object gives a window all its words.
//
// Immutable after construction except for its cache of parsed entries (behind a mutex): one
// instance may be shared by every thread.
class Strings {
 public:
  struct Language {
    std::string locale;  // ICU locale of the words and of their numbers, lists and dates ("pl_PL", "en")
    Catalogue catalogue;
  };
  enum class UnitWidth { wide, abbreviated };
  enum class Zone { local, utc };
  using Moment = std::chrono::system_clock::time_point;

  // `languages` in order of preference; `timeZone` is an ICU zone ("Europe/Berlin"), empty for the
  // process's own zone.
  explicit Strings(std::vector<Language> languages, std::string timeZone = {});
  ~Strings();
  Strings(const Strings&) = delete;
  Strings& operator=(const Strings&) = delete;

  static constexpr std::string_view englishLanguage = "en";
  // The folder of the catalogues beside the program.
  static constexpr std::string_view folderName = "strings";
  // The catalogues in `folder` ("en.json", "pl.json", ...): the first of `preferredLanguages`
  // ("pl_PL", "de", ...) that has a readable catalogue, then English. Unreadable catalogues are
  // skipped; with none at all every key shows itself.
  static std::unique_ptr<Strings> load(const std::filesystem::path& folder,
                                       const std::vector<std::string>& preferredLanguages);

  // The words of a plain key, exactly as the catalogue holds them.
  std::string words(Key key) const { return words(key.literal); }
  std::string words(std::string_view key) const;

  // The words of a format key filled with `arguments`. Arguments that do not match the key's
  // signature (a name missing, extra or of the wrong kind) are a fault of the caller: the key's
  // literal is shown instead, so the fault is seen rather than half-filled words.
  std::string fill(FormatKey key, std::initializer_list<Argument> arguments) const;
  std::string fill(FormatKey key, std::span<const Argument> arguments) const;
  // For keys that exist only where they are used; no signature to check against.
  std::string fill(std::string_view key, std::span<const Argument> arguments) const;

  // The locale's digits and grouping ("1,234").
  std::string number(std::int64_t value) const;
  // Names joined with the locale's commas and final conjunction ("Ann, Bo, and Cy").
  std::string list(const std::vector<std::string>& items) const;
  // Hours and minutes, zero units left out, the remainder rounded to a whole minute; a length of
  // zero (or less) shows as zero minutes.
  std::string hoursAndMinutes(std::int64_t seconds, UnitWidth width) const;
  // The long date style without the time ("December 17, 2026").
  std::string longDate(Moment moment, Zone zone) const;
  // Day of the month and the month's full name, in UTC ("17 December").
  std::string dayAndMonthUTC(Moment moment) const;
  // Medium date with words for the nearest days ("yesterday") and the short time, worded for the
  // middle of a sentence.
  std::string relativeDateAndTime(Moment moment) const;

  // The locale used for numbers, lists and dates.
  const std::string& locale() const;

 private:
  struct Resolved;
  Resolved resolve(std::string_view key) const;
  std::string format(std::string_view key, std::span<const Argument> arguments) const;

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tallowmere::L10n
