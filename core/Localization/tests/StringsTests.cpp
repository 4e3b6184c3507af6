/*
 * Pins down how Strings finds words, fills patterns and formats numbers, lists, lengths and dates
 * for a locale. Most tests build catalogues in memory, put them in an ordered list of languages
 * and ask the resulting Strings for text; the StringsLoading tests write JSON files to a temporary
 * folder and go through Strings::load instead. A lookup walks the languages in order and ends at
 * the key itself, so a missing entry, a wrong argument or a bad pattern shows up as the bare key
 * and not as an exception. Expected texts carry the locale's own separators, including no-break
 * spaces that look like plain ones.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Localization/Strings.hpp"

namespace tallowmere::L10n {
namespace {

using namespace std::chrono;

// The comparator std::less<> is part of the map's type, so callers' brace lists build exactly the
// map that Catalogue takes over by move.
Catalogue catalogue(std::map<std::string, std::string, std::less<>> entries) { return Catalogue(std::move(entries)); }

// In a plural pattern, # stands for the count, already formatted for the entry's locale.
const std::string kFilesEnglish = "{count, plural, one {# file} other {# files}}";
const std::string kFilesPolish = "{count, plural, one {# plik} few {# pliki} many {# plików} other {# pliku}}";

// Polish first, English behind it: Polish has four plural forms where English has two.
Strings polishThenEnglish() {
  // The order of this vector is the order of lookup, so Polish has to be pushed first.
  std::vector<Strings::Language> languages;
  languages.push_back({"pl_PL", catalogue({{"files", kFilesPolish}, {"greeting", "Dzień dobry"}})});
  languages.push_back(
      {"en", catalogue({{"files", kFilesEnglish}, {"greeting", "Good morning"}, {"farewell", "Goodbye, {name}"}})});
  return Strings(std::move(languages));
}

// One American English language with only the given entries. The zone is fixed to UTC so that
// results do not depend on the machine's own zone.
Strings english(std::map<std::string, std::string, std::less<>> entries) {
  std::vector<Strings::Language> languages;
  languages.push_back({"en_US", catalogue(std::move(entries))});
  return Strings(std::move(languages), "UTC");
}

// The second text is the signature: space-separated name:kind pairs that the arguments of a fill
// must match.
constexpr FormatKey kFiles{"files", "count:count"};

TEST(StringsLookup, WordsComeFromTheFirstLanguageThatHasTheKeyElseTheKeyItself) {
  auto strings = polishThenEnglish();
  EXPECT_EQ(strings.words(Key{"greeting"}), "Dzień dobry");
  // Only the English catalogue holds "farewell", so this passes through Polish before it finds
  // words.
  EXPECT_EQ(strings.fill(FormatKey{"farewell", "name:text"}, {Argument::text("name", "Ola")}), "Goodbye, Ola");
  EXPECT_EQ(strings.words(Key{"panel.nothingHere"}), "panel.nothingHere");
  EXPECT_EQ(strings.fill(FormatKey{"panel.nothingThere", "name:text"}, {Argument::text("name", "x")}),
            "panel.nothingThere");
}

TEST(StringsLookup, CountsChooseThePluralFormOfTheEntrysOwnLanguage) {
  struct Case {
    std::int64_t count;
    std::string english;
    std::string polish;
  };
  // Polish takes "few" for numbers ending in 2 to 4, except those ending in 12 to 14, so 22 and
  // 1234 read "pliki" while 12 reads "plików". Zero and 5 are "many". The "other" form is for
  // fractions, so no whole count here reaches it.
  const std::vector<Case> cases{
      {0, "0 files", "0 plików"},
      {1, "1 file", "1 plik"},
      {2, "2 files", "2 pliki"},
      {5, "5 files", "5 plików"},
      {22, "22 files", "22 pliki"},
      {12, "12 files", "12 plików"},
      {1234, "1,234 files", "1\u00a0234 pliki"},
  };
  auto polish = polishThenEnglish();
  auto englishOnly = english({{"files", kFilesEnglish}});
  for (const auto& c : cases) {
    EXPECT_EQ(englishOnly.fill(kFiles, {Argument::count("count", c.count)}), c.english) << c.count;
    EXPECT_EQ(polish.fill(kFiles, {Argument::count("count", c.count)}), c.polish) << c.count;
  }
}

TEST(StringsLookup, ArgumentsAreShownAsTheyAreNeverReadAsPattern) {
  auto strings = english({{"said", "{name} said: {words}"}});
  // Braces, apostrophes and # all mean something in an ICU pattern, and % starts a printf
  // placeholder. The argument must come out unchanged, which would fail if arguments were pasted
  // into the pattern before it is parsed.
  const std::string tricky = "{count} isn't '{x}' 100% #1 %@ %s";
  EXPECT_EQ(strings.fill(FormatKey{"said", "name:text words:text"},
                         {Argument::text("name", "O'Brien {boss}"), Argument::text("words", tricky)}),
            "O'Brien {boss} said: " + tricky);
}

TEST(StringsLookup, WordsWithoutPlaceholdersComeBackExactlyAsHeld) {
  // ICU would drop the apostrophes around a quoted brace group. Getting the text back whole shows
  // that an entry filled without arguments is not run through pattern formatting.
  const std::string held = "100% sure, isn't it? '{not a placeholder}' %@";
  auto strings = english({{"plain", held}});
  EXPECT_EQ(strings.words(Key{"plain"}), held);
  EXPECT_EQ(strings.fill(FormatKey{"plain", ""}, {}), held);
}

TEST(StringsLookup, ArgumentsThatDoNotMatchTheSignatureShowTheKey) {
  auto strings = english({{"met", "{name} met {count, plural, one {# person} other {# people}}"}});
  constexpr FormatKey met{"met", "name:text count:count"};
  struct Case {
    const char* what;
    std::vector<Argument> arguments;
  };
  // Names, kinds and number of arguments all have to agree with the signature; otherwise the key
  // is shown and no half-filled sentence. Order is free, as the check after the loop shows by
  // passing the count first.
  const std::vector<Case> cases{
      {"one missing", {Argument::text("name", "Ann")}},
      {"one extra", {Argument::text("name", "Ann"), Argument::count("count", 2), Argument::text("x", "y")}},
      {"count given as text", {Argument::text("name", "Ann"), Argument::text("count", "2")}},
      {"misspelt name", {Argument::text("nmae", "Ann"), Argument::count("count", 2)}},
  };
  for (const auto& c : cases) EXPECT_EQ(strings.fill(met, c.arguments), "met") << c.what;
  EXPECT_EQ(strings.fill(met, {Argument::count("count", 2), Argument::text("name", "Ann")}), "Ann met 2 people");
}

TEST(StringsLookup, WordsThatAreNoValidPatternShowTheKey) {
  // The inner group is closed but the outer brace is not, so the pattern cannot be parsed.
  auto strings = english({{"broken", "{count, plural, one {# file}"}});
  EXPECT_EQ(strings.fill(FormatKey{"broken", "count:count"}, {Argument::count("count", 1)}), "broken");
}

TEST(StringsLookup, ParsedEntriesAreKeptSoRepeatedFillsAgree) {
  auto strings = english({{"files", kFilesEnglish}});
  EXPECT_EQ(strings.fill(kFiles, {Argument::count("count", 1)}), "1 file");
  EXPECT_EQ(strings.fill(kFiles, {Argument::count("count", 3)}), "3 files");
  // This overload takes a bare key without a signature and has to give the same words as the
  // FormatKey one.
  EXPECT_EQ(strings.fill(std::string_view("files"), std::vector{Argument::count("count", 1)}), "1 file");
}

class StringsLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests using this fixture do not write into one
    // another's folder.
    folder_ = std::filesystem::temp_directory_path() /
              ("strings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    write("en.json", R"({"greeting": "Good morning", "files": ")" + kFilesEnglish + R"("})");
    // Polish leaves out "files" so that falling back to English for a single key can be tested.
    write("pl.json", R"({"greeting": "Dzień dobry"})");
    // A number in place of text makes the whole French catalogue unreadable, though the file
    // exists and is valid JSON.
    write("fr.json", R"({"greeting": 42})");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before a test loads it.
  void write(const std::string& name, const std::string& text) { std::ofstream(folder_ / name) << text; }
  std::filesystem::path folder_;
};

TEST_F(StringsLoading, TheFirstPreferredLanguageWithAReadableCatalogueWinsThenEnglish) {
  struct Case {
    std::vector<std::string> preferred;
    std::string greeting;
    std::string locale;
  };
  // A regional preference such as pl_PL is served by pl.json, yet locale() keeps the preference as
  // it was written, so en_GB stays en_GB although its words come from en.json. When no preference
  // matches, both words and locale are plain "en".
  const std::vector<Case> cases{
      {{"pl_PL"}, "Dzień dobry", "pl_PL"},
      {{"de_DE", "pl"}, "Dzień dobry", "pl"},
      {{"fr_FR", "pl_PL"}, "Dzień dobry", "pl_PL"},  // an unreadable catalogue is passed over
      {{"en_GB", "pl_PL"}, "Good morning", "en_GB"},
      {{"de_DE"}, "Good morning", "en"},
      {{}, "Good morning", "en"},
  };
  for (const auto& c : cases) {
    auto strings = Strings::load(folder_, c.preferred);
    EXPECT_EQ(strings->words(Key{"greeting"}), c.greeting) << c.preferred.size();
    EXPECT_EQ(strings->locale(), c.locale);
  }
  // Keys the Polish catalogue lacks come from English, with English plural forms.
  EXPECT_EQ(Strings::load(folder_, {"pl_PL"})->fill(kFiles, {Argument::count("count", 2)}), "2 files");
}

TEST_F(StringsLoading, WithoutAnyCatalogueEveryKeyShowsItself) {
  // Loading from a folder that does not exist still gives a usable object, so callers need no
  // separate path for it.
  auto strings = Strings::load(folder_ / "missing", {"pl_PL"});
  EXPECT_EQ(strings->words(Key{"greeting"}), "greeting");
  EXPECT_EQ(strings->fill(kFiles, {Argument::count("count", 2)}), "files");
}

// Each set of words keeps its own locale's digits and separators however often it formats, side
// by side with another locale's, and from several threads at once.
TEST(StringsLocaleFormats, NumbersKeepTheirLocaleThroughRepeatedUseAndAcrossThreads) {
  // Number formatting needs only a locale, so the catalogue is empty.
  const auto of = [](std::string locale) {
    std::vector<Strings::Language> languages;
    languages.push_back({std::move(locale), catalogue({})});
    return std::make_unique<Strings>(std::move(languages), "UTC");
  };
  struct Case {
    std::string locale;
    std::int64_t value;
    std::string expected;
  };
  // Polish number() leaves 1000 ungrouped, while the count of 1234 inside a plural pattern above
  // is grouped. The two expectations are separate and one cannot be derived from the other.
  const std::vector<Case> cases{
      {"en_US", 1234567, "1,234,567"},
      {"de_DE", 1234567, "1.234.567"},
      {"pl_PL", 1234567, "1\u00a0234\u00a0567"},
      {"en_US", -42, "-42"},
      {"de_DE", 0, "0"},
      {"pl_PL", 1000, "1000"},
  };
  std::map<std::string, std::unique_ptr<Strings>> strings;
  // try_emplace keeps the first object for a locale, so the six cases share three Strings and
  // repeated calls reach the same formatter.
  for (const auto& c : cases) strings.try_emplace(c.locale, of(c.locale));
  // ICU compiles a formatter after its first uses: the answers must not change past that point.
  for (int round = 0; round < 12; ++round)
    for (const auto& c : cases)
      EXPECT_EQ(strings.at(c.locale)->number(c.value), c.expected) << c.locale << " round " << round;
  // Threads only count mismatches here; the one assertion runs on the main thread after the joins.
  // Four threads, 200 rounds and six cases make 4,800 comparisons.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int round = 0; round < 200; ++round)
        for (const auto& c : cases)
          if (strings.at(c.locale)->number(c.value) != c.expected) ++wrong;
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(StringsLocaleFormats, NumbersListsAndLengthsFollowTheLocale) {
  auto strings = english({});
  EXPECT_EQ(strings.number(1234567), "1,234,567");
  EXPECT_EQ(strings.list({}), "");
  EXPECT_EQ(strings.list({"Ann"}), "Ann");
  EXPECT_EQ(strings.list({"Ann", "Bo"}), "Ann and Bo");
  EXPECT_EQ(strings.list({"Ann", "Bo", "Cy"}), "Ann, Bo, and Cy");

  struct Case {
    std::int64_t seconds;
    Strings::UnitWidth width;
    std::string expected;
  };
  // Seconds round to the nearest minute, with halves going up: 89 gives 1 minute and 90 gives 2.
  // Negative lengths count as zero. A zero part is left out, so 3600 is just "1 hour", unless
  // nothing else remains, as in "0 minutes".
  const std::vector<Case> lengths{
      {3600, Strings::UnitWidth::wide, "1 hour"},
      {5400, Strings::UnitWidth::wide, "1 hour, 30 minutes"},
      {7260, Strings::UnitWidth::wide, "2 hours, 1 minute"},
      {89, Strings::UnitWidth::wide, "1 minute"},
      {90, Strings::UnitWidth::wide, "2 minutes"},
      {0, Strings::UnitWidth::wide, "0 minutes"},
      {-40, Strings::UnitWidth::wide, "0 minutes"},
      {5400, Strings::UnitWidth::abbreviated, "1 hr, 30 min"},
  };
  for (const auto& c : lengths) EXPECT_EQ(strings.hoursAndMinutes(c.seconds, c.width), c.expected) << c.seconds;
}

TEST(StringsLocaleFormats, DatesAreShownInTheZoneAsked) {
  std::vector<Strings::Language> languages;
  languages.push_back({"en_US", Catalogue()});
  Strings west(std::move(languages), "America/Los_Angeles");
  // 2026-01-31 23:30 UTC is still January 31 in UTC, and the afternoon of the 31st in Los Angeles.
  const auto lateJanuary = sys_days{2026y / January / 31} + 23h + 30min;
  EXPECT_EQ(west.dayAndMonthUTC(lateJanuary), "January 31");
  EXPECT_EQ(west.longDate(lateJanuary, Strings::Zone::utc), "January 31, 2026");
  // 2026-02-01 03:00 UTC is February in UTC but still January 31 west of it.
  const auto earlyFebruary = sys_days{2026y / February / 1} + 3h;
  // Los Angeles is eight hours behind UTC in winter, so 03:00 on February 1 is 19:00 on January 31
  // there.
  EXPECT_EQ(west.longDate(earlyFebruary, Strings::Zone::local), "January 31, 2026");
  EXPECT_EQ(west.longDate(earlyFebruary, Strings::Zone::utc), "February 1, 2026");
  // Daylight saving had not begun on March 5, 2020, so 18:00 UTC is 10:00. The space before AM is
  // a narrow no-break space, which a typed space would not equal.
  EXPECT_EQ(west.relativeDateAndTime(sys_days{2020y / March / 5} + 18h), "Mar 5, 2020, 10:00\u202fAM");
}

}  // namespace
}  // namespace tallowmere::L10n

namespace tallowmere::L10n {
namespace {

TEST(CatalogueParsing, RefusesFilesThatAreNotAnObjectOfTexts) {
  EXPECT_TRUE(Catalogue::parse(R"({"a.b": "Words", "a.c": "{n, number}"})"));
  // In turn: empty text, an array, a number as value, a nested object, and an object missing its
  // closing brace. One bad value refuses the whole file.
  for (std::string text : {"", "[\"a\"]", R"({"a.b": 3})", R"({"a.b": {"one": "x"}})", "{\"a.b\": \"x\""})
    EXPECT_FALSE(Catalogue::parse(text)) << text;
}

}  // namespace
}  // namespace tallowmere::L10n
