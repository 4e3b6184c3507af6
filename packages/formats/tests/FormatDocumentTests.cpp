/*
 * Checks how field paths are picked out of the tables of a Markdown document and how they are
 * compared with the paths in code. Both larger texts are written to hold rows that must be taken
 * next to rows that must not, and the short ones in the case table isolate one rule each.
 */
#include <gtest/gtest.h>

#include "packages/formats/FormatDocument.hpp"

namespace {

namespace FormatDocument = marlowgate::FormatDocument;
using Paths = std::vector<std::string>;

const char* const documentation = R"(# Formats

Some prose.

# `transcript`

## Version 3

| Field | Type | Meaning |
|---|:--|---|
| `id` | UUID | the transcript |
| turns[].text | text | |

## Version 4

The turns now carry speakers.

| Field | Type |
|-------|------|
| `id` | UUID |
|  | continued text |
| turns[].speaker | text |

- a list item
  | indented rows count too |

| `turns[].text` | text |

## Notes

| notInAnyVersion | x |

## Version 5

| version5only | x |

# details

## Version 4

| detailsOnly | x |
)";

// The same structure one heading level deeper. The level 4 heading does not end version 4, so "b"
// counts; "Examples" does end it, so "c" is left out; the second "Version 4" adds "d".
const char* const withoutTitles = R"(## transcript
### Version 4
| a |
#### Version 9 is an ordinary line
| b |
### Examples
| c |
### Version 4
| d |
## other
### Version 4
| e |
)";

TEST(FormatDocument, FindsTheRowsOfTheWantedKindAndVersion) {
  struct Case {
    const char* text;
    const char* kind;
    std::int64_t version;
    // Nothing means the kind or version was not found. An empty list means it was found but has no
    // rows.
    std::optional<Paths> expected;
  };
  // Header rows, separator rows and rows with an empty first cell give no path. Kinds match by
  // exact case. Backticks are removed but blanks inside them are kept, which is why "` z`" gives "
  // z", and a row needs no closing bar.
  const Case cases[] = {
      {documentation, "transcript", 3, Paths{"id", "turns[].text"}},
      {documentation, "transcript", 4, Paths{"id", "turns[].speaker", "indented rows count too", "turns[].text"}},
      {documentation, "transcript", 5, Paths{"version5only"}},
      {documentation, "transcript", 6, std::nullopt},
      {documentation, "details", 4, Paths{"detailsOnly"}},
      {documentation, "details", 3, std::nullopt},
      {documentation, "Transcript", 3, std::nullopt},
      {documentation, "Formats", 3, std::nullopt},
      {withoutTitles, "transcript", 4, Paths{"a", "b", "d"}},
      {withoutTitles, "other", 4, Paths{"e"}},
      {"# transcript\n## Version 3\n| a |\n", "transcript", 4, std::nullopt},
      {"# transcript\n## Version 4\n", "transcript", 4, Paths{}},
      {"# other\n## Version 4\n| a |\n", "transcript", 4, std::nullopt},
      {"# other\n## transcript\n## Version 4\n| a |\n", "transcript", 4, Paths{"a"}},
      {"# transcript\n## other\n## Version 4\n| a |\n", "transcript", 4, Paths{"a"}},
      {"  #   transcript  \n\t## Version 4\t\n  | p |  \n", "transcript", 4, Paths{"p"}},
      {"# transcript\n## Version 4\n| x\n|`y`|\n| ` z` |\n", "transcript", 4, Paths{"x", "y", " z"}},
      {"# transcript\n## Version 4\n| Field |\n| :-: |\n| |\n|\n", "transcript", 4, Paths{}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDocument::fieldPaths(c.text, c.kind, c.version), c.expected) << c.kind << " " << c.version << "\n"
                                                                                 << c.text;
  }
}

TEST(FormatDocument, AVersionDocumentedTwiceContributesItsRowsTwice) {
  // Duplicates are kept here on purpose, because `drift` needs them to report "a" as documented
  // twice.
  auto paths = FormatDocument::fieldPaths("# k\n## Version 1\n| a |\n## Version 1\n| a |\n| b |\n", "k", 1);
  EXPECT_EQ(paths, (Paths{"a", "a", "b"}));
  EXPECT_EQ(FormatDocument::drift(*paths, {"b", "c"}), (FormatDocument::Drift{{"c"}, {"a"}, {"a"}}));
}

TEST(FormatDocument, DriftListsEachDifferenceOnceAndSorted) {
  struct Case {
    Paths documented, inCode;
    // In order: paths found in code alone, paths documented alone, and paths documented more than
    // once.
    FormatDocument::Drift expected;
  };
  // In the second case "zeta" stands twice in the code, which is reported once as undocumented and
  // not as a duplicate. In the third, "b" is documented three times and still appears once per
  // list.
  const Case cases[] = {
      {{"id", "title"}, {"title", "id"}, {}},
      {{"id"}, {"zeta", "id", "alpha", "zeta"}, {{"alpha", "zeta"}, {}, {}}},
      {{"old", "id", "old", "b", "b", "b"}, {"id"}, {{}, {"b", "old"}, {"b", "old"}}},
      {{}, {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDocument::drift(c.documented, c.inCode), c.expected);
}

}  // namespace
