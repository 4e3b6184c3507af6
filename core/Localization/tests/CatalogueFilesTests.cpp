/*
 * Checks the shipped string files against the keys registered in code. A parameterised suite runs
 * once for each registered key and compares the placeholders in its words with those its signature
 * declares; a separate test goes the other way and looks for words whose key is not declared.
 * English must have words for every key, while Polish may leave some out.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/Localization/Catalogue.hpp"
#include "core/Localization/KeyRegistry.hpp"
#include "core/Localization/Placeholders.hpp"
#include "testsupport/SourceFolder.hpp"

namespace tallowmere::L10n {
namespace {

// Each file is read once and kept, as the suite asks for it again for every key. A failed read is
// stored as an empty catalogue, so it shows up as missing English words; the reason is reported by
// the CatalogueFiles test. References stay valid because a std::map does not move its entries.
const Catalogue& shipped(const std::string& language) {
  static std::map<std::string, Catalogue> read;
  auto found = read.find(language);
  if (found == read.end()) {
    auto catalogue = Catalogue::read(testsupport::sourceFolder() / "resources/strings" / (language + ".json"));
    found = read.emplace(language, catalogue ? *catalogue : Catalogue()).first;
  }
  return found->second;
}

// Sets ignore order, since a translation may name its placeholders in another order than the
// signature.
std::set<std::pair<std::string, PlaceholderKind>> asSet(const std::vector<Placeholder>& placeholders) {
  std::set<std::pair<std::string, PlaceholderKind>> set;
  for (const auto& placeholder : placeholders) set.emplace(placeholder.name, placeholder.kind);
  return set;
}

// The words of `key` in `language` fit what the code declares: plain keys hold no placeholder, format
// keys hold exactly the placeholders of their signature, with the same kinds.
void expectFits(const RegisteredKey& key, std::string_view words) {
  auto found = placeholdersOf(words);
  // ASSERT_TRUE returns from this helper alone, not from the calling test, so callers do nothing
  // after calling it.
  ASSERT_TRUE(found) << "not a message pattern: " << found.error().reason;
  auto declared = placeholdersOfSignature(key.signature);
  ASSERT_TRUE(declared) << declared.error().reason;
  EXPECT_EQ(asSet(*found), asSet(*declared))
      << "the words' placeholders differ from the signature \"" << key.signature << "\"";
  if (key.holdsPlaceholders) {
    EXPECT_FALSE(declared->empty()) << "a format key without placeholders";
  }
}

class EveryKey : public ::testing::TestWithParam<RegisteredKey> {};

TEST_P(EveryKey, HasEnglishWordsThatFitItsSignature) {
  const auto& key = GetParam();
  auto words = shipped("en").find(key.literal);
  ASSERT_TRUE(words) << "no English words";
  EXPECT_FALSE(words->empty());
  expectFits(key, *words);
}

TEST_P(EveryKey, HasWordsInEveryOtherLanguageThatFitItsSignatureWhereGiven) {
  const auto& key = GetParam();
  // A key without Polish words passes; only words that exist are checked.
  if (auto words = shipped("pl").find(key.literal)) expectFits(key, *words);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryKey, ::testing::ValuesIn(registeredKeys().begin(), registeredKeys().end()),
                         [](const ::testing::TestParamInfo<RegisteredKey>& info) {
                           // GoogleTest allows letters, digits and underscores in these names, so
                           // "a.b" becomes "a_b". Two keys that differ only in a dot and an
                           // underscore would get the same test name.
                           std::string name(info.param.literal);
                           for (auto& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

TEST(CatalogueFiles, HoldOnlyDeclaredKeysEachDeclaredOnce) {
  std::set<std::string_view> declared;
  // insert reports false in second for a literal already present, which is how a key declared
  // twice is found.
  for (const auto& key : registeredKeys()) EXPECT_TRUE(declared.insert(key.literal).second) << key.literal;
  for (const std::string language : {"en", "pl"}) {
    auto catalogue = Catalogue::read(testsupport::sourceFolder() / "resources/strings" / (language + ".json"));
    ASSERT_TRUE(catalogue) << language << ": " << catalogue.error().reason;
    for (const auto& [key, words] : catalogue->entries())
      EXPECT_TRUE(declared.contains(key)) << language << " has words for an undeclared key: " << key;
  }
}

}  // namespace
}  // namespace tallowmere::L10n
