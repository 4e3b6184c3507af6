/*
 * Checks that the event vocabulary printed by the code, the documents kept on disk and the digests
 * recorded beside them agree with one another. The helpers load kept files from the source folder
 * and parse them with VocabularyJSON::read, while entriesOf chooses between a frozen document and
 * the entries built by the code. The tests cover whole-file comparisons, counts per version, the
 * rules for merging and refusing, and the exact layout of the JSON and Markdown. They share no
 * mutable state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/Digest.hpp"
#include "base/Hex.hpp"
#include "core/Events/ServiceEvent.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Events/VocabularyJSON.hpp"
#include "core/Events/WebEvent.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "testsupport/SourceFolder.hpp"

namespace tallowmere {
namespace {

using Doc = marlowgate::EventDocumentation;

// A file that can't be opened gives an empty string instead of an error, so its absence only shows
// in the caller's own checks. Binary mode keeps the bytes untouched, which the digests and the
// byte-for-byte comparisons depend on.
std::string keptVocabularyDocument(const std::string& name) {
  std::ifstream in(testsupport::sourceFolder() / "resources" / "events" / name, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string documentName(std::int64_t version) { return "vocabulary-v" + std::to_string(version) + ".json"; }

// This uses EXPECT because gtest's ASSERT macros can only leave a function that returns void.
// After a failed read the caller goes on with a default document, so later expectations may fail
// as a consequence of this one.
VocabularyJSON::Document frozenDocument(std::int64_t version) {
  auto document = VocabularyJSON::read(keptVocabularyDocument(documentName(version)));
  EXPECT_TRUE(document.has_value()) << version;
  return document.value_or(VocabularyJSON::Document{});
}

// The live version is taken from the code and not from its kept file, so tests built on this see a
// vocabulary change before the documents have been written again.
std::vector<VocabularyJSON::Entry> entriesOf(std::int64_t version) {
  if (version == VocabularyJSON::liveVersion) return VocabularyJSON::liveEntries();
  return frozenDocument(version).events;
}

// The digests kept beside the frozen documents, by file name ("<hex>  <name>" lines).
std::map<std::string, std::string> recordedDigests() {
  std::map<std::string, std::string> digests;
  std::istringstream lines(keptVocabularyDocument("frozen-vocabularies.sha256"));
  std::string digest, name;
  while (lines >> digest >> name) digests[name] = digest;
  return digests;
}

// The live documents the tool wrote are what the code prints now; run the tool and review the
// difference when the vocabulary changes on purpose.
TEST(VocabularyDocuments, TheKeptLiveDocumentsAreWhatTheCodePrints) {
  EXPECT_EQ(keptVocabularyDocument(documentName(VocabularyJSON::liveVersion)), VocabularyJSON::text());
  EXPECT_EQ(keptVocabularyDocument("usage-events.md"), TallowmereEvent::document());
}

// An earlier version never changes: its document is the one written in its time.
TEST(VocabularyDocuments, EachFrozenDocumentKeepsItsRecordedDigest) {
  const auto digests = recordedDigests();
  // Equal counts here, together with the lookup of each version below, mean the digest file can't
  // hold a leftover entry for a document that is no longer listed as frozen.
  ASSERT_EQ(digests.size(), VocabularyJSON::frozenVersions.size());
  for (auto version : VocabularyJSON::frozenVersions) {
    const std::string name = documentName(version);
    ASSERT_TRUE(digests.contains(name)) << name;
    const std::string text = keptVocabularyDocument(name);
    // The view only borrows the bytes of `text`, which therefore has to stay alive until the
    // digest is computed.
    auto digest = base::digest::sha256(base::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(base::hex::encode(*digest), digests.at(name)) << name;
  }
}

// Reading a kept document and printing it again gives the same bytes, so the reader loses nothing
// and every version shares the live one's layout.
TEST(VocabularyDocuments, AFrozenDocumentReadsBackToTheSameText) {
  for (auto version : VocabularyJSON::frozenVersions) {
    const auto document = frozenDocument(version);
    EXPECT_EQ(document.version, version);
    EXPECT_EQ(VocabularyJSON::print(document), keptVocabularyDocument(documentName(version))) << version;
  }
  // For the live vocabulary the comparison is of entries, not of text: what the code prints must
  // parse back into the entries it was printed from.
  auto live = VocabularyJSON::read(VocabularyJSON::text());
  ASSERT_TRUE(live.has_value());
  EXPECT_EQ(live->events, VocabularyJSON::liveEntries());
}

TEST(VocabularyDocuments, AMalformedDocumentIsRefusedWithItsPlace) {
  struct Case {
    const char* text;
    const char* failure;
  };
  // Each case pairs a broken text with a fragment its error message must contain. The last two
  // cover both directions of one rule: a "word" property must have a list of words, and a "count"
  // property must not have one, not even an empty list.
  for (const auto& c : std::vector<Case>{
           {"not json", "not"},
           {R"({"version": 2, "envelope": []})", "events"},
           {R"({"version": 2, "envelope": [], "events": [{"name": "a", "platforms": ["mac"], "properties": [)"
            R"({"name": "how", "type": "word"}]}]})",
            "words"},
           {R"({"version": 2, "envelope": [], "events": [{"name": "a", "platforms": ["mac"], "properties": [)"
            R"({"name": "how", "type": "count", "words": []}]}]})",
            "words"},
       }) {
    auto document = VocabularyJSON::read(c.text);
    ASSERT_FALSE(document.has_value()) << c.text;
    const std::string where = document.error().message();
    EXPECT_NE(where.find(c.failure), std::string::npos) << c.text << " gave " << where;
  }
}

TEST(VocabularyDocuments, EachVersionHoldsItsRowsAndErrorCodes) {
  struct Case {
    std::int64_t version;
    std::size_t rows;
    std::size_t errorCodes;
    std::size_t envelope;
  };
  // The columns are version, rows, error codes and envelope fields, so {2, 72, 81, 15} says
  // version 2 has 72 entries, 81 error codes and 15 envelope fields. The frozen rows are fixed
  // numbers, while the last one follows errorCodeCount.
  for (const auto& c : std::vector<Case>{{1, 59, 77, 11},
                                         {2, 72, 81, 15},
                                         {3, 83, 95, 15},
                                         {4, 96, 108, 15},
                                         {5, 102, 123, 15},
                                         {6, 114, 140, 15},
                                         {7, 116, 146, 15},
                                         {8, 116, errorCodeCount, 15}}) {
    const auto entries = entriesOf(c.version);
    EXPECT_EQ(entries.size(), c.rows) << c.version;
    // Every error-code property of a version carries the same list; sync's has its own two words.
    for (const auto& entry : entries)
      for (const auto& property : entry.properties)
        if (property.name == "code" && entry.name != "sync_failed") {
          // The list is optional, and it is dereferenced without a check, so a "code" property
          // outside sync_failed has to carry its words.
          EXPECT_EQ(property.words->size(), c.errorCodes) << c.version << " " << entry.name;
        }
    const auto envelope =
        c.version == VocabularyJSON::liveVersion ? VocabularyJSON::envelopeV2() : frozenDocument(c.version).envelope;
    EXPECT_EQ(envelope.size(), c.envelope) << c.version;
  }
  // Since the row for version 8 follows errorCodeCount, this line is what pins the number itself.
  // Adding or removing an error code makes it fail until the figure is changed here too.
  EXPECT_EQ(errorCodeCount, 152u);
}

TEST(VocabularyDocuments, TheLiveVocabularyIsVersionSevenUnderThisPlatformWithTodaysErrorCodes) {
  const auto frozen = entriesOf(7);
  const auto live = VocabularyJSON::liveEntries();
  ASSERT_EQ(frozen.size(), live.size());
  // Entries are compared by position, so the order of events is part of what must stay the same.
  // Only the platform "mac" and the error-code lists are replaced in the copy before comparing; a
  // difference in anything else fails.
  for (std::size_t i = 0; i < live.size(); ++i) {
    auto expected = frozen[i];
    for (auto& platform : expected.platforms)
      if (platform == "mac") platform = VocabularyJSON::livePlatform;
    // The words come from the live entry's first property, so this relies on "code" standing first
    // in such an entry.
    for (auto& property : expected.properties)
      if (property.name == "code" && expected.name != "sync_failed") property.words = live[i].properties[0].words;
    EXPECT_EQ(live[i], expected) << live[i].name;
  }
}

TEST(VocabularyDocuments, EntriesMergeOnlyIdenticalDescriptions) {
  // Five descriptions of one event name go in and three entries come out. A different meaning
  // doesn't keep descriptions apart, so mac, web and the last service one join. A different word
  // list or a different type each makes an entry of its own, and entries and platforms keep the
  // order of first appearance.
  const Doc plain{"thing", "", {{"how", Doc::OneOf{{"a", "b"}}, ""}}};
  Doc otherWord = plain;
  std::get<Doc::OneOf>(otherWord.properties[0].type).words = {"a", "c"};
  Doc otherType{"thing", "", {{"how", Doc::Count{}, ""}}};
  Doc otherMeaning = plain;
  otherMeaning.meaning = "Meant otherwise.";
  const auto entries = VocabularyJSON::merged(
      {{"mac", plain}, {"web", otherMeaning}, {"service", otherWord}, {"web", otherType}, {"service", plain}});
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].platforms, (std::vector<std::string>{"mac", "web", "service"}));
  EXPECT_EQ(entries[1].platforms, (std::vector<std::string>{"service"}));
  EXPECT_EQ(entries[2].properties[0], (VocabularyJSON::JSONProperty{"how", "count", std::nullopt}));
}

TEST(VocabularyDocuments, TheJSONLayoutIsFixedLineByLine) {
  // A property without a list prints no "words" key, while an empty list prints "words": []. The
  // two must stay distinct, because the reader treats a missing list and an empty one differently.
  EXPECT_EQ((VocabularyJSON::JSONProperty{"minutes", "count", std::nullopt}).json(),
            R"({"name": "minutes", "type": "count"})");
  EXPECT_EQ((VocabularyJSON::JSONProperty{"method", "word", std::vector<std::string>{}}).json(),
            R"({"name": "method", "type": "word", "words": []})");
  const std::string live = VocabularyJSON::text(8);
  EXPECT_TRUE(live.starts_with("{\n  \"version\": 8,\n  \"envelope\": [\"eventID\", \"name\", \"at\","));
  EXPECT_NE(live.find("\n    {\"name\": \"diagnostics_saved\", \"platforms\": [\"linux\"], \"properties\": []},\n"),
            std::string::npos);
  // An event with properties spreads over several lines, one property to a line, whereas one
  // without properties stays on a single line.
  EXPECT_NE(live.find("\n    {\"name\": \"mark_made\", \"platforms\": [\"linux\"], \"properties\": [\n"
                      "      {\"name\": \"level\", \"type\": \"count\"}\n    ]},\n"),
            std::string::npos);
  EXPECT_NE(live.find("{\"name\": \"terms_accepted\", \"platforms\": [\"linux\", \"web\"]"), std::string::npos);
  EXPECT_TRUE(live.ends_with("]}\n  ]\n}\n"));
  EXPECT_EQ(live.find("]},\n  ]"), std::string::npos);  // no comma after the last entry
  // A number outside the versions prints the live table under that number.
  for (std::int64_t other : {0, 9}) {
    std::string expected = live;
    // The replaced text `"version": 8` is 12 characters long, which is where the count comes from.
    // Nothing but the number may differ between the two outputs.
    expected.replace(expected.find("\"version\": 8"), 12, "\"version\": " + std::to_string(other));
    EXPECT_EQ(VocabularyJSON::text(other), expected);
  }
  EXPECT_NE(keptVocabularyDocument(documentName(1))
                .find("{\"name\": \"app_opened\", \"platforms\": [\"mac\"], \"properties\": []}"),
            std::string::npos);
}

TEST(VocabularyDocuments, TheMarkdownDocumentListsEveryGroup) {
  const std::string document = TallowmereEvent::document();
  EXPECT_TRUE(document.starts_with("# Usage events\n\nThis is version 8 "));
  EXPECT_TRUE(document.ends_with("| `outcome` | one of the app's own words | The outcome. |\n\n"));
  for (const char* heading : {"\n## The envelope\n", "\n## Tallowmere's events\n", "\n## The web app's events\n",
                              "\n## The service's events\n", "\n## Events every MarlowgateCo app shares\n"})
    EXPECT_NE(document.find(heading), std::string::npos) << heading;
  // An event without properties gets a sentence in place of a table, and the next event's heading
  // follows after one blank line.
  EXPECT_NE(document.find("### `diagnostics_saved`\n\nA diagnostics file was saved.\n\nNo properties.\n\n### "),
            std::string::npos);
}

TEST(VocabularyDocuments, TheOtherPlatformsEventsAreDescribed) {
  EXPECT_EQ(allWebEvents().size(), 10u);
  EXPECT_EQ(allServiceEvents().size(), 12u);
  EXPECT_TRUE(documentation(WebEvent::myReportsOpened).properties.empty());
  const auto syncDay = documentation(ServiceEvent::syncDay);
  // The words of the second property must match serviceStoredBands in both content and order, so
  // reordering either side fails here.
  EXPECT_EQ(std::get<Doc::OneOf>(syncDay.properties[1].type).words,
            std::vector<std::string>(serviceStoredBands.begin(), serviceStoredBands.end()));
  // Both platforms must describe the properties of this event alike, since merging keeps
  // descriptions with differing properties as separate entries.
  EXPECT_EQ(documentation(WebEvent::reportPageOpened).properties,
            TallowmereEvent::documentation(TallowmereEvent::Kind::reportPageOpened).properties);
}

}  // namespace
}  // namespace tallowmere
