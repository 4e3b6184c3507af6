/*
 * Checks the Markdown text that RecordStoreSchema makes from its own table descriptions, without
 * opening a database. The first test looks for chosen lines in document(); the second puts that
 * same text into a page that also has handwritten parts. Both lean on the start and end marks,
 * which page() needs in order to know what it may replace.
 */
#include <gtest/gtest.h>

#include "core/Store/Schema/RecordStoreSchema.hpp"

namespace {

using tallowmere::RecordStoreSchema;

// Matches a whole line, indentation included, so "    store" is not found in "    store {". The
// newline wanted on both sides means the very first line of a text never matches.
bool hasLine(const std::string& text, const std::string& line) {
  return text.find("\n" + line + "\n") != std::string::npos;
}

TEST(SchemaDocument, IsOneMarkedPartWithTablesDiagramAndHistory) {
  const auto text = RecordStoreSchema::document();
  EXPECT_TRUE(text.starts_with(RecordStoreSchema::generatedStart + "\n"));
  EXPECT_TRUE(text.ends_with("\n" + RecordStoreSchema::generatedEnd + "\n"));
  EXPECT_FALSE(text.ends_with("\n\n" + RecordStoreSchema::generatedEnd + "\n\n"));
  EXPECT_TRUE(hasLine(text, "## Version 24"));
  EXPECT_TRUE(hasLine(text, "### `turnIndex`"));
  EXPECT_TRUE(hasLine(text, "### `recordWords`"));
  EXPECT_TRUE(hasLine(text, "### `wordRecords`"));
  EXPECT_TRUE(hasLine(text,
                      "| `records.title` | text | The meeting's title, as the details file has it. Empty until one "
                      "is entered. |"));
  // A plain search, because the list of indexes goes on after this one on the same line.
  EXPECT_NE(text.find("\nIndexes: `recordsByStart ON records (startedAtMilliseconds)`, "), std::string::npos);
  struct Case {
    const char* line;
    bool present;
  };
  const Case diagram[] = {
      {"        uuid id PK", true},           // on records only
      {"        uuid deviceID FK", true},     // a drawn column ending in ID
      {"        text folderPath", true},      // drawn, no marker
      {"        timestamp createdAt", true},  // the row fields are drawn on records
      {"    store", true},                    // no drawn column: its bare name
      {"    projects", true},
      {"    devices {", false},  // devices has no drawn column either
      {"    records ||--o{ recordPeople : \"has\"", true},
      {"    devices ||--o{ events : \"recorded\"", true},
  };
  for (const auto& c : diagram) EXPECT_EQ(hasLine(text, c.line), c.present) << c.line;
  // The history: newest first, one line per version.
  const auto newest = text.find("- **Version 24.** ");
  // The full stop after the number keeps this from matching versions 10 to 19.
  const auto oldest = text.find("- **Version 1.** ");
  ASSERT_NE(newest, std::string::npos);
  ASSERT_NE(oldest, std::string::npos);
  EXPECT_LT(newest, text.find("- **Version 23.** "));
  EXPECT_LT(text.find("- **Version 2.** "), oldest);
  std::size_t versions = 0;
  for (auto at = text.find("- **Version "); at != std::string::npos; at = text.find("- **Version ", at + 1)) ++versions;
  EXPECT_EQ(versions, 24u);
}

TEST(SchemaDocument, ReplacesOnlyTheGeneratedPartOfAPage) {
  const std::string head = "# The record store\n\nWritten by hand.\n\n";
  const std::string tail = "\nMore by hand.\n";
  const std::string page =
      head + RecordStoreSchema::generatedStart + "\nold\n" + RecordStoreSchema::generatedEnd + "\n" + tail;
  auto fresh = RecordStoreSchema::page(page);
  ASSERT_TRUE(fresh);
  // document() ends in a newline, so the one after the old end mark has to go with the old part;
  // otherwise each refresh would push the tail down a line.
  EXPECT_EQ(*fresh, head + RecordStoreSchema::document() + tail);
  EXPECT_EQ(RecordStoreSchema::page(*fresh), fresh);

  struct Case {
    const char* name;
    std::string page;
  };
  // Without a start mark followed by an end mark there is nothing to replace, and the answer is
  // nullopt rather than a page with the document added somewhere.
  const Case without[] = {
      {"no start mark", head + tail},
      {"the end mark only before the start",
       RecordStoreSchema::generatedEnd + "\n" + RecordStoreSchema::generatedStart + "\n"},
  };
  for (const auto& c : without) EXPECT_EQ(RecordStoreSchema::page(c.page), std::nullopt) << c.name;
}

}  // namespace
