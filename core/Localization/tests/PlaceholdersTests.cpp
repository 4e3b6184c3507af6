/*
 * Tests two separate pieces: reading placeholders out of message patterns and signatures, and
 * working out the interface languages from an environment. Patterns and signatures give the same
 * list of names and kinds, which is what lets the words be compared with what the code declares.
 * The language tests use a map in place of the real environment, so the machine's own settings
 * have no effect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Localization/Placeholders.hpp"
#include "core/Localization/UILanguages.hpp"

namespace tallowmere::L10n {
namespace {

constexpr auto text = PlaceholderKind::text;
constexpr auto count = PlaceholderKind::count;

// A name used twice is listed once, and a numeric use makes it a count even if a plain use came
// first. Placeholders inside plural and select branches are found too, and the apostrophe in
// "Don't" does not hide the one after it.
TEST(Placeholders, AreReadFromTheWordsWithTheirKind) {
  struct Case {
    std::string words;
    std::vector<Placeholder> expected;
  };
  const std::vector<Case> cases{
      {"No placeholder, 100% sure", {}},
      {"{name} joined", {{"name", text}}},
      {"{count, number} files", {{"count", count}}},
      {"{count, plural, one {# file from {name}} other {# files from {name}}}", {{"count", count}, {"name", text}}},
      {"{name} and {name} again", {{"name", text}}},
      {"{name} then {name, number}", {{"name", count}}},
      {"{source, select, mic {microphone} other {sound}}", {{"source", text}}},
      {"Don't miss {when}", {{"when", text}}},
  };
  for (const auto& c : cases) {
    auto found = placeholdersOf(c.words);
    ASSERT_TRUE(found) << c.words;
    EXPECT_EQ(*found, c.expected) << c.words;
  }
}

// Numbered arguments, a date argument and unclosed braces all give an error instead of a partial
// list.
TEST(Placeholders, RefusesWordsThatAreNotAPatternOfNamedArguments) {
  for (std::string words : {"{0} files", "{count, plural, one {# file}", "{when, date, short}", "{unclosed"})
    EXPECT_FALSE(placeholdersOf(words)) << words;
}

// A signature is a list of name:kind pairs separated by spaces. A missing kind or an unknown one
// such as "date" is an error, while an empty signature is valid and has no placeholders.
TEST(Placeholders, SignaturesListNamesAndKinds) {
  EXPECT_EQ(*placeholdersOfSignature(""), std::vector<Placeholder>{});
  EXPECT_EQ(*placeholdersOfSignature("name:text count:count"),
            (std::vector<Placeholder>{{"name", text}, {"count", count}}));
  EXPECT_FALSE(placeholdersOfSignature("name"));
  EXPECT_FALSE(placeholdersOfSignature("name:date"));
}

TEST(UILanguagesFromTheEnvironment, FollowLanguageThenTheFirstLocaleSet) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::vector<std::string> expected;
  };
  // LC_ALL wins over LC_MESSAGES, and that over LANG. LANGUAGE goes in front of the locale, so
  // en_GB comes last, but "C.UTF-8" switches LANGUAGE off and leaves the list empty.
  const std::vector<Case> cases{
      {{}, {}},
      {{{"LANG", "pl_PL.UTF-8"}}, {"pl_PL"}},
      {{{"LANG", "pl_PL.UTF-8"}, {"LC_MESSAGES", "de_DE@euro"}}, {"de_DE"}},
      {{{"LANG", "pl_PL.UTF-8"}, {"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", "de_DE"}}, {"fr_FR"}},
      {{{"LANG", "en_GB.UTF-8"}, {"LANGUAGE", "pl:de_DE::en"}}, {"pl", "de_DE", "en", "en_GB"}},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "pl"}}, {}},
      {{{"LC_ALL", ""}, {"LANG", "POSIX"}}, {}},
  };
  for (const auto& c : cases) {
    // An absent name gives no value and a present one its text even if empty, so LC_ALL=""
    // exercises the step that passes over empty variables.
    auto lookup = [&](std::string_view name) -> std::optional<std::string> {
      auto found = c.environment.find(std::string(name));
      if (found == c.environment.end()) return std::nullopt;
      return found->second;
    };
    EXPECT_EQ(uiLanguages(lookup), c.expected);
  }
}

}  // namespace
}  // namespace tallowmere::L10n
