/*
 * Checks the consent code from the outside: the purpose identifiers, the Markdown document built
 * from them, and the rules by which legal addresses are accepted and joined. The document test
 * rebuilds its rows from purposeID, plainName and sentence, so these and purposesDocument must
 * agree on text and order. The address tests run tables of cases through site, pageAddress and the
 * three functions that append a fixed path. No state passes from one test to another.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "core/Consent/LegalDocuments.hpp"
#include "core/Consent/TallowmerePurpose.hpp"

namespace {

using namespace tallowmere;

// std::getline gives no extra empty line after a final newline, so a text of two lines that ends
// in one yields two entries. The line count in the document test relies on that, and the final
// newline has to be checked on the document itself.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(TallowmerePurpose, IdentifiersAreFixedAndDistinct) {
  EXPECT_EQ(purposeID(TallowmerePurpose::introduction), marlowgate::SharedPurpose::introduction);
  EXPECT_EQ(purposeID(TallowmerePurpose::anonymousContribution), marlowgate::SharedPurpose::anonymousContribution);
  EXPECT_EQ(purposeID(TallowmerePurpose::cloudSync).rawValue, "sync");
  EXPECT_EQ(purposeID(TallowmerePurpose::tallowmereTranscription).rawValue, "tallowmere_transcription");
  // Two purposes sharing an identifier would fall together in the set and leave it smaller than
  // allPurposes.
  std::set<std::string> ids;
  for (auto purpose : allPurposes) ids.insert(purposeID(purpose).rawValue);
  EXPECT_EQ(ids.size(), allPurposes.size());
  EXPECT_EQ(purposesOnByDefault[0], TallowmerePurpose::usageReporting);
  EXPECT_EQ(purposesOnByDefault[1], TallowmerePurpose::crashReporting);
}

TEST(TallowmerePurpose, DocumentHasOneRowPerPurposeInOrder) {
  auto document = purposesDocument();
  // Stops the test when the document is empty, because calling back() on an empty string is
  // undefined.
  ASSERT_FALSE(document.empty());
  EXPECT_EQ(document.back(), '\n');
  auto lines = linesOf(document);
  // Six lines come before the table rows, so 17 lines mean 11 purposes, at indexes 6 to 16. A new
  // purpose changes this number. The assertion ends the test before a short document could be
  // indexed past its end.
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0], "# Purposes");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "| Purpose | In plain words | What is sent, to whom, and how it starts |");
  EXPECT_EQ(lines[5], "|---|---|---|");
  for (std::size_t i = 0; i < allPurposes.size(); ++i) {
    auto purpose = allPurposes[i];
    std::string expected = "| `" + purposeID(purpose).rawValue + "` | " + std::string(plainName(purpose)) + " | " +
                           std::string(sentence(purpose)) + " |";
    EXPECT_EQ(lines[6 + i], expected);
  }
  EXPECT_TRUE(lines[6].starts_with("| `usage_reporting` | Usage |"));
  EXPECT_TRUE(lines[16].starts_with("| `problem_report` | Problem reports |"));
}

// The scheme has to be lower-case https, with a host and no user name; otherwise the fallback is
// answered. In the case with an @, what stands before it is a user name and the host is what
// follows. An accepted address comes back unchanged.
TEST(LegalDocuments, SiteIsTheConfiguredHttpsAddressOrTheFallback) {
  struct Case {
    const char* name;
    std::optional<std::string> configured;
    std::string expected;
  };
  const std::string fallback(LegalDocuments::fallbackSite);
  const Case cases[] = {
      {"absent", std::nullopt, fallback},
      {"plain http", "http://example.org", fallback},
      {"not an address", "example dot org", fallback},
      {"https in capitals", "HTTPS://example.org", fallback},
      {"no host", "https:///path", fallback},
      {"a user name before the host", "https://example.org@elsewhere.example/", fallback},
      {"empty", "", fallback},
      {"https with a path", "https://example.org/site", "https://example.org/site"},
      {"https host only", "https://example.org", "https://example.org"},
  };
  for (const auto& c : cases) EXPECT_EQ(LegalDocuments::site(c.configured), c.expected) << c.name;
}

// Unlike site, pageAddress has no fallback: a refused site or path gives no address at all.
TEST(LegalDocuments, APageOpensOnlyAsAnHttpsAddressBelowTheSite) {
  struct Case {
    const char* shows;
    const char* site;
    const char* path;
    std::optional<std::string> page;
  };
  const Case cases[] = {
      {"a site of a host", "https://tallowmere.app", "privacy/policy", "https://tallowmere.app/privacy/policy"},
      {"a site with a path", "https://example.test/base/", "terms", "https://example.test/base/terms"},
      {"a plain http site", "http://tallowmere.app", "terms", std::nullopt},
      {"a file site", "file:///etc", "terms", std::nullopt},
      {"a script", "javascript:alert(1)", "terms", std::nullopt},
      {"a site with a user name", "https://tallowmere.app@elsewhere.example", "terms", std::nullopt},
      {"no site", "", "terms", std::nullopt},
      {"a path with a space", "https://tallowmere.app", "privacy policy", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(LegalDocuments::pageAddress(c.site, c.path), c.page) << c.shows;
}

TEST(LegalDocuments, AddressesAppendWithOneSlash) {
  struct Case {
    std::string base;
    std::string terms, policy, download;
  };
  // The last row shows that the path goes in before the query: a base ending in "/site/?a=1" gives
  // "/site/terms?a=1".
  const Case cases[] = {
      {"https://example.org", "https://example.org/terms", "https://example.org/privacy/policy",
       "https://example.org/download/linux"},
      {"https://example.org/", "https://example.org/terms", "https://example.org/privacy/policy",
       "https://example.org/download/linux"},
      {"https://example.org/site", "https://example.org/site/terms", "https://example.org/site/privacy/policy",
       "https://example.org/site/download/linux"},
      {"https://example.org/site/?a=1", "https://example.org/site/terms?a=1",
       "https://example.org/site/privacy/policy?a=1", "https://example.org/site/download/linux?a=1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LegalDocuments::termsAddress(c.base), c.terms);
    EXPECT_EQ(LegalDocuments::policyAddress(c.base), c.policy);
    EXPECT_EQ(LegalDocuments::downloadAddress(c.base), c.download);
  }
}

}  // namespace
